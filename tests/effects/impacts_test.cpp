#include "effects/impacts.h"

#include <gtest/gtest.h>

#include <cmath>

#include "combat/playerstate.h"
#include "helpers.h"

namespace {

// Updates until the particle retires; returns on which update it did.
int updatesToRetire(particle &p, int limit = 100) {
  for (int k = 1; k <= limit; k++) {
    p.update();
    if (!p.active)
      return k;
  }
  return -1;
}

} // namespace

// --------------------------------------------------------------------- blast

TEST(Blast, ShrinksAndDealsDamageOnlyEveryThirdUpdate) {
  explosion_s e(2.0, -3.0);
  EXPECT_EQ(e.owner, 65535) << "a blast belongs to nobody";
  EXPECT_EQ(e.effectKind, 3);
  EXPECT_EQ(e.hitShape.type, 1);
  EXPECT_EQ(e.hitShape.c, 4.0);
  expectNear(e.position, vec3(2.0, 0.1, -3.0));

  struct step {
    float life;
    int damage;
    bool active;
  };
  const step steps[] = {{3.5f, 0, true}, {3.0f, 0, true}, {2.5f, 1, true},
                        {2.0f, 0, true}, {1.5f, 0, true}, {1.0f, 1, true},
                        {0.5f, 0, true}, {0.0f, 0, true}, {-0.5f, 1, false}};
  int k = 0;
  for (const step &s : steps) {
    e.update();
    k++;
    EXPECT_EQ(e.life, s.life) << "update " << k;
    EXPECT_EQ(e.damage, s.damage) << "update " << k;
    EXPECT_EQ(e.active, s.active) << "update " << k;
    EXPECT_EQ(e.ticks, k);
    EXPECT_EQ(e.hitShape.a, 2.0);
    EXPECT_EQ(e.hitShape.b, -3.0);
    EXPECT_EQ(e.hitShape.c, static_cast<double>(s.life));
    EXPECT_EQ(e.hitShape.d, 0.0);
  }
  e.update(); // retired: nothing moves on
  EXPECT_EQ(e.ticks, 9);
  EXPECT_EQ(e.life, -0.5f);
}

// -------------------------------------------------------------------- flames

// The velocities below were worked out by hand with exact whole degrees; the
// game turns degrees into radians with 0.01745329, a few parts in 10^7 off,
// hence the tolerance of 1e-6.

TEST(Flame, DrawsBurstThenLife) {
  SKIP_UNLESS_KNOWN_DRAWS();
  explosion_s from(1.0, 2.0);
  // Worked out by hand, the velocity is 0.4 (sin theta cos phi, sin phi,
  // cos theta cos phi) and the decay 2 / life:
  // - glibc, srand(8): 757547896, 1695630744, 1945246242 give theta 256,
  //   phi 54, life 2 + 1.
  // - Windows C runtime, srand(22): 110, 14808, 21034 give theta 110, phi
  //   48, life 2 + 1.
  // - musl, srand(3): 1481765933, 344494776, 1801269214 give theta 173, phi
  //   66, life 2 + 1.
  struct row {
    unsigned seed;
    vec3 velocity;
  };
  const row want = rowForDraws(row{8, vec3(-0.2281302, 0.3236068, -0.0568792)},
                               row{22, vec3(0.2515108, 0.2972579, -0.0915425)},
                               row{3, vec3(0.0198275, 0.3654182, -0.1614820)});
  std::vector<int> d = replay(want.seed, 4);
  explosion_p f(from);
  EXPECT_TRUE(nextDrawIs(d[3]));
  expectNear(f.position, from.position);
  expectNear(f.velocity, want.velocity, 1e-6);
  EXPECT_EQ(f.life, 3.0f);
  EXPECT_EQ(f.decay, 2.0f / 3.0f);
  EXPECT_EQ(f.color[1], 1.0f);
  EXPECT_EQ(f.color[3], 1.0f);
}

TEST(Flame, StartingLifeDecidesTheRemovalUpdate) {
  explosion_s from(0.0, 0.0);
  const int removedOn[] = {0, 1, 3, 5, 9}; // by starting life 1..4
  for (int life = 1; life <= 4; life++) {
    seedWhere(3,
              [&](const std::vector<int> &d) { return d[2] % 4 + 1 == life; });
    explosion_p f(from);
    ASSERT_EQ(f.life, life);
    EXPECT_EQ(updatesToRetire(f), removedOn[life]) << "starting life " << life;
  }
}

