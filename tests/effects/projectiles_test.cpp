#include "effects/projectiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "console.h"
#include "effects/impacts.h"
#include "helpers.h"

// ------------------------------------------------------------------ fireball

TEST(Fireball, ConstructorSetsFieldsAndSpawnsSparksInDrawOrder) {
  SKIP_UNLESS_KNOWN_DRAWS();
  // At age 0 every spark draws theta, phi, r (rand() % 1), life, decay; it
  // starts 2 r along its direction (sin theta cos phi, sin phi, cos theta
  // cos phi) from the fireball and flies r along it per update. By hand:
  // - glibc, srand(11): 1989311423, 1130649494, 665249397, 1078488845,
  //   1618703403 give theta 23, phi 14 - 90 = -76 degrees, r 1 / 300, life
  //   5 / 10, decay (2 + 3) / 50; direction (0.0945264, -0.9702957,
  //   0.2226903).
  // - Windows C runtime, srand(11): 74, 27648, 21136, 4989, 24011 give theta
  //   74, phi 108 - 90 = 18 degrees, r 1 / 300, life 9 / 10, decay
  //   (1 + 3) / 50; direction (0.9142142, 0.3090170, 0.2621467).
  // - musl, srand(11): 966378722, 906425664, 393139642, 1314726292,
  //   1923312088 give theta 122, phi 156 - 90 = -66 degrees, r 1 / 300, life
  //   12 / 10, decay (5 + 3) / 50; direction (0.3449322, -0.9135455,
  //   -0.2155376).
  struct row {
    unsigned seed;
    vec3 position, velocity;
    float life, decay;
  };
  const row want = rowForDraws(
      row{11, vec3(1.0006302, 0.0935314, -1.9985154),
          vec3(0.000315088, -0.003234319, 0.000742301), 0.5f, 0.1f},
      row{11, vec3(1.0060948, 0.1020601, -1.9982524),
          vec3(0.003047381, 0.001030057, 0.000873822), 0.9f, 0.08f},
      row{11, vec3(1.0022995, 0.0939097, -2.0014369),
          vec3(0.001149774, -0.003045152, -0.000718459), 1.2f, 0.16f});
  std::vector<int> d = replay(want.seed, 501);
  fireball_s fb(1.0, -2.0, 0.3, 0.1, 0);

  expectNear(fb.position, vec3(1.0, 0.1, -2.0));
  expectNear(fb.velocity, vec3(0.3, 0.0, 0.1));
  EXPECT_EQ(fb.color[0], 1.0f);
  EXPECT_EQ(fb.color[1], 0.5f);
  EXPECT_EQ(fb.color[2], 0.0f);
  EXPECT_EQ(fb.color[3], 1.0f);
  EXPECT_EQ(fb.age, 0);
  EXPECT_EQ(fb.hitShape.type, 1);
  EXPECT_EQ(fb.hitShape.d, -1.0);
  EXPECT_EQ(fb.effectKind, 0);
  EXPECT_EQ(fb.damage, 10);
  EXPECT_EQ(fb.owner, 0);
  EXPECT_TRUE(fb.active);

  fireball_p *first = fb.sparks[0];
  ASSERT_NE(first, nullptr);
  expectNear(first->position, want.position, 1e-7);
  expectNear(first->velocity, want.velocity, 1e-9);
  EXPECT_EQ(first->life, want.life);
  EXPECT_EQ(first->decay, want.decay);
  // Every spark: 2 r from the fireball, speed r, life in tenths below 2,
  // decay 3 to 9 fiftieths.
  for (fireball_p *p : fb.sparks) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->parent, &fb);
    EXPECT_NEAR((p->position + fb.position * -1).length(), 2 / 300.0, 1e-9);
    EXPECT_NEAR(p->velocity.length(), 1 / 300.0, 1e-9);
    EXPECT_GE(p->life, 0.0f);
    EXPECT_LE(p->life, 1.9f);
    EXPECT_FLOAT_EQ(p->life * 10, std::round(p->life * 10));
    EXPECT_GE(p->decay, 0.06f);
    EXPECT_LE(p->decay, 0.18f);
    EXPECT_EQ(p->color[1], 1.0f);
    EXPECT_EQ(p->color[2], 0.0f);
    EXPECT_EQ(p->color[3], 1.0f);
    EXPECT_TRUE(p->active);
  }
  EXPECT_TRUE(nextDrawIs(d[500])) << "100 sparks draw exactly 500 numbers";
}

