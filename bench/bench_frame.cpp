// Frame time of the game scene: the overlay, the ground, the water, the
// enemies, the world's contents and the effects, drawn from the generated
// data as the game loads it. Run under Xvfb with SDL's dummy audio driver,
// from the build folder:
//   SDL_AUDIODRIVER=dummy xvfb-run -a -s "-noreset" ./bench/bench_frame
#include <GL/glew.h>

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "audio/audio.h"
#include "combat/abilities.h"
#include "combat/playerstate.h"
#include "render/scene.h"
#include "shell/gametick.h"
#include "shell/globals.h"
#include "shell/newgame.h"
#include "shell/startup.h"
#include "support/gl_context.h"
#include "world/world.h"

namespace {

// Start-up and a new game, once per process; false without the data.
bool startGame() {
  if (!std::filesystem::exists(std::string(ATOLL_DATA_DIR) + "/model") ||
      chdir(ATOLL_DATA_DIR) != 0)
    return false;
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  initAudio();
  ensureGlContext();
  gWorld = new world();
  gWorld->width = 800;
  gWorld->height = 600;
  camEyeHeight = 5;
  camEyeOffsetZ = 3.5f;
  loadAttacks();
  loadStartupData();
  reshape(800, 600);
  for (int k = 0; k < 5; ++k)
    chosenAttacks[k] = k;
  newGame();
  // Some fire and smoke in the picture.
  gWorld->attacks[0].use(400, 300);
  for (int i = 0; i < 5; ++i)
    gameStep();
  return true;
}

bool gameReady() {
  static const bool ready = startGame();
  return ready;
}

void frames(benchmark::State &state) {
  for (auto _ : state) {
    drawGameScene();
    glFinish();
  }
}

// The enemies where the new game spawned them: only those near the hero are
// drawn.
void BM_GameFrame(benchmark::State &state) {
  if (!gameReady()) {
    state.SkipWithError("no generated game data");
    return;
  }
  frames(state);
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond);

// The worst case: all fifty enemies gathered in the window around the hero.
void BM_GameFrameAllEnemiesInView(benchmark::State &state) {
  if (!gameReady()) {
    state.SkipWithError("no generated game data");
    return;
  }
  const vec2 hero = gWorld->hero->position;
  for (size_t i = 0; i < enemyList.size(); ++i) {
    double a = i * 0.7;
    double r = 2 + (i % 5);
    enemyList[i]->position =
        vec2(hero.x + r * std::sin(a), hero.y + 4 + r * std::cos(a));
  }
  frames(state);
}
BENCHMARK(BM_GameFrameAllEnemiesInView)->Unit(benchmark::kMillisecond);

} // namespace
