// Heavy game frames against the cheapest draw of the same work. The fixed
// replay (tests/support/heavy_replay.h) is played up to each of its scenes;
// there the game's own display callback draws the frame, and two reference
// frames (bench/heavy_reference.h) draw the same number of triangles in the
// same window: A from one static buffer over the same textured fill, B also
// covering as many fragments, blended. Every frame ends with glFinish; frames
// of the three kinds take turns, so the machine's load hits all alike.
//
// Prints per scene the GL's counts, the median and 90th-percentile CPU time
// (all threads of the process, llvmpipe's included) and wall time per frame,
// and the ratios of the medians; then the summary lines ("TARGET|...") that
// the benchmark table collects, with the share of pixels that differ from
// the reference pictures. Run from the build folder under Xvfb:
//   SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24 -noreset"
//   ./bench/bench_heavy [--runs N] [--profile]
// --profile draws only the game frames (for perf or callgrind).
#include <GL/glew.h>

#include <GL/freeglut.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "heavy_reference.h"
#include "shell/globals.h"
#include "support/console.h"
#include "support/gl_context.h"
#include "support/heavy_replay.h"

namespace {

double seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

struct timings {
  std::vector<double> cpu, wall; // ms per frame

  void measure(const std::function<void()> &frame) {
    double c0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    double w0 = seconds(CLOCK_MONOTONIC);
    frame();
    glFinish();
    cpu.push_back((seconds(CLOCK_PROCESS_CPUTIME_ID) - c0) * 1e3);
    wall.push_back((seconds(CLOCK_MONOTONIC) - w0) * 1e3);
  }
};

// The value below which the share q of the samples lies.
double quantile(std::vector<double> v, double q) {
  if (v.empty())
    return 0.0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(q * (v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

double median(const std::vector<double> &v) { return quantile(v, 0.5); }

std::string medianAndP90(const std::vector<double> &v) {
  char s[32];
  snprintf(s, sizeof s, "%7.2f/%7.2f", median(v), quantile(v, 0.9));
  return s;
}

void swapFrame(const referenceFrame &frame) {
  frame.draw();
  glutSwapBuffers();
}

// Share of the scene's pixels that differ from its reference picture by more
// than the test allows per channel; 1 when there is no picture.
double pixelShare(const heavyScene &scene) {
  drawReplayFrame();
  rgbImage expected;
  if (!readPng(referenceFramePath(scene), &expected))
    return 1.0;
  return differingShare(expected, readFrame(), kFrameLevels);
}

struct totals {
  double game = 0, refA = 0, refB = 0, worstPixels = 0;
};

void benchScene(const heavyScene &scene, int runs, totals *sum) {
  const frameCounts game = countFrame(drawReplayFrame);
  referenceFrame refA(game.triangles, 0, groundTexture);
  referenceFrame refB(game.triangles, game.fragments, groundTexture);
  const frameCounts a = countFrame([&] { refA.draw(); });
  const frameCounts b = countFrame([&] { refB.draw(); });

  timings tGame, tA, tB, warmUp;
  for (int i = 0; i < 2; ++i) {
    warmUp.measure(displayReplayFrame);
    warmUp.measure([&] { swapFrame(refA); });
    warmUp.measure([&] { swapFrame(refB); });
  }
  for (int i = 0; i < runs; ++i) {
    tGame.measure(displayReplayFrame);
    tA.measure([&] { swapFrame(refA); });
    tB.measure([&] { swapFrame(refB); });
  }
  const double pixels = pixelShare(scene);

  const double g = median(tGame.cpu), ma = median(tA.cpu), mb = median(tB.cpu);
  auto count = [](uint64_t n) { return static_cast<unsigned long long>(n); };
  printf("%-11s %9llu %9llu %9llu %10llu %10llu %10llu %9llu\n", scene.name,
         count(game.triangles), count(a.triangles), count(b.triangles),
         count(game.fragments), count(a.fragments), count(b.fragments),
         count(game.samplesPassed));
  printf("  game   CPU %s  wall %s\n", medianAndP90(tGame.cpu).c_str(),
         medianAndP90(tGame.wall).c_str());
  printf("  ref A  CPU %s  wall %s\n", medianAndP90(tA.cpu).c_str(),
         medianAndP90(tA.wall).c_str());
  printf("  ref B  CPU %s  wall %s\n", medianAndP90(tB.cpu).c_str(),
         medianAndP90(tB.wall).c_str());
  printf("  game/A %.2fx  game/B %.2fx  pixels differing %.4f%%\n", g / ma,
         g / mb, pixels * 100);
  fflush(stdout);
  sum->game += g;
  sum->refA += ma;
  sum->refB += mb;
  sum->worstPixels = std::max(sum->worstPixels, pixels);
}

int run(int runs, bool profile) {
  ensureGlContext();
  if (!canCountFrames()) {
    fprintf(stderr, "bench_heavy: the GL driver offers no pipeline "
                    "statistics (GL_ARB_pipeline_statistics_query)\n");
    return 1;
  }
  if (chdir(ATOLL_DATA_DIR) != 0) {
    fprintf(stderr, "bench_heavy: no game data in %s\n", ATOLL_DATA_DIR);
    return 1;
  }
  bool started;
  {
    ConsoleCapture quiet; // start-up's progress lines
    started = startHeavyReplay();
  }
  if (!started) {
    fprintf(stderr, "bench_heavy: no generated game data in %s\n",
            ATOLL_DATA_DIR);
    return 1;
  }

  if (!profile)
    printf("heavy frames at 800x600, %d runs each; times in ms per frame, "
           "median/90th percentile\n"
           "%-11s %9s %9s %9s %10s %10s %10s\n",
           runs, "scene", "tri game", "tri A", "tri B", "frag game", "frag A",
           "frag B");
  totals sum;
  for (int k = 0; k < kHeavySceneCount; ++k) {
    {
      ConsoleCapture quiet;
      replayUntil(kHeavyScenes[k].tick);
    }
    if (profile) {
      for (int i = 0; i < runs; ++i) {
        displayReplayFrame();
        glFinish();
      }
      continue;
    }
    benchScene(kHeavyScenes[k], runs, &sum);
  }
  endHeavyReplay();
  if (profile)
    return 0;

  // Summed over the scenes: each scene weighs as much as it costs.
  printf("TARGET|heavy frame CPU / reference A (same triangles, cheapest "
         "draw)|%.2fx|<= 1.6x\n",
         sum.game / sum.refA);
  printf("TARGET|heavy frame CPU / reference B (same triangles and "
         "fragments)|%.2fx|<= 1.1x\n",
         sum.game / sum.refB);
  printf("TARGET|pixels that differ (> %d levels) on the fixed heavy "
         "frames|%.3f%%|<= %.1f%%\n",
         kFrameLevels, sum.worstPixels * 100, kFrameTolerance * 100);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  int runs = 15;
  bool profile = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--profile") == 0) {
      profile = true;
    } else {
      fprintf(stderr, "usage: bench_heavy [--runs N] [--profile]\n");
      return 2;
    }
  }
  return run(runs, profile);
}
