#include "effects/beam.h"

#include <gtest/gtest.h>

#include <cmath>

#include "combat/playerstate.h"
#include "console.h"
#include "helpers.h"

namespace {

void expectSameShape(const shape &got, const shape &want) {
  EXPECT_EQ(got.type, want.type);
  EXPECT_DOUBLE_EQ(got.a, want.a);
  EXPECT_DOUBLE_EQ(got.b, want.b);
  EXPECT_DOUBLE_EQ(got.c, want.c);
  EXPECT_DOUBLE_EQ(got.d, want.d);
}

} // namespace

// ---------------------------------------------------------------------- beam

TEST(Beam, PlacesItselfOnTheCastersReachPointWithoutDrawing) {
  playerstate hero(0);
  hero.id = 7;
  hero.reach = shape(2.0, -3.0, 0.1, 0.0, 1);
  hero.motion = vec2(0.7, 0.0);

  std::vector<int> d = replay(4, 1);
  beam b(&hero);
  EXPECT_TRUE(nextDrawIs(d[0])) << "the constructor does not flicker";
  EXPECT_EQ(b.owner, 7);
  EXPECT_EQ(b.effectKind, 2);
  EXPECT_EQ(b.damage, 1);
  EXPECT_TRUE(b.active);
  EXPECT_EQ(b.color[1], 1.0f);
  EXPECT_EQ(b.color[2], 0.2f);
  EXPECT_EQ(b.position.x, 2.0);
  EXPECT_EQ(b.position.y, 0.25);
  EXPECT_EQ(b.position.z, -3.0);
  EXPECT_EQ(b.heading, 0.7);
  EXPECT_DOUBLE_EQ(b.velocity.x, -5 * std::sin(0.7));
  EXPECT_DOUBLE_EQ(b.velocity.z, -5 * std::cos(0.7));
  expectSameShape(b.hitShape, shape(b.position, b.position + b.velocity, 2));

  // It follows the caster on every update.
  hero.reach = shape(-1.0, 4.0, 0.1, 0.0, 1);
  hero.motion = vec2(-2.0, 0.005);
  b.update();
  EXPECT_EQ(b.position.x, -1.0);
  EXPECT_EQ(b.position.z, 4.0);
  EXPECT_EQ(b.heading, -2.0);
  expectSameShape(b.hitShape, shape(vec3(-1.0, 0.25, 4.0),
                                    vec3(-1.0 - 5 * std::sin(-2.0), 0.25,
                                         4.0 - 5 * std::cos(-2.0)),
                                    2));
}

TEST(Beam, BlueFlickersByOneStepPerUpdateAndStaysWithinRange) {
  SKIP_UNLESS_KNOWN_DRAWS();
  playerstate hero(0);
  bool sawZero = false, sawOne = false;
  // The first step: a draw % 3 of 1 keeps 0.2, 0 takes 0.1 off, 2 adds 0.1.
  // glibc after srand(1), (2) and (11): 1804289383 % 3 = 1, 1505335290 % 3 =
  // 0, 1989311423 % 3 = 2. The Windows C runtime after srand(6), (2) and (1):
  // 58 % 3 = 1, 45 % 3 = 0, 41 % 3 = 2. musl after srand(21), (1) and (2):
  // 1932757444 % 3 = 1, 0 % 3 = 0, 740882966 % 3 = 2.
  struct firstStep {
    unsigned seed;
    float blue;
  };
  const firstStep glibcSteps[] = {{1, 0.2f}, {2, 0.1f}, {11, 0.3f}};
  const firstStep windowsSteps[] = {{6, 0.2f}, {2, 0.1f}, {1, 0.3f}};
  const firstStep muslSteps[] = {{21, 0.2f}, {1, 0.1f}, {2, 0.3f}};
  for (const firstStep &step :
       rowForDraws(glibcSteps, windowsSteps, muslSteps)) {
    beam b(&hero);
    replay(step.seed, 1);
    b.update();
    EXPECT_FLOAT_EQ(b.color[2], step.blue) << "srand(" << step.seed << ")";
  }
  for (unsigned seed = 1; seed <= 20; seed++) {
    beam b(&hero);
    srand(seed);
    for (int k = 0; k < 300; k++) {
      b.update();
      ASSERT_GE(b.color[2], 0.0f);
      ASSERT_LE(b.color[2], 1.0f);
      sawZero |= b.color[2] == 0.0f;
      sawOne |= b.color[2] == 1.0f;
    }
    EXPECT_EQ(b.color[1], 1.0f) << "only blue flickers";
  }
  EXPECT_TRUE(sawZero && sawOne) << "both clamps were exercised";
}

