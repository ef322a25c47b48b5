// Menu keys, in-game keys and the mouse.
#include <cmath>
#include <gtest/gtest.h>

#include "combat/playerstate.h"
#include "console.h"
#include "death.h"
#include "gl_context.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "world/world.h"

namespace {

// The mouse callbacks request redisplays, which needs GLUT and a window on
// the desktop. Under Node.js there is no window, and Emscripten's GLUT takes a
// redisplay request without a display callback as nothing to do.
class InputTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (windowAvailable())
      ensureGlContext();
    gWorld = new world();
    gWorld->width = 800;
    gWorld->height = 600;
    menuScreen = 0;
    menuChoice = 0;
    attackCursor = 0;
    chosenCount = 0;
    aimAngle = 0.0f;
    moveButtonDown = false;
  }
  void TearDown() override {
    delete gWorld->hero;
    delete gWorld;
    gWorld = nullptr;
  }
  playerstate *makeHero() {
    gWorld->hero = new playerstate(0);
    return gWorld->hero;
  }
};

TEST_F(InputTest, DownThenEnterOnTheMainMenuQuitsWithStatusZero) {
  SKIP_WITHOUT_DEATH_TESTS();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  specialKeys(103, 0, 0);
  EXPECT_EQ(menuChoice, 1);
  EXPECT_EXIT(menuKeyboard(13, 0, 0), ::testing::ExitedWithCode(0), "");
}

TEST_F(InputTest, UpThenEnterOpensTheAbilityChoice) {
  specialKeys(103, 0, 0);
  specialKeys(101, 0, 0);
  menuKeyboard(13, 0, 0);
  EXPECT_EQ(menuScreen, 1);
  EXPECT_EQ(chosenCount, 0);
}

TEST_F(InputTest, OnlyEnterDoesAnythingInTheMenu) {
  menuKeyboard('a', 0, 0);
  menuKeyboard(' ', 0, 0);
  EXPECT_EQ(menuScreen, 0);
}

TEST_F(InputTest, CursorWrapsBothWaysAndPrintsEachMove) {
  menuScreen = 1;
  ConsoleCapture console;
  specialKeys(103, 0, 0); // down from 0
  int afterDown = attackCursor;
  specialKeys(101, 0, 0); // up from 4
  int afterUp = attackCursor;
  console.stop();
  EXPECT_EQ(afterDown, 4);
  EXPECT_EQ(afterUp, 0);
  EXPECT_EQ(console.err(), "indexa = 4\nindexa = 0\n");
  EXPECT_EQ(console.out(), "");
}

TEST_F(InputTest, EnterFillsSlotsAndLeftTakesTheLastOneBack) {
  menuScreen = 1;
  ConsoleCapture console;
  attackCursor = 3;
  menuKeyboard(13, 0, 0);
  attackCursor = 2;
  menuKeyboard(13, 0, 0);
  specialKeys(100, 0, 0);
  attackCursor = 1;
  menuKeyboard(13, 0, 0);
  console.stop();
  EXPECT_EQ(chosenCount, 2);
  EXPECT_EQ(chosenAttacks[0], 3);
  EXPECT_EQ(chosenAttacks[1], 1);
  EXPECT_EQ(console.err(),
            "choose attack 3\nchoose attack 2\nchoose attack 1\n");
}

TEST_F(InputTest, LeftWithNothingChosenDoesNothing) {
  menuScreen = 1;
  specialKeys(100, 0, 0);
  EXPECT_EQ(chosenCount, 0);
  specialKeys(102, 0, 0); // right: nothing
  EXPECT_EQ(attackCursor, 0);
}

TEST_F(InputTest, AimTable) {
  struct Case {
    int x, y;
    double expected;
  } cases[] = {
      {400, 500, 3.14159265358979},           // straight below: pi
      {401, 500, 3.14159265358979},           // dx = (1 * 0.5) truncated = 0
      {100, 300, 1.5707964},                  // straight left: pi / 2
      {700, 300, 4.712389},                   // straight right
      {400, 100, 2 * 3.14159265358979},       // straight above: 2 pi, not 0
      {200, 200, std::atan(-100.0 / -100.0)}, // up-left, first quadrant
      {600, 500, std::atan(100.0 / 200.0) + 3.14159265358979},
  };
  for (const Case &c : cases) {
    EXPECT_NEAR(aimFromPointer(c.x, c.y, 800, 600, -1.0f), c.expected, 1e-5)
        << "pointer " << c.x << "," << c.y;
  }
  // The centre keeps whatever aim there was.
  EXPECT_EQ(aimFromPointer(400, 300, 800, 600, 1.25f), 1.25f);
  EXPECT_EQ(aimFromPointer(401, 300, 800, 600, 1.25f), 1.25f);
}

