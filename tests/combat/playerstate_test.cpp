// glew.h has to come before any other GL header.
#include "gl_context.h"

#include <cmath>

#include "assets/animmodel.h"
#include "combat_fixture.h"
#include "console.h"
#include "shell/globals.h"

namespace {

void expectCircle(const shape &s, double X, double Z, double r) {
  EXPECT_EQ(s.type, 1);
  EXPECT_NEAR(s.a, X, 1e-12);
  EXPECT_NEAR(s.b, Z, 1e-12);
  EXPECT_DOUBLE_EQ(s.c, r);
  EXPECT_EQ(s.d, 0.0);
}

TEST(HeroConstructor, PrintsEachSlotAndKeepsItsLowByte) {
  const int chosen[5] = {0, 4, 2, 260, 3};
  ConsoleCapture cap;
  playerstate hero(90, chosen);
  cap.stop();
  EXPECT_EQ(cap.out(), "ability 0: 0\nability 1: 4\nability 2: 2\n"
                       "ability 3: 260\nability 4: 3\n");
  EXPECT_EQ(cap.err(), "");
  const uint8_t expected[5] = {0, 4, 2, 4, 3};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(hero.abilities[i], expected[i]) << "slot " << i;
  EXPECT_EQ(hero.simTime, 90u);
  EXPECT_EQ(hero.energy, 0);
  EXPECT_EQ(hero.health, 0);
  EXPECT_EQ(hero.actionState, 0);
  EXPECT_EQ(hero.kind(), 2);
  expectCircle(hero.bounds, 0, 0, 1.0);
  expectCircle(hero.reach, 0, -0.6, 0.1); // heading 0 looks toward +y
}

TEST(PlayerState, PointAheadFollowsTheHeading) {
  struct Case {
    vec2 position;
    double heading, d;
    vec2 expected; // collision plane: (x, -y)
  } cases[] = {
      {{0, 0}, 0.0, 0.6, {0, -0.6}},
      {{2, 3}, M_PI / 2, 1.0, {1, -3}},
      {{2, 3}, -M_PI / 2, 1.0, {3, -3}},
      {{-1, 4}, M_PI, 0.3, {-1, -3.7}},
  };
  for (const Case &c : cases) {
    playerstate p(0);
    p.setPosition(c.position);
    p.setMotion(vec2(c.heading, 0));
    vec2 got = p.pointAhead(c.d);
    EXPECT_NEAR(got.x, c.expected.x, 1e-12) << c.heading;
    EXPECT_NEAR(got.y, c.expected.y, 1e-12) << c.heading;
  }
}

TEST(PlayerState, OutOfBoundsOnlyBeyondTheEdges) {
  struct Case {
    vec2 p;
    bool out;
  } cases[] = {
      {{50, 0}, false},      {{-50, 0}, false},    {{0, 50}, false},
      {{0, -50}, false},     {{50, -50}, false},   {{50.0001, 0}, true},
      {{-50.0001, 0}, true}, {{0, 50.0001}, true}, {{0, -50.0001}, true},
  };
  for (const Case &c : cases) {
    playerstate p(0);
    p.setPosition(c.p);
    EXPECT_EQ(p.outOfBounds(), c.out) << c.p.x << ", " << c.p.y;
  }
}

using HeroUpdate = CombatTest;

TEST_F(HeroUpdate, SpeedNotAboveEpsilonStandsStillButCatchesUp) {
  const double speeds[] = {0.0, kSpeedEpsilon, -kSpeedEpsilon, -0.005};
  for (double s : speeds) {
    putHero(vec2(1, 2));
    hero->simTime = 0;
    hero->setMotion(vec2(0.7, s));
    hero->update(30);
    EXPECT_EQ(hero->position.x, 1.0) << s;
    EXPECT_EQ(hero->position.y, 2.0) << s;
    EXPECT_EQ(hero->simTime, 30u) << s;
  }
}

TEST_F(HeroUpdate, WalksOneStepPerMillisecondAndMovesItsShapes) {
  const double h = 0.5, s = 0.005;
  hero->setMotion(vec2(h, s));
  hero->update(30);
  EXPECT_EQ(hero->simTime, 30u);
  EXPECT_NEAR(hero->position.x, -std::sin(h) * s * 30, 1e-12);
  EXPECT_NEAR(hero->position.y, std::cos(h) * s * 30, 1e-12);
  const vec2 p = hero->position;
  expectCircle(hero->bounds, p.x, -p.y, 1.0);
  // The constructor put the reach 0.6 ahead; the update keeps it at 0.3.
  expectCircle(hero->reach, p.x - std::sin(h) * 0.3, -p.y - std::cos(h) * 0.3,
               0.1);

  hero->update(60);
  EXPECT_NEAR(hero->position.x, -std::sin(h) * s * 60, 1e-12);
  EXPECT_NEAR(hero->position.y, std::cos(h) * s * 60, 1e-12);
}

TEST_F(HeroUpdate, NoTimeToCatchUpStillRebuildsShapesAndRegisters) {
  putHero(vec2(3.25, -7.5));
  hero->simTime = 90;
  hero->setMotion(vec2(1.0, 0.005));
  hero->bounds = shape(9, 9, 9, 9, 0);
  hero->reach = shape(9, 9, 9, 9, 0);
  gWorld->gridUpdate(hero, 2);
  ASSERT_EQ(cellsListing(hero), 0);

  const unsigned times[] = {60, 90};
  for (unsigned t : times) {
    hero->update(t);
    EXPECT_EQ(hero->simTime, 90u);
    EXPECT_EQ(hero->position.x, 3.25);
    EXPECT_EQ(hero->position.y, -7.5);
    expectCircle(hero->bounds, 3.25, 7.5, 1.0);
    expectCircle(hero->reach, 3.25 - std::sin(1.0) * 0.3,
                 7.5 - std::cos(1.0) * 0.3, 0.1);
    EXPECT_GT(cellsListing(hero), 0) << t;
  }
}

TEST_F(HeroUpdate, AdvancesIdleAndWalkEveryUpdateMovingOrNot) {
  TempDir dir;
  md5Files f = writeMd5Fixture(dir, 4);
  {
    ConsoleCapture quiet;
    heroModel = new animModel(f.mesh.c_str(), f.anim.c_str(), 0);
    ASSERT_EQ(heroModel->addAnim(f.anim.c_str()), 2);
  }
  resetAnimState(hero->idleAnim, 0);
  hero->idleAnim.frameTime = 1.0 / 24;
  resetAnimState(hero->walkAnim, 1);
  hero->walkAnim.frameTime = 1.0 / 24;
  hero->attackAnim.frameTime = 1.0 / 24;

  // 30 of game time is one frame at 24 frames per second.
  hero->setMotion(vec2(0, 0));
  hero->update(0);
  EXPECT_EQ(hero->idleAnim.frame, 1);
  EXPECT_EQ(hero->walkAnim.frame, 1);
  hero->setMotion(vec2(0, 0.005));
  hero->update(30);
  EXPECT_EQ(hero->idleAnim.frame, 2);
  EXPECT_EQ(hero->walkAnim.frame, 2);
  EXPECT_EQ(hero->walkAnim.nextFrame, 3);
  EXPECT_EQ(hero->attackAnim.frame, 0); // nothing plays the attack state
}

TEST_F(HeroUpdate, WithoutAModelTheAnimationsStayPut) {
  hero->idleAnim.frameTime = 1.0 / 24;
  resetAnimState(hero->idleAnim, 0);
  hero->update(30);
  EXPECT_EQ(hero->idleAnim.frame, 0);
  EXPECT_EQ(hero->idleAnim.elapsed, 0.0);
}

} // namespace

namespace {

// Drawing leaves the matrix stack as it found it; the hero switches lighting
// off again, the enemies leave it to their caller.
class CharacterDraw : public GlTest {};

TEST_F(CharacterDraw, LeavesTheMatrixStackBalanced) {
  playerstate hero(0);
  meleeAI melee;
  rangedAI ranged;
  hero.setMotion(vec2(1.0, 0.005));
  GLint depthBefore = 0, depthAfter = 0;
  glMatrixMode(GL_MODELVIEW);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
  hero.draw();
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  glEnable(GL_LIGHTING);
  melee.draw();
  ranged.draw();
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  glDisable(GL_LIGHTING);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
  EXPECT_EQ(depthAfter, depthBefore);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
