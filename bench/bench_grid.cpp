// The collision grid under a game's load: 400 scenery objects, 50 walking
// characters that re-register and ask `blocked` every tick, 20 shots asking
// `hitTest`, one blast's `hitArea`, and the column tidy. A tick has 30 ms;
// the grid's share should stay a small fraction of it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "combat/playerstate.h"
#include "effects/particle.h"
#include "shell/globals.h"
#include "world/world.h"

namespace {
class block : public objectstate {
public:
  int kind() override { return 5; }
  void draw() override {}
};

class probe : public source {
public:
  probe(shape footprint, int kind) {
    hitShape = footprint;
    owner = kNoOwner;
    effectKind = kind;
    damage = 0; // measure the search, not the deaths
    active = true;
  }
  void update() override {}
  void draw() override {}
};

double uniform(double lo, double hi) {
  return lo + (hi - lo) * (rand() % 10000) / 10000.0;
}

struct population {
  std::vector<playerstate *> walkers;

  population() {
    srand(1);
    gWorld = new world();
    for (int n = 0; n < 400; ++n) {
      auto *b = new block();
      b->position = vec2(uniform(-48, 48), uniform(-48, 48));
      b->bounds = shape(b->position.x - 0.5, -b->position.y - 0.5,
                        b->position.x + 0.5, -b->position.y + 0.5, 0);
      b->id = static_cast<uint16_t>(300 + n);
      b->health = 255;
      gWorld->addScenery(b);
    }
    for (int n = 0; n < 50; ++n) {
      auto *p = new playerstate(0);
      p->id = static_cast<uint16_t>(1000 + n);
      p->health = 10;
      p->position = vec2(uniform(-10, 10), uniform(-10, 10));
      p->motion = vec2(uniform(0, 6.28), 0.002);
      walkers.push_back(p);
    }
  }
  ~population() {
    for (playerstate *p : walkers) {
      gWorld->gridUpdate(p, 2);
      delete p;
    }
    delete gWorld;
    gWorld = nullptr;
  }

  // One tick of the grid work the game does.
  void tick(int t) {
    for (playerstate *p : walkers) {
      // Walkers near the edge of the square head back toward its middle.
      if (std::fabs(p->position.x) > 48 || std::fabs(p->position.y) > 48)
        p->motion.x = std::atan2(p->position.x, -p->position.y);
      const double h = p->motion.x, s = p->motion.y * 30;
      p->position = vec2(p->position.x - std::sin(h) * s,
                         p->position.y + std::cos(h) * s);
      p->bounds = shape(vec2(p->position.x, -p->position.y), 0.5, 1);
      p->reach = shape(vec2(p->position.x - std::sin(h) * 0.6,
                            -p->position.y - std::cos(h) * 0.6),
                       0.1, 1);
      gWorld->gridUpdate(p, 1);
      benchmark::DoNotOptimize(gWorld->blocked(p));
    }
    for (int n = 0; n < 20; ++n) {
      const playerstate *from = walkers[(t + n) % walkers.size()];
      probe shot(shape(vec2(from->position.x + 1, -from->position.y), 0.01, 1),
                 1);
      shot.position = vec3(from->position.x + 1, 0.1, -from->position.y);
      benchmark::DoNotOptimize(gWorld->hitTest(&shot));
    }
    probe blast(
        shape(vec2(walkers[0]->position.x, -walkers[0]->position.y), 4.0, 1),
        3);
    gWorld->hitArea(&blast, 0, 100, 0, 100);
    for (int j = 0; j < 100; ++j)
      gWorld->tidyCell(t % 100, j);
  }
};

void BM_GridTick(benchmark::State &state) {
  population world;
  int t = 0;
  for (auto _ : state)
    world.tick(++t);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GridTick)->Unit(benchmark::kMicrosecond);

// A blast of radius 4 searched over the whole grid.
void BM_HitAreaBlast(benchmark::State &state) {
  population world;
  probe blast(shape(vec2(0.3, 0.7), 4.0, 1), 3);
  for (auto _ : state)
    gWorld->hitArea(&blast, 0, 100, 0, 100);
}
BENCHMARK(BM_HitAreaBlast)->Unit(benchmark::kMicrosecond);

// Unregistering a character that has crossed the whole square.
void BM_UnregisterAfterLongWalk(benchmark::State &state) {
  population world;
  playerstate walker(0);
  walker.id = 1999;
  for (auto _ : state) {
    state.PauseTiming();
    for (double x = -49; x <= 49; x += 0.5) {
      walker.position = vec2(x, x * 0.9);
      walker.bounds = shape(vec2(x, -x * 0.9), 0.5, 1);
      gWorld->gridUpdate(&walker, 1);
    }
    state.ResumeTiming();
    gWorld->gridUpdate(&walker, 2);
  }
}
BENCHMARK(BM_UnregisterAfterLongWalk)->Unit(benchmark::kMicrosecond);
} // namespace