// --------------------------------------------------------------------- smite

TEST(Smite, StandsFiveUpdatesAndIsStillActiveAtLifeZero) {
  smite_s s(2.0, -1.0, 0);
  EXPECT_EQ(s.effectKind, 4);
  EXPECT_EQ(s.damage, 50);
  EXPECT_EQ(s.owner, 0);
  EXPECT_EQ(s.hitShape.type, 1);
  EXPECT_EQ(s.hitShape.a, 2.0);
  EXPECT_EQ(s.hitShape.b, -1.0);
  EXPECT_EQ(s.hitShape.c, 0.25);
  EXPECT_EQ(s.hitShape.d, 0.0);
  EXPECT_EQ(s.position.y, 0.1);

  const float lives[] = {1.5f, 1.0f, 0.5f, 0.0f, -0.5f};
  for (int k = 0; k < 5; k++) {
    s.update();
    EXPECT_EQ(s.life, lives[k]);
    EXPECT_EQ(s.active, k < 4) << "update " << k + 1;
  }
  s.update();
  EXPECT_EQ(s.life, -0.5f) << "a retired smite stays as it was";
}

// Taken in the order theta, height, decay, green, by hand; theta puts a mote
// 0.25 from the smite at (2, -1) along (sin, cos).
// - glibc: after srand(23) 1562469902, 1039845534, 2025653534, 739593874;
//   after srand(42) 71876166, 708592740, 1483128881, 907283241: theta 62 and
//   6 degrees, heights 14 / 5 - 10 and 20 / 5 - 10, decays 5 / 20 and 2 / 20,
//   greens 18 / 128 and 41 / 128.
// - Windows C runtime: after srand(23) 113, 25556, 6130, 31605; after
//   srand(42) 175, 400, 17869, 30056: theta 113 and 175 degrees, heights
//   36 / 5 - 10 and 0 / 5 - 10 (the lowest start), decays 1 / 20 and 10 / 20
//   (the least and the most), greens 117 / 128 and 104 / 128.
// - musl: after srand(23) 1267039730, 675580172, 1502170756, 841777898;
//   after srand(42) 311430560, 131117839, 1110653038, 92942940: theta 290
//   and 320 degrees, heights 12 / 5 - 10 and 39 / 5 - 10 (the highest
//   start), decays 7 / 20 and 9 / 20, greens 106 / 128 and 92 / 128.
TEST(SmiteMote, DrawsInOrderAndStartsBelowTheGround) {
  SKIP_UNLESS_KNOWN_DRAWS();
  struct mote {
    unsigned seed;
    double x, y, z;
    float decay, green;
  };
  const mote glibcMotes[] = {
      {23, 2.2207369, -7.2, -0.8826321, 0.25f, 0.140625f},
      {42, 2.0261321, -6.0, -0.7513695, 0.1f, 0.3203125f}};
  const mote windowsMotes[] = {
      {23, 2.2301262, -2.8, -1.0976828, 0.05f, 0.9140625f},
      {42, 2.0217889, -10.0, -1.2490487, 0.5f, 0.8125f}};
  const mote muslMotes[] = {{23, 1.7650768, -7.6, -0.9144950, 0.35f, 0.828125f},
                            {42, 1.8393031, -2.2, -0.8084889, 0.45f, 0.71875f}};
  smite_s s(2.0, -1.0, 0);
  for (const mote &want : rowForDraws(glibcMotes, windowsMotes, muslMotes)) {
    SCOPED_TRACE(want.seed);
    std::vector<int> d = replay(want.seed, 5);
    smite_p m(s);
    EXPECT_TRUE(nextDrawIs(d[4])) << "four draws";
    EXPECT_NEAR(m.position.x, want.x, 1e-6);
    EXPECT_DOUBLE_EQ(m.position.y, want.y);
    EXPECT_NEAR(m.position.z, want.z, 1e-6);
    EXPECT_EQ(m.decay, want.decay);
    EXPECT_EQ(m.color[0], want.green);
    EXPECT_EQ(m.color[1], want.green);
    EXPECT_EQ(m.color[2], 1.0f);
    EXPECT_EQ(m.color[3], 1.0f);
    EXPECT_EQ(m.life, 1.0f);
    EXPECT_EQ(m.velocity.y, 1.0);
  }
}

