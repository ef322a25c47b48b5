#include "combat/enemyai.h"

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

#include "assets/animmodel.h"
#include "combat_fixture.h"
#include "console.h"
#include "effects/projectiles.h"
#include "shell/globals.h"

namespace {

double toward(vec2 from, vec2 to) {
  return std::atan2(from.x - to.x, to.y - from.y);
}
// The raw draws below are rand()'s after srand(seed), for glibc, for the
// Windows C runtime and for musl; each expected value is worked out by hand
// from them and the rules of the enemies. Where one draw decides the case, the
// Windows and musl seeds were chosen to give the same case.

TEST(EnemyConstruction, EachDrawsItsAimOffset) {
  SKIP_UNLESS_KNOWN_DRAWS();
  // glibc, srand(42): 71876166 % 5 = 1 and 708592740 % 5 = 0, offsets
  // 1 / 4 - 0.5 and 0 / 4 - 0.5. Windows C runtime, srand(46): 188 % 5 = 3
  // and 10626 % 5 = 1, offsets 3 / 4 - 0.5 and 1 / 4 - 0.5. musl, srand(42):
  // 311430560 % 5 = 0 and 131117839 % 5 = 4, offsets 0 / 4 - 0.5 and
  // 4 / 4 - 0.5.
  struct row {
    unsigned seed;
    double melee, ranged;
  };
  const row want = rowForDraws(row{42, -0.25, -0.5}, row{46, 0.25, -0.25},
                               row{42, -0.5, 0.5});
  std::vector<int> r = replay(want.seed, 3);
  meleeAI melee;
  rangedAI ranged;
  EXPECT_TRUE(nextDrawIs(r[2])) << "one draw each";
  EXPECT_EQ(melee.aimOffset, want.melee);
  EXPECT_EQ(ranged.aimOffset, want.ranged);
  EXPECT_EQ(ranged.shotCooldown, 0.0);
  EXPECT_EQ(melee.simTime, 0u);
  EXPECT_EQ(melee.reach.c, 0.1);
}

TEST(EnemyConstruction, SpawnDrawsMotionThenPositionAndTakesTheNextId) {
  SKIP_UNLESS_KNOWN_DRAWS();
  // Each draw % 100 - 50, in the order heading, speed, x, y. glibc, srand(9):
  // 444454915, 1502197874, 436864165, 770686807 give 15, 74, 65, 7. Windows C
  // runtime, srand(9): 68, 6151, 18175, 22398 give 68, 51, 75, 98. musl,
  // srand(9): 1632096437, 1302813854, 208301123, 1393551025 give 37, 54, 23,
  // 25.
  struct row {
    unsigned seed;
    double heading, speed, x, y;
  };
  const row want = rowForDraws(row{9, -35, 24, 15, -43}, row{9, 18, 1, 25, 48},
                               row{9, -13, 4, -27, -25});
  enemyIdCounter = 7;
  meleeAI e;
  std::vector<int> r = replay(want.seed, 5);
  spawnAtRandom(&e, 10, 200, 420);
  EXPECT_TRUE(nextDrawIs(r[4])) << "four draws";
  EXPECT_EQ(e.motion.x, want.heading);
  EXPECT_EQ(e.motion.y, want.speed);
  EXPECT_EQ(e.position.x, want.x);
  EXPECT_EQ(e.position.y, want.y);
  EXPECT_EQ(e.id, 1007);
  EXPECT_EQ(enemyIdCounter, 8);
  EXPECT_EQ(e.health, 10);
  EXPECT_EQ(e.energy, 200);
  EXPECT_EQ(e.simTime, 420u);
  EXPECT_EQ(e.actionState, 11);
  EXPECT_EQ(e.kills, 0);
  EXPECT_EQ(e.reserved, 0);
  enemyIdCounter = 0;
}

using MeleeUpdate = CombatTest;

TEST_F(MeleeUpdate, BeyondSightItWandersAtWalkingSpeed) {
  SKIP_UNLESS_KNOWN_DRAWS();
  // glibc's 1205554746 after srand(3), the Windows C runtime's 116 after
  // srand(24) or musl's 740882966 after srand(2): % 10 = 6, a wander turn of
  // (6 - 5) / 5 = 0.2, heading 0.45.
  const unsigned seed = rowForDraws(3u, 24u, 2u);
  meleeAI *e = makeEnemy<meleeAI>(vec2(10, 0), 0.25);
  // 30 steps of 0.004 carry it 0.12 along (-sin 0.45, cos 0.45) from (10, 0):
  // to (9.9478041, 0.1080537); its reach 0.6 further on, at ground
  // (9.6868248, 0.6483219); both shapes lie in the plane's (x, -y).
  std::vector<int> r = replay(seed, 2);
  e->update(30);
  EXPECT_EQ(e->motion.x, 0.45);
  EXPECT_EQ(e->motion.y, 0.004);
  EXPECT_NEAR(e->position.x, 9.9478041, 1e-7);
  EXPECT_NEAR(e->position.y, 0.1080537, 1e-7);
  EXPECT_EQ(e->simTime, 30u);
  EXPECT_EQ(rand(), r[1]); // one draw only
  // Shapes rebuilt around the new position, and registered there.
  EXPECT_EQ(e->bounds.c, 0.5);
  EXPECT_NEAR(e->bounds.a, 9.9478041, 1e-7);
  EXPECT_NEAR(e->bounds.b, -0.1080537, 1e-7);
  EXPECT_NEAR(e->reach.a, 9.6868248, 1e-7);
  EXPECT_NEAR(e->reach.b, -0.6483219, 1e-7);
  EXPECT_EQ(e->reach.c, 0.1);
  EXPECT_GT(cellsListing(e), 0);
}

TEST_F(MeleeUpdate, WithinSightItRunsAtTheHeroWithItsOffset) {
  meleeAI *e = makeEnemy<meleeAI>(vec2(3, 5), 0.0);
  e->aimOffset = 0.25;
  const double h = toward(vec2(3, 5), vec2(0, 0)) + 0.25;
  e->update(30);
  EXPECT_EQ(e->motion.x, h);
  EXPECT_EQ(e->motion.y, 0.004);
  EXPECT_NEAR(e->position.x, 3 - std::sin(h) * 0.12, 1e-12);
  EXPECT_NEAR(e->position.y, 5 + std::cos(h) * 0.12, 1e-12);
}

TEST_F(MeleeUpdate, InContactItStandsStillAndIsNotBackedOff) {
  TempDir dir;
  md5Files f = writeMd5Fixture(dir, 4);
  {
    ConsoleCapture quiet;
    enemyModel = new animModel(f.mesh.c_str(), f.anim.c_str(), 0);
    ASSERT_EQ(enemyModel->addAnim(f.anim.c_str()), 2);
  }
  // Facing the hero from 1.5 away: its reach touches the hero's body, which
  // the blocking test also sees.
  meleeAI *e = makeEnemy<meleeAI>(vec2(0, 1.5), M_PI);
  e->aimOffset = 0.25;
  for (animState *s : {&e->idleAnim, &e->walkAnim}) {
    resetAnimState(*s, s == &e->walkAnim);
    s->frameTime = 1.0 / 24;
  }
  ASSERT_TRUE(gWorld->blocked(e));
  std::vector<int> r = replay(5, 1);
  e->update(30);
  EXPECT_EQ(e->motion.y, 0.0);
  EXPECT_EQ(e->aimOffset, 0.25);
  EXPECT_EQ(rand(), r[0]); // nothing drawn
  EXPECT_EQ(e->position.y, 1.5);
  EXPECT_EQ(e->idleAnim.frame, 1);
  EXPECT_EQ(e->walkAnim.frame, 0);

  // Walking, it plays the run instead.
  putHero(vec2(0, -5));
  e->update(60);
  EXPECT_EQ(e->motion.y, 0.004);
  EXPECT_EQ(e->idleAnim.frame, 1);
  EXPECT_EQ(e->walkAnim.frame, 1);
}

TEST_F(MeleeUpdate, BlockedByScenerySetsTheBackOffAndANewOffset) {
  SKIP_UNLESS_KNOWN_DRAWS();
  // glibc's 1989311423 after srand(11), the Windows C runtime's 48 after
  // srand(3) or musl's 1481765933 after srand(3): % 5 = 3, a new offset of
  // 3 / 3 - 0.75.
  const unsigned seed = rowForDraws(11u, 3u, 3u);
  meleeAI *e = makeEnemy<meleeAI>(vec2(0, 5), M_PI);
  addCrate(vec2(0, 4.3)); // right under its reach
  std::vector<int> r = replay(seed, 2);
  e->update(30);
  EXPECT_EQ(e->motion.y, -0.002);
  EXPECT_EQ(e->aimOffset, 0.25);
  EXPECT_EQ(e->position.x, 0.0); // a negative speed does not move
  EXPECT_EQ(e->position.y, 5.0);
  EXPECT_EQ(e->simTime, 30u);
  EXPECT_EQ(rand(), r[1]);
}

TEST_F(MeleeUpdate, FarFromTheHeroItMovesOnEverySixthMillisecond) {
  SKIP_UNLESS_KNOWN_DRAWS();
  // Same wander draw for all (glibc's 1227918265 after srand(17), the
  // Windows C runtime's 45 after srand(2) or musl's 1556931185 after
  // srand(6): % 10 = 5, no turn, heading 1.0);
  // one stands outside the hero's view window. Near, 600 steps of 0.004
  // carry it 2.4 along (-sin 1, cos 1); far, 100 steps carry it 0.4.
  const struct {
    vec2 start, end;
  } cases[] = {{vec2(10, 0), vec2(7.9804696, 1.2967255)},
               {vec2(30, 0), vec2(29.6634116, 0.2161209)}};
  const unsigned seed = rowForDraws(17u, 2u, 6u);
  for (const auto &c : cases) {
    meleeAI *e = makeEnemy<meleeAI>(c.start, 1.0);
    replay(seed, 1);
    e->update(600);
    EXPECT_NEAR(e->position.x, c.end.x, 1e-7) << c.start.x;
    EXPECT_NEAR(e->position.y, c.end.y, 1e-7) << c.start.x;
    EXPECT_EQ(e->simTime, 600u);
  }
}

TEST_F(MeleeUpdate, SteppingOffTheSquareTurnsItBack) {
  SKIP_UNLESS_KNOWN_DRAWS();
  // Aim it along +x after its wander turn (glibc's 1562469902 after
  // srand(23), the Windows C runtime's 152 after srand(35) or musl's
  // 966378722 after srand(11): % 10 = 2, a turn of -0.6).
  const unsigned seed = rowForDraws(23u, 35u, 11u);
  putHero(vec2(40, 0));
  meleeAI *e = makeEnemy<meleeAI>(vec2(49.99, 0), 0.0);
  replay(seed, 1);
  const double h0 = -M_PI / 2 + 0.6;
  e->setMotion(vec2(h0, 0));
  e->update(30);
  // Three steps of 0.004 reach 50.002: one turn, then it walks back.
  EXPECT_DOUBLE_EQ(e->motion.x, -M_PI / 2 + 3.14);
  EXPECT_LT(e->position.x, 50.0);
  EXPECT_FALSE(e->outOfBounds());
}

// The melee enemy sees the hero up to 7 units away, 7 itself included. It
// stands on the hero's north, facing further north: seeing, it turns to run
// at the hero (heading pi, its aim offset 0) without drawing a random number
// and closes 30 steps of 0.004 = 0.12 in 30 ms; not seeing, it draws one
// wander turn (-1.0 to 0.8) and keeps walking away.
struct SightCase {
  const char *name;
  double distance;
  bool sees;
};
// Names the case in failure messages instead of its bytes.
void PrintTo(const SightCase &c, std::ostream *os) {
  *os << c.name << " at " << c.distance;
}

class MeleeSight : public CombatTest,
                   public ::testing::WithParamInterface<SightCase> {};

TEST_P(MeleeSight, SeenItRunsAtTheHeroUnseenItWandersOn) {
  const SightCase &c = GetParam();
  meleeAI *e = makeEnemy<meleeAI>(vec2(0, c.distance), 0.0);
  e->aimOffset = 0.0;
  std::vector<int> r = replay(1, 2);
  e->update(30);
  const double after = e->position.distance(hero->position);
  EXPECT_EQ(e->motion.y, 0.004);
  if (c.sees) {
    EXPECT_EQ(e->motion.x, M_PI)
        << "at " << c.distance << " it should turn to the hero";
    EXPECT_TRUE(nextDrawIs(r[0])) << "a chase draws no wander turn";
    EXPECT_NEAR(after, c.distance - 0.12, 1e-9);
  } else {
    EXPECT_GE(e->motion.x, -1.0)
        << "at " << c.distance << " it should wander, not chase";
    EXPECT_LE(e->motion.x, 0.8) << "at " << c.distance;
    EXPECT_TRUE(nextDrawIs(r[1])) << "wandering draws one turn";
    EXPECT_GT(after, c.distance);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SevenUnits, MeleeSight,
    ::testing::Values(SightCase{"JustInsideItChases", 6.999, true},
                      SightCase{"AtExactlySevenItStillChases", 7.0, true},
                      SightCase{"JustOutsideItWanders", 7.001, false}),
    [](const ::testing::TestParamInfo<SightCase> &info) {
      return std::string(info.param.name);
    });

class RangedUpdate : public CombatTest {
protected:
  rangedAI *standAt(double d, uint8_t state) {
    rangedAI *e = makeEnemy<rangedAI>(vec2(0, d), M_PI);
    e->aimOffset = 0.5;
    e->actionState = state;
    return e;
  }
  // In the shooting range, off the whole-number coordinates: a line of attack
  // running exactly along a grid line from a cell corner misses the corner
  // tests of the area search, so those would always see a clear line.
  rangedAI *standInRange() {
    rangedAI *e = makeEnemy<rangedAI>(vec2(0.25, 5.3), toward(kInRange, {}));
    e->aimOffset = 0.5;
    return e;
  }
  const vec2 kInRange{0.25, 5.3};
};

TEST_F(RangedUpdate, DistanceDecidesApproachHoldOrRetreat) {
  struct Case {
    double d;
    uint8_t stateBefore;
    uint8_t state;
    double heading; // relative to the heading toward the hero
    double speed;
    size_t shots;
  } cases[] = {
      {8.0, 11, 19, 0.5, 0.004, 0},    // approaches, with its offset
      {7.0, 20, 19, 0.5, 0.004, 0},    // beyond 6 the retreat ends
      {6.0, 19, 19, 0.0, 0.0, 1},      // holds and shoots
      {4.0, 11, 11, 0.0, 0.0, 1},      //
      {3.0, 19, 20, 3.1415, 0.004, 0}, // too close: backs away
      {6.0, 20, 20, 3.1415, 0.004, 0}, // keeps retreating until beyond 6
      {4.5, 20, 20, 3.1415, 0.004, 0},
  };
  for (const Case &c : cases) {
    rangedAI *e = standAt(c.d, c.stateBefore);
    const size_t before = gWorld->shots.size();
    e->update(30);
    EXPECT_EQ(e->actionState, c.state) << c.d;
    EXPECT_NEAR(e->motion.x, M_PI + c.heading, 1e-12) << c.d;
    EXPECT_EQ(e->motion.y, c.speed) << c.d;
    EXPECT_EQ(gWorld->shots.size() - before, c.shots) << c.d;
    EXPECT_EQ(e->shotCooldown, c.shots ? 5.0 : 0.0) << c.d;
    gWorld->gridUpdate(e, 2);
  }
}

TEST_F(RangedUpdate, BeyondSightItWandersWithTheCooldownCleared) {
  SKIP_UNLESS_KNOWN_DRAWS();
  // glibc's 1271565896 after srand(31), the Windows C runtime's 116 after
  // srand(24) or musl's 740882966 after srand(2): % 10 = 6, a wander turn of
  // 0.2.
  const unsigned seed = rowForDraws(31u, 24u, 2u);
  rangedAI *e = standAt(8.5, 19);
  e->shotCooldown = 3;
  std::vector<int> r = replay(seed, 2);
  e->update(30);
  EXPECT_DOUBLE_EQ(e->motion.x, M_PI + 0.2);
  EXPECT_EQ(e->motion.y, 0.004);
  EXPECT_EQ(e->shotCooldown, 0.0);
  EXPECT_EQ(e->actionState, 19);
  EXPECT_EQ(rand(), r[1]);
}

TEST_F(RangedUpdate, StandingWithAClearLineItFiresEverySixthUpdate) {
  rangedAI *e = standAt(5, 11);
  std::vector<unsigned> fired;
  for (unsigned i = 0; i < 18; ++i) {
    const size_t before = gWorld->shots.size();
    e->update(30 * (i + 1));
    if (gWorld->shots.size() > before)
      fired.push_back(i);
  }
  EXPECT_EQ(fired, (std::vector<unsigned>{0, 6, 12}));
  EXPECT_EQ(e->position.y, 5.0);
}

TEST_F(RangedUpdate, ItsShotLeavesFromAheadOfItWithItsId) {
  rangedAI *e = standAt(5, 11);
  e->update(30);
  ASSERT_EQ(gWorld->shots.size(), 1u);
  rapidfire *s = gWorld->shots[0];
  vec2 start = e->pointAhead(0.6);
  EXPECT_NEAR(s->position.x, start.x, 1e-12);
  EXPECT_NEAR(s->position.z, start.y, 1e-12);
  EXPECT_EQ(s->owner, e->id);
}

TEST_F(RangedUpdate, WithOneHundredShotsInFlightTheShotIsDropped) {
  for (int i = 0; i < 100; ++i)
    gWorld->shots.push_back(new rapidfire(0, 0, 0, 0, 0));
  rangedAI *e = standAt(5, 11);
  std::vector<int> r = replay(2, 1);
  e->update(30);
  EXPECT_EQ(gWorld->shots.size(), 100u);
  EXPECT_EQ(e->shotCooldown, 5.0);
  EXPECT_EQ(rand(), r[0]); // no enemy shot was made, so none was re-aimed
}

TEST_F(RangedUpdate, ABlockedLineSidestepsEachUpdateWithTheCooldownHeld) {
  struct Case {
    double aimOffset, turn;
  } cases[] = {{0.5, 1.57}, {0.0, -1.57}, {-0.25, -1.57}};
  for (const Case &c : cases) {
    rangedAI *e = standInRange();
    e->aimOffset = c.aimOffset;
    addCrate(vec2(0, 2.5));
    for (unsigned i = 0; i < 3; ++i) {
      const vec2 p = e->position;
      e->update(30 * (i + 1));
      EXPECT_NEAR(e->motion.x, toward(p, vec2(0, 0)) + c.turn, 1e-12)
          << c.aimOffset << " update " << i;
      EXPECT_EQ(e->motion.y, 0.002);
      EXPECT_EQ(e->shotCooldown, 0.0);
    }
    EXPECT_TRUE(gWorld->shots.empty());
    EXPECT_NE(e->position.x, kInRange.x); // it stepped aside
    gWorld->gridUpdate(e, 2);
    for (objectstate *o : gWorld->scenery) {
      gWorld->gridUpdate(o, 2);
      delete o;
    }
    gWorld->scenery.clear();
  }
}

TEST_F(RangedUpdate, LineOfAttackSeesObstaclesButNotTheHero) {
  rangedAI *e = standInRange();
  EXPECT_TRUE(e->lineOfAttackClear());
  putHero(vec2(0, 4)); // the hero itself never blocks
  EXPECT_TRUE(e->lineOfAttackClear());
  putHero(vec2(0, 0));
  rangedAI *other = makeEnemy<rangedAI>(vec2(0.1, 2.6), 0.0);
  EXPECT_FALSE(e->lineOfAttackClear());
  gWorld->gridUpdate(other, 2);
  EXPECT_TRUE(e->lineOfAttackClear());
  addCrate(vec2(0, 2.5));
  EXPECT_FALSE(e->lineOfAttackClear());
}

TEST_F(RangedUpdate, BlockedItBacksOffWhateverItsState) {
  SKIP_UNLESS_KNOWN_DRAWS();
  // glibc's 1358590890 after srand(13), the Windows C runtime's 45 after
  // srand(2) or musl's 1556931185 after srand(6): % 5 = 0, a new offset of
  // 0 / 3 - 0.75.
  const unsigned seed = rowForDraws(13u, 2u, 6u);
  rangedAI *e = standInRange();
  addCrate(vec2(0.2, 4.7)); // under its reach, and across its line
  ASSERT_TRUE(gWorld->blocked(e));
  replay(seed, 1);
  e->update(30);
  EXPECT_EQ(e->motion.y, -0.002);
  EXPECT_EQ(e->aimOffset, -0.75);
  EXPECT_EQ(e->position.y, 5.3);
}

} // namespace
