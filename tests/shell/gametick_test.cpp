// The 30 ms game step and the energy step, against a real world.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "combat/enemyai.h"
#include "combat/playerstate.h"
#include "effects/beam.h"
#include "effects/impacts.h"
#include "effects/projectiles.h"
#include "gl_context.h"
#include "shell/gametick.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "world/scenery.h"
#include "world/world.h"
#include "world_cleanup.h"

namespace {

class GameTickTest : public ::testing::Test {
protected:
  void SetUp() override {
    gameTime = 0;
    gWorld = new world();
    gWorld->width = 800;
    gWorld->height = 600;
    gWorld->start(0);
    hero = new playerstate(0);
    hero->health = 100;
    hero->energy = 200;
    gWorld->hero = hero;
    gWorld->gridUpdate(hero, 1);
  }
  void TearDown() override { releaseGame(); }

  // A scenery object of the given kind at a ground position, registered.
  objectstate *addScenery(objectstate *obj, vec2 p, uint16_t id) {
    obj->position = p;
    obj->bounds = shape(p.x - 0.5, -p.y - 0.5, p.x + 0.5, -p.y + 0.5, 0);
    obj->health = 100;
    obj->id = id;
    gWorld->addScenery(obj);
    return obj;
  }

  playerstate *hero = nullptr;
};

TEST_F(GameTickTest, EnergyRegeneratesByFiveUpToTwoHundred) {
  struct Case {
    int before, after;
  } cases[] = {{196, 200}, {195, 200}, {190, 195}, {0, 5}, {200, 200}};
  for (const Case &c : cases) {
    hero->energy = static_cast<uint8_t>(c.before);
    energyStep();
    EXPECT_EQ(hero->energy, c.after) << "from " << c.before;
  }
}

TEST_F(GameTickTest, EnergyRegeneratesWhileTheHeroIsDead) {
  hero->health = 0;
  hero->energy = 10;
  energyStep();
  EXPECT_EQ(hero->energy, 15);
}

TEST_F(GameTickTest, GameTimeAdvancesThirtyPerStep) {
  gameStep();
  gameStep();
  EXPECT_EQ(gameTime, 60u);
  EXPECT_EQ(gWorld->lastUpdate, 30); // the world saw the time before the step
}

TEST_F(GameTickTest, AdjacentDeadEnemiesAreRemovedInOneStep) {
  const int healths[4] = {10, 0, 0, 10};
  for (int h : healths) {
    meleeAI *e = new meleeAI();
    initCharacter(e, h, 200, 0, vec2(30, 30), vec2(0, 0));
    enemyList.push_back(e);
  }
  playerstate *first = enemyList[0], *last = enemyList[3];
  gameStep();
  ASSERT_EQ(enemyList.size(), 2u);
  EXPECT_EQ(enemyList[0], first);
  EXPECT_EQ(enemyList[1], last);
  EXPECT_EQ(hero->kills, 2);
  // The living ones were stepped up to the game time of the step.
  EXPECT_EQ(first->simTime, 0u);
  gameStep();
  EXPECT_EQ(first->simTime, 30u);
}

// A marker object that takes part in no collision, listed twice in a row in a
// cell, shows whether that cell has been tidied.
struct Marker : colliobj {
  Marker() { id = 2001; }
  int kind() override { return 0; }
};

TEST_F(GameTickTest, EachStepTidiesOneColumnAndAHundredStepsTidyAll) {
  Marker marker;
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j) {
      gWorld->grid[i][j]->objects.push_back(&marker);
      gWorld->grid[i][j]->objects.push_back(&marker);
    }
  auto count = [&](int i, int j) {
    int n = 0;
    for (colliobj *o : gWorld->grid[i][j]->objects)
      n += (o == &marker);
    return n;
  };
  gameStep(); // gameTime 30: column 1
  for (int j = 0; j < 100; ++j) {
    EXPECT_EQ(count(1, j), 1);
    EXPECT_EQ(count(0, j), 2);
    EXPECT_EQ(count(2, j), 2);
  }
  for (int s = 1; s < 100; ++s)
    gameStep();
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j)
      ASSERT_EQ(count(i, j), 1) << i << "," << j;
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j)
      gWorld->grid[i][j]->objects.clear();
}

TEST_F(GameTickTest, ShotHitsMakeParticlesByKind) {
  struct Case {
    objectstate *obj;
    size_t particles;
  } cases[] = {
      {new goCrate(0), 10},           {new Hut(0, nullptr), 10},
      {new palmTree(0, nullptr), 10}, {new rock2(0, 0, nullptr), 0},
      {new veg(0, 0, nullptr), 0},
  };
  uint16_t id = 200;
  for (const Case &c : cases) {
    for (particle *p : gWorld->particles)
      delete p;
    gWorld->particles.clear();
    // A fresh target 2 units east of the shot, shot at from the west. Off
    // the cell edges: a shot running exactly along one touches no cell.
    addScenery(c.obj, vec2(22.25, 20.3), id++);
    rapidfire *shot = new rapidfire(20.25, -20.3, 0.6, 0.0, 0);
    gWorld->shots.push_back(shot);
    for (int n = 0; n < 10 && !shot->spent; ++n)
      gameStep();
    ASSERT_TRUE(shot->spent) << "kind " << c.obj->kind();
    EXPECT_EQ(gWorld->particles.size(), c.particles)
        << "kind " << c.obj->kind();
    c.obj->health = 0; // removed by the next world update
    gameStep();
  }
}

