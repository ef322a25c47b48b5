// Heavy play, time-compressed, for the peak-memory figure of scripts/bench:
// the game's own start-up and a new game from a fixed seed, then scripted
// input through the game's callbacks (walking, aiming round and round, the
// beam, fireballs, rapid shots, smites and regeneration as fast as their
// cooldowns allow, a crate every three seconds), the game stepped as fast as
// it runs and a frame drawn by the game's display every few steps.
// scripts/bench reads the peak resident memory of the process with
// /usr/bin/time; the probe itself prints its resident memory after every
// minute of game time, and at the end the CPU time its main thread spent a
// frame (scripts/bench web sets it beside the browser's script time).
//   heavy_play [--minutes M] [--frame-every N]   (in the data folder, under X)
// M minutes of game time (default 1) are M * 2000 steps.
#include <GL/freeglut.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "game_start.h"
#include "heavy_script.h"
#include "render/scene.h"
#include "shell/gametick.h"
#include "shell/input.h"
#include "world/world.h"

namespace {

const int kStepsPerMinute = 2000; // 30 ms each

// The resident memory of this process now, from /proc, in MB.
long residentMb() {
  long pages = 0, resident = 0;
  if (FILE *f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

// The CPU time this thread has used, in seconds: the game, the drawing calls
// and the driver's work on the main thread, without llvmpipe's own threads.
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace

int main(int argc, char **argv) {
  double minutes = 1;
  int frameEvery = 4;
  startBenchGame(argc, argv, 15);
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--minutes") == 0)
      minutes = std::max(0.0, std::atof(argv[i + 1]));
    else if (std::strcmp(argv[i], "--frame-every") == 0)
      frameEvery = std::max(1, std::atoi(argv[i + 1]));
  }
  const int steps = static_cast<int>(minutes * kStepsPerMinute);
  size_t mostParticles = 0;
  int frames = 0;
  const double cpuBefore = threadCpuSeconds();
  for (int t = 0; t < steps; ++t) {
    heavyScript(t);
    gameStep();
    mostParticles = std::max(mostParticles, gWorld->particles.size());
    if (t % frameEvery == 0) {
      display();
      glFinish();
      ++frames;
    }
    if ((t + 1) % kStepsPerMinute == 0)
      std::fprintf(
          stderr,
          "heavy_play: minute %d: resident %ld MB, %zu particles, %zu scenery "
          "objects\n",
          (t + 1) / kStepsPerMinute, residentMb(), gWorld->particles.size(),
          gWorld->scenery.size());
  }
  std::fprintf(stderr,
               "heavy_play: %d steps, a frame every %d, up to %zu particles, "
               "%zu enemies left\n",
               steps, frameEvery, mostParticles, enemyList.size());
  if (frames > 0)
    std::fprintf(stderr, "heavy_play: main thread CPU %.3f ms a frame\n",
                 (threadCpuSeconds() - cpuBefore) * 1000 / frames);
  std::_Exit(0);
}
