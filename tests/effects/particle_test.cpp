// The particle framework's own machinery: burst directions from whole-degree
// draws, and the pool that every effect comes from.
#include "effects/particle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "effects/impacts.h"
#include "effects/projectiles.h"
#include "heap.h"
#include "helpers.h"
#include "support/world_cleanup.h"
#include "world/world.h"

// Seeded replays must see exactly the velocities that std::sin and std::cos
// of the drawn angles give, to the last bit: every whole degree a burst can
// draw is checked, for the ranges the effects use and for one beyond a turn.
TEST(BurstDirection, IsExactlyTheTrigonometryOfTheDrawnDegrees) {
  const double v = 0.4;
  for (int phiRange : {90, 5, 720}) {
    std::set<int> thetas, phis;
    for (unsigned seed = 1; seed <= 20000; ++seed) {
      std::vector<int> d = replay(seed, 3);
      const int t = d[0] % 360, p = d[1] % phiRange;
      const double theta = t * kDegToRad, phi = p * kDegToRad;
      burstDirection dir(phiRange);
      ASSERT_EQ(dir.thetaDeg, t);
      ASSERT_EQ(dir.phiDeg, p);
      ASSERT_EQ(dir.theta, theta);
      ASSERT_EQ(dir.phi, phi);
      const vec3 got = dir.times(v);
      ASSERT_EQ(got.x, v * std::sin(theta) * std::cos(phi)) << t << " " << p;
      ASSERT_EQ(got.y, v * std::sin(phi)) << t << " " << p;
      ASSERT_EQ(got.z, v * std::cos(theta) * std::cos(phi)) << t << " " << p;
      ASSERT_TRUE(nextDrawIs(d[2])) << "two draws, no more";
      thetas.insert(t);
      phis.insert(p);
    }
    EXPECT_EQ(thetas.size(), 360u);
    EXPECT_EQ(phis.size(), static_cast<size_t>(phiRange));
  }
}

// After the first explosion has made the pool and the lists big enough, later
// explosions (300 or 400 particles each) take nothing from the heap, and
// their particles give nothing back to it when they retire.
TEST(ParticlePool, ExplosionsAfterTheFirstTakeNothingFromTheHeap) {
  if (!particle::pooled())
    GTEST_SKIP() << "sanitizer builds use the global allocator";
  world w;
  srand(7);
  fireball_s *ball = new fireball_s(1.0, -2.0, 0.1, 0.1, 0);
  w.explode(ball, true); // a crate hit: 400 particles
  deleteWorldEffects(w);

  for (bool hitCrate : {false, true, false}) {
    const size_t before = heapInUse();
    w.explode(ball, hitCrate);
    ASSERT_EQ(w.particles.size(), hitCrate ? 400u : 300u);
    EXPECT_EQ(heapInUse(), before) << "while alive";
    deleteWorldEffects(w);
    EXPECT_EQ(heapInUse(), before) << "after retiring " << hitCrate;
  }
  delete ball;
}

// Particles of different kinds and sizes never share a byte while alive, as
// blocks are retired and reused between rounds.
TEST(ParticlePool, LiveParticlesNeverOverlap) {
  explosion_s blast(0.0, 0.0);
  struct block {
    const char *at;
    size_t size;
    particle *p;
  };
  std::vector<block> live;
  auto add = [&live](particle *p, size_t size) {
    live.push_back({reinterpret_cast<const char *>(p), size, p});
  };
  for (int round = 0; round < 3; ++round) {
    for (int n = 0; n < 200; ++n) {
      add(new sand(blast), sizeof(sand));
      add(new explosion_p(blast), sizeof(explosion_p));
      add(new splinter(blast), sizeof(splinter));
      add(new fireball_s(0, 0, 0, 0, 0), sizeof(fireball_s));
    }
    std::sort(live.begin(), live.end(),
              [](const block &a, const block &b) { return a.at < b.at; });
    for (size_t i = 1; i < live.size(); ++i)
      ASSERT_LE(live[i - 1].at + live[i - 1].size, live[i].at);
    // Retire every other one before the next round.
    std::vector<block> kept;
    for (size_t i = 0; i < live.size(); ++i) {
      if (i % 2)
        delete live[i].p;
      else
        kept.push_back(live[i]);
    }
    live.swap(kept);
  }
  for (const block &b : live)
    delete b.p;
}