TEST(Fireball, HoversEightUpdatesCollidesFromEleventhEndsAtFifty) {
  srand(3);
  fireball_s fb(1.0, 2.0, 0.3, -0.1, 0);
  for (int k = 1; k <= 50; k++) {
    fb.update();
    ASSERT_EQ(fb.age, k);
    int flown = k > 8 ? k - 8 : 0;
    expectNear(fb.position, vec3(1.0 + 0.3 * flown, 0.1, 2.0 - 0.1 * flown),
               1e-9);
    if (k <= 10) {
      EXPECT_EQ(fb.hitShape.d, -1.0) << "no collision on update " << k;
    } else {
      EXPECT_EQ(fb.hitShape.type, 1);
      EXPECT_EQ(fb.hitShape.a, fb.position.x);
      EXPECT_EQ(fb.hitShape.b, fb.position.z);
      EXPECT_EQ(fb.hitShape.c, 0.15);
      EXPECT_EQ(fb.hitShape.d, 0.0);
    }
    EXPECT_EQ(fb.active, k < 50) << "update " << k;
  }
  // Burnt out: further updates change nothing.
  vec3 at = fb.position;
  fb.update();
  EXPECT_EQ(fb.age, 50);
  EXPECT_FALSE(fb.active);
  EXPECT_EQ(fb.position.x, at.x);
}

TEST(Fireball, SparkWithLifeExactlyZeroIsNotRespawned) {
  srand(5);
  fireball_s fb(0.0, 0.0, 0.0, 0.0, 0);
  fireball_p *p = fb.sparks[0];
  p->life = 0.25f;
  p->decay = 0.25f;
  vec3 from = p->position, v = p->velocity;

  std::vector<int> d = replay(9, 1);
  p->update();
  EXPECT_TRUE(nextDrawIs(d[0])) << "no respawn draws";
  EXPECT_EQ(p->life, 0.0f);
  EXPECT_TRUE(p->active);
  expectNear(p->position, from + v);
  expectNear(p->velocity, v * 0.9);
  EXPECT_EQ(p->color[1], 0.0f);
  EXPECT_EQ(p->color[3], 0.0f);
}

TEST(Fireball, SparkColourFollowsLife) {
  srand(5);
  fireball_s fb(0.0, 0.0, 0.0, 0.0, 0);
  fireball_p *p = fb.sparks[0];
  p->decay = 0.1f;
  p->life = 1.9f;
  p->update(); // 1.8: still yellowish
  EXPECT_NEAR(p->color[1], (p->life - 1.5) * 2, 1e-6);
  EXPECT_EQ(p->color[3], 1.0f);
  p->life = 1.3f;
  p->update(); // 1.2: red, fading
  EXPECT_EQ(p->color[1], 0.0f);
  EXPECT_NEAR(p->color[3], p->life / 1.5, 1e-6);
}

TEST(Fireball, SparkBelowZeroRespawnsAsTrailOnceTheFireballFlies) {
  srand(5);
  fireball_s fb(2.0, 3.0, 0.3, 0.0, 0);
  fb.age = 20; // flying: n is capped at 14 and life fixed at 2
  fireball_p *p = fb.sparks[7];
  p->life = 0.1f;
  p->decay = 0.2f;

  std::vector<int> d = replay(21, 5);
  p->update();
  double r = (d[2] % 14 + 1) / 300.0;
  vec3 u = direction(d[0] % 360, d[1] % 180 - 90);
  expectNear(p->position, fb.position + u * (2 * r));
  expectNear(p->velocity, vec3(0.3 + r * u.x, r * u.y, r * u.z));
  EXPECT_EQ(p->life, 2.0f);
  EXPECT_EQ(p->decay, static_cast<float>((d[3] % 7 + 3) / 50.0));
  EXPECT_TRUE(nextDrawIs(d[4])) << "no life draw once flying";
}

TEST(Fireball, SparkWithoutParentReportsAndRetires) {
  fireball_p p(nullptr); // must not touch the missing parent
  ConsoleCapture cap;
  p.update();
  cap.stop();
  EXPECT_EQ(cap.out(), "src is inactive.\n");
  EXPECT_EQ(cap.err(), "");
  EXPECT_FALSE(p.active);
}

// --------------------------------------------------------------------- shots