TEST(Flame, TurnsFromYellowToRedThenFades) {
  explosion_s from(0.0, 0.0);
  seedWhere(3, [](const std::vector<int> &d) { return d[2] % 4 == 3; });
  explosion_p f(from); // life 4, decay 0.5
  vec3 v = f.velocity;
  f.update(); // 3.5
  EXPECT_EQ(f.color[1], 1.0f);
  expectNear(f.position, from.position + v);
  f.update(); // 3.0
  f.update(); // 2.5
  EXPECT_EQ(f.color[1], 0.5f);
  EXPECT_EQ(f.color[3], 1.0f);
  f.update(); // 2.0
  f.update(); // 1.5
  EXPECT_EQ(f.color[1], 0.0f);
  EXPECT_EQ(f.color[3], 1.5f);
  f.update(); // 1.0
  f.update(); // 0.5
  EXPECT_EQ(f.color[3], 0.5f);
  expectNear(f.position, from.position + v * 7);
}

// ---------------------------------------------------------------------- sand

TEST(Sand, DrawsAFlatBurstThenLife) {
  SKIP_UNLESS_KNOWN_DRAWS();
  explosion_s from(1.0, 2.0);
  // By hand, the velocity 0.6 (sin theta cos phi, sin phi, cos theta cos phi)
  // and the decay 2 / life:
  // - glibc, srand(12): 1687063760, 945274514, 247215794 give theta 80,
  //   phi 4, life 2 + 1.
  // - Windows C runtime, srand(10): 71, 16899, 3272 give theta 71, phi 4,
  //   life 2 + 1.
  // - musl, srand(14): 1041543974, 1385585203, 670397420 give theta 254,
  //   phi 3, life 2 + 1.
  struct row {
    unsigned seed;
    vec3 velocity;
  };
  const row want =
      rowForDraws(row{12, vec3(0.5894453, 0.0418539, 0.1039351)},
                  row{10, vec3(0.5659292, 0.0418539, 0.1948651)},
                  row{14, vec3(-0.5759666, 0.0314016, -0.1651558)});
  std::vector<int> d = replay(want.seed, 4);
  sand s(from);
  EXPECT_TRUE(nextDrawIs(d[3]));
  expectNear(s.position, from.position);
  expectNear(s.velocity, want.velocity, 1e-6);
  EXPECT_EQ(s.life, 3.0f);
  EXPECT_EQ(s.decay, 2.0f / 3.0f);
  EXPECT_EQ(s.color[1], 0.75f);
  EXPECT_EQ(s.color[2], 0.6875f);
  EXPECT_EQ(s.color[3], 1.0f);
}

TEST(Sand, StartingLifeDecidesTheRemovalUpdateAndAlphaWaitsBelowTwo) {
  explosion_s from(0.0, 0.0);
  const int removedOn[] = {0, 1, 3, 5, 9, 13, 18}; // by starting life 1..6
  for (int life = 1; life <= 6; life++) {
    seedWhere(3,
              [&](const std::vector<int> &d) { return d[2] % 6 + 1 == life; });
    sand s(from);
    ASSERT_EQ(s.life, life);
    int k = 0;
    while (s.active && k < 100) {
      vec3 v = s.velocity;
      s.update();
      k++;
      if (!s.active)
        break;
      if (s.life >= 2.0f)
        EXPECT_EQ(s.color[3], 1.0f) << "life " << s.life;
      else
        EXPECT_EQ(s.color[3], s.life);
      expectNear(s.velocity, v * 0.95);
    }
    EXPECT_EQ(k, removedOn[life]) << "starting life " << life;
  }
}

// --------------------------------------------------------------------- blood

