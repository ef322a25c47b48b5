// The explosion-spawning tick against an ordinary one, side by side in one
// game: a fireball flies until it bursts, and the tick that makes the blast
// with its flames and sand is timed against the tick just before it (the
// fireball and its sparks in flight, the enemies at work). Then the burst
// dies down and the next fireball goes. Times are the thread's CPU time.
// Prints each run's medians and, last, the median of the runs' ratios as a
// scripts/bench table row.
//   tick_spikes [--runs N] [--cycles N]   (in the data folder, under X)
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "combat/playerstate.h"
#include "effects/impacts.h"
#include "game_start.h"
#include "shell/gametick.h"
#include "shell/input.h"
#include "world/world.h"

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n == 0 ? 0.0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// One game step, timed; the hero is kept alive and able to fire.
double timedStep() {
  gWorld->hero->health = 100;
  gWorld->hero->energy = 200;
  double t0 = threadCpuMs();
  gameStep();
  return threadCpuMs() - t0;
}

// A blast made during the last step has been stepped exactly once.
bool blastSpawned() {
  for (explosion_s *blast : gWorld->explosions)
    if (blast->ticks == 1)
      return true;
  return false;
}

} // namespace

int main(int argc, char **argv) {
  int runs = 5, cycles = 20;
  startBenchGame(argc, argv, 15);
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0)
      runs = std::max(1, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--cycles") == 0)
      cycles = std::max(1, std::atoi(argv[i + 1]));
  }

  std::vector<double> ratios;
  for (int run = 0; run < runs; ++run) {
    std::vector<double> spawning, ordinary;
    for (int cycle = 0; cycle < cycles; ++cycle) {
      // Let the last burst die down (sand lives up to 18 steps).
      for (int k = 0; k < 20 || !gWorld->explosions.empty(); ++k)
        timedStep();
      // Aim somewhere new each time, then fire.
      mouseMove(400 + 200 * ((cycle % 3) - 1), 150);
      gameKeyboard('a', 400, 150);
      double before = 0;
      for (int k = 0; k < 200; ++k) {
        double t = timedStep();
        if (blastSpawned()) {
          spawning.push_back(t);
          ordinary.push_back(before);
          break;
        }
        before = t;
      }
    }
    double s = median(spawning), o = median(ordinary);
    ratios.push_back(o > 0 ? s / o : 0);
    std::fprintf(stderr,
                 "tick_spikes: run %d: spawning tick %.3f ms, ordinary tick "
                 "%.3f ms, ratio %.2f (%zu bursts)\n",
                 run + 1, s, o, ratios.back(), spawning.size());
  }
  std::printf("TARGET|explosion-spawning tick / ordinary tick|%.2fx|<= 2x\n",
              median(ratios));
  std::fflush(stdout);
  std::_Exit(0); // no need to tear the game down
}