TEST(Shot, HeroShotKeepsItsExactVelocityAndDrawsNothing) {
  std::vector<int> d = replay(17, 1);
  rapidfire s(1.5, -2.5, 0.123, -0.456, 0);
  EXPECT_TRUE(nextDrawIs(d[0]));
  EXPECT_EQ(s.velocity.x, 0.123);
  EXPECT_EQ(s.velocity.y, 0.0);
  EXPECT_EQ(s.velocity.z, -0.456);
  expectNear(s.position, vec3(1.5, 0.1, -2.5));
  EXPECT_EQ(s.hitShape.type, 1);
  EXPECT_EQ(s.hitShape.a, 1.5);
  EXPECT_EQ(s.hitShape.b, -2.5);
  EXPECT_EQ(s.hitShape.c, 0.01);
  EXPECT_EQ(s.hitShape.d, 0.0);
  EXPECT_EQ(s.effectKind, 1);
  EXPECT_EQ(s.damage, 1);
  EXPECT_EQ(s.life, 0.0f);
  EXPECT_FALSE(s.spent);
  EXPECT_TRUE(s.active);
}

TEST(Shot, EnemyShotDeviatesByWholeTenthsUpToPointFour) {
  SKIP_UNLESS_KNOWN_DRAWS();
  // srand(1), glibc: 1804289383 % 9 = 1, an error of (1 - 4) / 10; the
  // Windows C runtime: 41 % 9 = 5, an error of (5 - 4) / 10; musl: 0 % 9 = 0,
  // an error of (0 - 4) / 10.
  const long firstError = rowForDraws(-3L, 1L, -4L);
  const double vx = 0.2, vz = 0.5, base = std::atan2(vz, vx);
  std::set<int> tenths;
  // musl's first draws after srand(1), (2), (3) ... climb in near-equal steps
  // (its multiplier over 2^33), so the remainders by 9 come round slowly: its
  // first 200 seeds never give 3, the first 221 give all nine.
  for (unsigned seed = 1; seed <= 300; seed++) {
    std::vector<int> d = replay(seed, 2);
    rapidfire s(0.0, 0.0, vx, vz, 1003);
    ASSERT_TRUE(nextDrawIs(d[1])) << "one draw";
    ASSERT_NEAR(std::hypot(s.velocity.x, s.velocity.z), 0.6, 1e-12);
    double off = std::atan2(s.velocity.z, s.velocity.x) - base;
    ASSERT_NEAR(off * 10, std::round(off * 10), 1e-9) << "whole tenths";
    tenths.insert(static_cast<int>(std::lround(off * 10)));
    if (seed == 1) {
      EXPECT_EQ(std::lround(off * 10), firstError);
    }
  }
  EXPECT_EQ(tenths, (std::set<int>{-4, -3, -2, -1, 0, 1, 2, 3, 4}));
}

TEST(Shot, FliesThirtyOneUpdatesThenBurstsForTen) {
  rapidfire s(0.0, 0.0, 0.6, 0.0, 0);
  for (int k = 1; k <= 30; k++) {
    s.update();
    ASSERT_FALSE(s.spent) << "update " << k;
    EXPECT_NEAR(s.position.x, 0.6 * k, 1e-9);
    EXPECT_EQ(s.hitShape.a, s.position.x);
    EXPECT_EQ(s.hitShape.b, s.position.z);
  }
  EXPECT_LT(s.life, 3.0f) << "30 single-precision steps stay below 3";
  EXPECT_GT(s.life, 2.99f);

  s.update(); // the 31st moves once more, then ends the flight
  EXPECT_TRUE(s.spent);
  EXPECT_NEAR(s.position.x, 0.6 * 31, 1e-9);
  EXPECT_EQ(s.life, 0.0f);
  EXPECT_EQ(s.color[1], 1.0f);
  EXPECT_EQ(s.hitShape.d, -1.0);

  for (int k = 1; k <= 10; k++) {
    s.update();
    EXPECT_NEAR(s.position.x, 0.6 * 31, 1e-9) << "a burst stays put";
    EXPECT_EQ(s.active, k < 10) << "burst update " << k;
    EXPECT_GE(s.color[1], 0.0f);
    EXPECT_LE(s.color[3], 1.0f);
  }
}

TEST(Shot, HitMidFlightBurstsForTenUpdatesWhereItStopped) {
  rapidfire s(0.0, 0.0, 0.0, 0.6, 0);
  for (int k = 0; k < 4; k++)
    s.update();
  s.spent = true; // what the game tick does on a hit
  s.life = 0.0f;
  vec3 at = s.position;
  for (int k = 1; k <= 10; k++) {
    s.update();
    EXPECT_EQ(s.active, k < 10) << "burst update " << k;
  }
  expectNear(s.position, at, 0.0);
  EXPECT_EQ(s.color[1], 0.0f);
  EXPECT_LT(s.color[3], 0.01f);
}