TEST(Blood, DrawsBurstSpeedThenLife) {
  SKIP_UNLESS_KNOWN_DRAWS();
  // By hand, the velocity speed (sin theta cos phi, sin phi, cos theta
  // cos phi):
  // - glibc, srand(6): 290852541, 2066988985, 1717401112, 865455665 give
  //   theta 261, phi 25, speed (0 + 1) / 20, life 1 + 1.
  // - Windows C runtime, srand(6): 58, 6673, 30119, 15745 give theta 58,
  //   phi 13, speed (7 + 1) / 20, life 1 + 1.
  // - musl, srand(9): 1632096437, 1302813854, 208301123, 1393551025 give
  //   theta 77, phi 44, speed (3 + 1) / 20, life 1 + 1.
  struct row {
    unsigned seed;
    vec3 velocity;
  };
  const row want = rowForDraws(row{6, vec3(-0.0447575, 0.0211309, -0.0070889)},
                               row{6, vec3(0.3305251, 0.0899804, 0.2065350)},
                               row{9, vec3(0.1401806, 0.1389317, 0.0323632)});
  std::vector<int> d = replay(want.seed, 5);
  blood b(vec3(1.0, 0.5, 2.0));
  EXPECT_TRUE(nextDrawIs(d[4]));
  expectNear(b.position, vec3(1.0, 0.5, 2.0));
  expectNear(b.velocity, want.velocity, 1e-6);
  EXPECT_EQ(b.life, 2.0f);
  EXPECT_EQ(b.decay, 0.2f);
  EXPECT_EQ(b.color[0], 0.95f);
  EXPECT_EQ(b.color[3], 1.0f);
}

TEST(Blood, OnTheGroundItNeverMovesOnlyFades) {
  for (double height : {0.0, -1.0}) {
    srand(9);
    blood b(vec3(1.0, height, 2.0));
    b.life = 3.0f;
    float alpha = 1.0f;
    for (int k = 0; k < 5; k++) {
      b.update();
      alpha *= 0.95;
      EXPECT_EQ(b.color[3], alpha);
      expectNear(b.position, vec3(1.0, height, 2.0), 0.0);
    }
  }
}

TEST(Blood, InTheAirItFalls) {
  srand(9);
  blood b(vec3(0.0, 1.0, 0.0));
  b.life = 3.0f;
  vec3 v = b.velocity;
  b.update();
  expectNear(b.position, vec3(0.0, 1.0, 0.0) + v);
  EXPECT_NEAR(b.velocity.y, v.y - 0.2, 1e-12);
  EXPECT_EQ(b.color[3], 1.0f);
}

// ------------------------------------------------------------ healing motes

TEST(Mote, CirclesItsTargetAndRetiresOnTheEleventhUpdate) {
  SKIP_UNLESS_KNOWN_DRAWS();
  playerstate hero(0);
  hero.position = vec2(3.0, 4.0);
  // Both give a spin of (3 - 1.5) * 5:
  // - glibc, srand(14): 2146406683 % 4 = 3; 565464452 % 360 = 212 degrees
  //   to start from.
  // - Windows C runtime, srand(15): 87 % 4 = 3; 5105 % 360 = 65 degrees.
  // - musl, srand(4): 75165251 % 4 = 3; 1220042505 % 360 = 345 degrees.
  struct row {
    unsigned seed;
    double angle;
  };
  const row want = rowForDraws(row{14, 212.0}, row{15, 65.0}, row{4, 345.0});
  std::vector<int> d = replay(want.seed, 3);
  regen m(&hero);
  EXPECT_TRUE(nextDrawIs(d[2]));
  expectNear(m.position, vec3(3.0, 1.0, -4.0));
  const double spin = 7.5;
  EXPECT_EQ(m.velocity.x, spin);
  EXPECT_EQ(m.velocity.y, want.angle);
  EXPECT_EQ(m.color[0], 1.0f);
  EXPECT_EQ(m.color[3], 0.0f) << "starts transparent";

  for (int k = 1; k <= 10; k++) {
    hero.position = vec2(3.0 + k, 4.0 - k); // the target walks away
    m.update();
    ASSERT_TRUE(m.active) << "update " << k;
    EXPECT_EQ(m.position.x, 3.0 + k);
    EXPECT_EQ(m.position.z, -(4.0 - k));
    EXPECT_NEAR(m.position.y, 1.0 - 0.1 * k, 1e-12);
    EXPECT_NEAR(m.velocity.y, want.angle + k * spin, 1e-12);
    EXPECT_NEAR(m.color[3], (5.0 - m.life) / 5.0, 1e-6);
  }
  EXPECT_EQ(m.life, 0.0f);
  m.update();
  EXPECT_FALSE(m.active);
}

TEST(Mote, SpinIsOneOfFourValues) {
  playerstate hero(0);
  for (int r = 0; r < 4; r++) {
    seedWhere(1, [&](const std::vector<int> &d) { return d[0] % 4 == r; });
    regen m(&hero);
    const double spins[] = {-7.5, -2.5, 2.5, 7.5};
    EXPECT_EQ(m.velocity.x, spins[r]);
  }
}
