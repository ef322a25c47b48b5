// The enemies' share of one 30 ms game tick: all 50 enemies of a new game
// stepped once, among the new game's scenery, with the hero standing at the
// start point. The ranged enemies in range probe their line of attack and
// shoot; shots are cleared between ticks so the limit of 100 never hides
// that work. The grid is tidied one column per tick, as the game does.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "combat/enemyai.h"
#include "effects/projectiles.h"
#include "shell/globals.h"
#include "shell/newgame.h"
#include "world/world.h"

namespace {

void BM_EnemyTick(benchmark::State &state) {
  srand(1);
  gameTime = 0;
  gWorld = new world();
  gWorld->start(0);
  const int slots[5] = {0, 1, 2, 3, 4};
  playerstate *hero = new playerstate(0, slots);
  hero->health = 100;
  hero->energy = 200;
  gWorld->hero = hero;
  gWorld->gridUpdate(hero, 1);
  scatterScenery();
  spawnEnemies();

  for (auto _ : state) {
    for (playerstate *e : enemyList)
      e->update(gameTime);
    gameTime += 30;
    for (int j = 0; j < 100; ++j)
      gWorld->tidyCell((gameTime / 30) % 100, j);
    state.PauseTiming();
    for (rapidfire *s : gWorld->shots)
      delete s;
    gWorld->shots.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * enemyList.size());

  for (playerstate *e : enemyList)
    delete e;
  enemyList.clear();
  delete gWorld;
  gWorld = nullptr;
  delete hero;
}
BENCHMARK(BM_EnemyTick)->Unit(benchmark::kMicrosecond);

} // namespace