// ----------------------------------------------------------------- splinters

TEST(Splinter, DrawsInOrderAndTakesItsPosition) {
  SKIP_UNLESS_KNOWN_DRAWS();
  // The draws give theta, phi, speed / 10, life, yaw, pitch, spins; the
  // velocity is speed (sin theta cos phi, sin phi, cos theta cos phi). By hand:
  // - glibc, srand(31): 1271565896, 1690320558, 1852625675, 863919980,
  //   930084711, 692517494, 357630552, 1330821148 give theta 176, phi 48,
  //   speed 4 / 10, life 1, yaw 231, pitch 254, spins 12 - 15 and 13.
  // - Windows C runtime, srand(31): 139, 13240, 17971, 27503, 927, 2453,
  //   6547, 7076 give theta 139, phi 10, speed 4 / 10, life 1, yaw 207,
  //   pitch 293, spins 7 - 15 and 11.
  // - musl, srand(2) (srand(31) gives life 2; 2 is the first seed whose
  //   fourth draw gives life 1): 740882966, 1616430695, 1708849955,
  //   1669437588, 406334850, 276737754, 1296416700, 672443628 give theta 86,
  //   phi 5, speed 4 / 10, life 1, yaw 330, pitch 354, spins 0 - 15 and 3.
  struct row {
    unsigned seed;
    vec3 velocity;
    float yaw, pitch, yawSpin, pitchSpin;
  };
  const row want = rowForDraws(
      row{31, vec3(0.0186705, 0.2972579, -0.2670003), 231, 254, -3, 13},
      row{31, vec3(0.2584368, 0.0694593, -0.2972975), 207, 293, -8, 11},
      row{2, vec3(0.3975072, 0.0348623, 0.0277964), 330, 354, -15, 3});
  srand(1);
  explosion_s from(3.0, 7.0);
  for (int which = 0; which < 2; which++) {
    std::vector<int> d = replay(want.seed + which, 9);
    std::unique_ptr<splinter> s(which == 0 ? new splinter(from)
                                           : new splinter(vec3(1, 2, 3)));
    EXPECT_TRUE(nextDrawIs(d[8])) << "eight draws";
    expectNear(s->position, which == 0 ? vec3(3.0, 0.1, 7.0) : vec3(1, 2, 3));
    EXPECT_EQ(s->decay, 0.2f);
    if (which == 0) {
      expectNear(s->velocity, want.velocity, 1e-6);
      EXPECT_EQ(s->life, 1.0f);
      EXPECT_EQ(s->yaw, want.yaw);
      EXPECT_EQ(s->pitch, want.pitch);
      EXPECT_EQ(s->yawSpin, want.yawSpin);
      EXPECT_EQ(s->pitchSpin, want.pitchSpin);
    }
    EXPECT_EQ(s->color[0], 0.5f);
    EXPECT_EQ(s->color[1], 0.25f);
    EXPECT_EQ(s->color[2], 0.0f);
    EXPECT_EQ(s->color[3], 1.0f);
    EXPECT_TRUE(s->active);
  }
}

TEST(Splinter, BornOnOrBelowTheGroundNeverMovesOnlyFades) {
  for (double height : {0.0, -0.5}) {
    srand(2);
    splinter s(vec3(1.0, height, 2.0));
    float yaw = s.yaw, pitch = s.pitch, alpha = 1.0f;
    int updates = 0;
    while (s.active) {
      s.update();
      updates++;
      if (!s.active)
        break;
      alpha *= 0.9;
      EXPECT_EQ(s.color[3], alpha);
      expectNear(s.position, vec3(1.0, height, 2.0), 0.0);
      EXPECT_EQ(s.yaw, yaw);
      EXPECT_EQ(s.pitch, pitch);
    }
    EXPECT_GE(updates, 5);
  }
}

TEST(Splinter, AirborneFallsAndSpins) {
  srand(4);
  splinter s(vec3(0.0, 5.0, 0.0));
  s.life = 7.0f;
  vec3 v = s.velocity;
  float yaw = s.yaw;
  s.update();
  expectNear(s.position, vec3(0.0, 5.0, 0.0) + v);
  EXPECT_NEAR(s.velocity.y, v.y - 0.1, 1e-12);
  EXPECT_EQ(s.yaw, yaw + s.yawSpin);
  EXPECT_EQ(s.color[3], 1.0f);
}