TEST_F(GameTickTest, ShotHittingACharacterBleeds) {
  meleeAI *e = new meleeAI();
  initCharacter(e, 10, 200, 0, vec2(-20.25, -20.3), vec2(0, 0));
  enemyList.push_back(e);
  gameStep(); // registers the enemy where it stands
  rapidfire *shot = new rapidfire(-22.25, 20.3, 0.6, 0.0, 0);
  gWorld->shots.push_back(shot);
  for (int n = 0; n < 10 && !shot->spent; ++n)
    gameStep();
  ASSERT_TRUE(shot->spent);
  int bloodDrops = 0;
  for (particle *p : gWorld->particles)
    bloodDrops += dynamic_cast<blood *>(p) != nullptr;
  EXPECT_EQ(bloodDrops, 10);
}

TEST_F(GameTickTest, SpentShotIsNeverTestedAgainAndIsRemovedAfterItsBurst) {
  objectstate *crate = addScenery(new goCrate(0), vec2(22.25, 20.3), 200);
  rapidfire *shot = new rapidfire(20.25, -20.3, 0.6, 0.0, 0);
  gWorld->shots.push_back(shot);
  for (int n = 0; n < 10 && !shot->spent; ++n)
    gameStep();
  ASSERT_TRUE(shot->spent);
  int health = crate->health;
  int steps = 0;
  while (!gWorld->shots.empty() && steps < 20) {
    gameStep();
    ++steps;
  }
  EXPECT_TRUE(gWorld->shots.empty());
  EXPECT_EQ(crate->health, health); // sitting inside the crate, hits no more
}

TEST_F(GameTickTest, SmiteStrikesEachStepUntilItBurnsOutThenIsRemoved) {
  objectstate *hut = addScenery(new Hut(0, nullptr), vec2(30.25, 30.3), 300);
  hut->health = 255; // outlives five strikes
  smite_s *smite = new smite_s(30.25, -30.3, 0);
  gWorld->smite = smite;

  // Not in progress: left alone.
  gameStep();
  EXPECT_FLOAT_EQ(smite->life, 2.0f);
  EXPECT_EQ(hut->health, 255);

  gWorld->smiteActive = true;
  gameStep();
  EXPECT_FLOAT_EQ(smite->life, 1.5f);
  EXPECT_LT(hut->health, 255) << "struck anywhere on the grid";
  // life 2.0 burns by 0.5 a step and ends below 0: the fifth update.
  for (int n = 2; n <= 4; ++n)
    gameStep();
  EXPECT_TRUE(gWorld->smiteActive);
  EXPECT_EQ(gWorld->smite, smite);
  gameStep();
  EXPECT_FALSE(gWorld->smiteActive);
  EXPECT_EQ(gWorld->smite, nullptr);
}

TEST_F(GameTickTest, BeamActsForSixTicksAfterAPress) {
  gWorld->beam = nullptr; // counting works without an effect attached
  gWorld->beamFrames = 5;
  for (int n = 0; n < 6; ++n)
    gameStep();
  EXPECT_EQ(gWorld->beamFrames, -1);
  gameStep();
  EXPECT_EQ(gWorld->beamFrames, -1);
}

// The beam as a player holds it: the left button pressed over the top of the
// window (aiming straight ahead), dragged, and the game's own step doing the
// rest. The enemy standing in the beam loses one health a step until it dies
// and is counted; the one behind the hero and the hero itself keep theirs.
TEST_F(GameTickTest, HeldBeamHurtsTheEnemyAheadThroughTheStepAndNeverTheHero) {
  if (windowAvailable()) // the mouse handlers ask it for a redisplay
    ensureGlContext();
  const float savedAim = aimAngle;
  gWorld->beam = new beam(hero);
  // Facing the hero from in front and from behind, each touching its body,
  // so neither moves.
  meleeAI *ahead = new meleeAI(), *behind = new meleeAI();
  initCharacter(ahead, 10, 200, 0, vec2(0, 1.2), vec2(M_PI, 0));
  initCharacter(behind, 10, 200, 0, vec2(0, -1.2), vec2(0, 0));
  enemyList = {ahead, behind};

  mouseButton(0, 0, 400, 100); // left button down
  std::vector<int> healths;
  for (int n = 0; n < 10; ++n) {
    mouseDrag(400, 100); // the pointer moves while the button is held
    gameStep();
    healths.push_back(ahead->health);
  }
  EXPECT_EQ(healths, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(behind->health, 10);
  EXPECT_EQ(hero->health, 100);
  gameStep(); // the dead enemy is removed and counted
  EXPECT_EQ(enemyList, std::vector<playerstate *>{behind});
  EXPECT_EQ(hero->kills, 1);

  // Released, the beam goes on for the frames already counted, then stops.
  mouseButton(0, 1, 400, 100);
  for (int n = 0; n < 8; ++n)
    gameStep();
  EXPECT_EQ(gWorld->beamFrames, -1);
  EXPECT_EQ(behind->health, 10);
  EXPECT_EQ(hero->health, 100);
  aimAngle = savedAim;
}

} // namespace