TEST_F(InputTest, MouseMoveSetsTheHeroHeading) {
  playerstate *hero = makeHero();
  mouseMove(400, 500);
  EXPECT_FLOAT_EQ(aimAngle, static_cast<float>(3.14159265358979));
  EXPECT_DOUBLE_EQ(hero->motion.x, aimAngle);
  EXPECT_EQ(hero->motion.y, 0.0);
}

TEST_F(InputTest, RightButtonStartsAndStopsWalking) {
  playerstate *hero = makeHero();
  mouseButton(2, 0, 10, 10);
  EXPECT_TRUE(moveButtonDown);
  EXPECT_DOUBLE_EQ(hero->motion.y, 0.005);
  mouseButton(2, 1, 10, 10);
  EXPECT_FALSE(moveButtonDown);
  EXPECT_EQ(hero->motion.y, 0.0);
}

TEST_F(InputTest, LeftButtonHoldsTheBeamAndDragRenewsIt) {
  makeHero();
  mouseButton(0, 0, 10, 10);
  EXPECT_TRUE(gWorld->beamHeld);
  EXPECT_EQ(gWorld->beamFrames, 5);
  gWorld->beamFrames = 1;
  mouseDrag(500, 100);
  EXPECT_EQ(gWorld->beamFrames, 5);
  mouseButton(0, 1, 10, 10);
  EXPECT_FALSE(gWorld->beamHeld);
}

TEST_F(InputTest, RightPressWhileLeftHeldStopsTheBeamRenewal) {
  playerstate *hero = makeHero();
  mouseButton(0, 0, 10, 10);
  mouseButton(2, 0, 10, 10);
  EXPECT_FALSE(gWorld->beamHeld);
  gWorld->beamFrames = 2;
  mouseDrag(500, 100);
  EXPECT_EQ(gWorld->beamFrames, 2);
  EXPECT_DOUBLE_EQ(hero->motion.y, 0.005);
}

TEST_F(InputTest, MiddleButtonOnlyClearsBeamHeld) {
  playerstate *hero = makeHero();
  gWorld->beamHeld = true;
  mouseButton(1, 0, 10, 10);
  EXPECT_FALSE(gWorld->beamHeld);
  EXPECT_EQ(hero->motion.y, 0.0);
  EXPECT_EQ(gWorld->beamFrames, -1);
}

// An attack whose action records the mouse position it was fired with.
int firedX = -1, firedY = -1, fired = 0;
bool recordAction(int x, int y) {
  firedX = x;
  firedY = y;
  fired += 1;
  return true;
}

TEST_F(InputTest, AbilityKeysFireTheirSlots) {
  playerstate *hero = makeHero();
  hero->energy = 200;
  for (int i = 0; i < 5; ++i) {
    gWorld->attacks.push_back(attack(0, 0, 0));
    gWorld->attacks.back().action = recordAction;
  }
  const int slotAttack[5] = {4, 3, 2, 1, 0};
  for (int s = 0; s < 5; ++s)
    hero->abilities[s] = static_cast<uint8_t>(slotAttack[s]);
  struct Case {
    unsigned char key;
    int attackIndex;
  } cases[] = {{'a', 4}, {'S', 3}, {'d', 2}, {'f', 1}, {'W', 1}, {'g', 0}};
  for (const Case &c : cases) {
    fired = 0;
    gWorld->attacks[c.attackIndex].cooldown = 7;
    gWorld->attacks[c.attackIndex].timer = 0;
    gameKeyboard(c.key, 12, 34);
    EXPECT_EQ(fired, 1) << c.key;
    EXPECT_EQ(gWorld->attacks[c.attackIndex].timer, 7u) << c.key;
    EXPECT_EQ(firedX, 12);
    EXPECT_EQ(firedY, 34);
  }
  fired = 0;
  gameKeyboard('x', 0, 0);
  gameKeyboard('C', 0, 0);
  EXPECT_EQ(fired, 0);
}

TEST_F(InputTest, DebugKeys) {
  playerstate *hero = makeHero();
  hero->energy = 3;
  gameKeyboard('C', 0, 0); // capital C does nothing
  EXPECT_EQ(hero->energy, 3);
  gameKeyboard('c', 0, 0);
  EXPECT_EQ(hero->energy, 200);

  playerstate a(0), b(0);
  a.health = 7;
  b.health = 0;
  enemyList = {&a, &b};
  ConsoleCapture console;
  gameKeyboard('r', 15, 27);
  gameKeyboard('t', 0, 0);
  gameKeyboard('T', 0, 0);
  console.stop();
  enemyList.clear();
  EXPECT_EQ(console.out(), "coordinates: 15, 27\nshowing hps\nhp: 7\nhp: 0\n");
  EXPECT_EQ(console.err(), "");
}

TEST_F(InputTest, QuitEndsWithStatusZero) {
  SKIP_WITHOUT_DEATH_TESTS();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  makeHero();
  EXPECT_EXIT(gameKeyboard('Q', 0, 0), ::testing::ExitedWithCode(0), "");
}

} // namespace