// Whatever the draws, a mote starts 0.25 from the smite, below the ground
// (from -10 up to -2.2 in steps of 0.2), and its decay lies in 0.05 .. 0.5.
TEST(SmiteMote, EveryDrawStartsOnTheRingBelowTheGround) {
  smite_s s(2.0, -1.0, 0);
  srand(7);
  for (int k = 0; k < 400; ++k) {
    smite_p m(s);
    ASSERT_NEAR(std::hypot(m.position.x - 2.0, m.position.z + 1.0), 0.25, 1e-9);
    ASSERT_GE(m.position.y, -10.0);
    ASSERT_LE(m.position.y, -2.2 + 1e-9);
    ASSERT_NEAR(std::fmod((m.position.y + 10.0) * 5.0 + 1e-9, 1.0), 0.0, 1e-6);
    ASSERT_GE(m.decay, 0.05f);
    ASSERT_LE(m.decay, 0.5f);
  }
}

TEST(SmiteMote, DecayDecidesTheRemovalUpdate) {
  smite_s s(0.0, 0.0, 0);
  struct row {
    int step; // rand() % 10 + 1: decay = step / 20
    int removedOn;
  };
  for (row r : {row{10, 3}, row{1, 20}}) {
    seedWhere(
        3, [&](const std::vector<int> &d) { return d[2] % 10 + 1 == r.step; });
    smite_p m(s);
    double y = m.position.y;
    int k = 0;
    while (m.active && k < 100) {
      m.update();
      k++;
      if (m.active) {
        EXPECT_NEAR(m.position.y, y + k, 1e-9) << "rises by 1 per update";
        EXPECT_EQ(m.color[3], m.life / 2.0f);
      }
    }
    EXPECT_EQ(k, r.removedOn) << "decay " << m.decay;
  }
}

// ------------------------------------------------------------ line of attack

TEST(LineOfAttack, StartsUnblockedAndOnlyComplainsWhenUpdatedOrDrawn) {
  lineOfAtt l(vec2(1.0, 2.0), vec2(4.0, 6.0), 1002);
  EXPECT_FALSE(l.active);
  EXPECT_EQ(l.owner, 1002);
  EXPECT_EQ(l.effectKind, 5);
  EXPECT_EQ(l.damage, 0);
  expectSameShape(l.hitShape, shape(vec2(1.0, 2.0), vec2(4.0, 6.0), 3));

  ConsoleCapture cap;
  l.update();
  l.draw(); // no GL context needed: it draws nothing
  cap.stop();
  EXPECT_EQ(cap.out(),
            "Why did you call me?\nI'm not supposed to be called.\n");
  EXPECT_EQ(cap.err(), "");
  EXPECT_FALSE(l.active);
  expectSameShape(l.hitShape, shape(vec2(1.0, 2.0), vec2(4.0, 6.0), 3));
  EXPECT_EQ(l.position.x, 0.0);
}
