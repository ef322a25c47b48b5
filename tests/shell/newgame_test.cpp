// Setting up a new game: scenery scatter, enemies, and the whole newGame
// against the generated game data.
#include <GL/glew.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <typeinfo>

#include "assets/animmodel.h"
#include "combat/enemyai.h"
#include "combat/playerstate.h"
#include "console.h"
#include "files.h"
#include "gl_context.h"
#include "shell/globals.h"
#include "shell/newgame.h"
#include "shell/startup.h"
#include "world/scenery.h"
#include "world/world.h"

namespace {

void resetCounters() {
  palmIdCounter = crateIdCounter = hutIdCounter = rockIdCounter = vegIdCounter =
      enemyIdCounter = 0;
}

class ScatterTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetCounters();
    gameTime = 0;
    gWorld = new world();
  }
  void TearDown() override {
    for (playerstate *e : enemyList)
      delete e;
    enemyList.clear();
    delete gWorld;
    gWorld = nullptr;
  }
};

TEST_F(ScatterTest, ScatterMakesEachKindWithItsIdsAndDrawOrder) {
  // Replay the draws: palms take x, y; then each of the 29 passes takes
  // crate x, y; hut x, y; rock angle, x, y; bush angle, x, y.
  srand(1234);
  std::vector<int> draws;
  for (int i = 0; i < 200 + 29 * 10; ++i)
    draws.push_back(rand());
  srand(1234);
  scatterScenery();

  ASSERT_EQ(gWorld->scenery.size(), 216u);
  std::map<int, std::vector<objectstate *>> byKind;
  for (objectstate *o : gWorld->scenery)
    byKind[o->kind()].push_back(o);
  const struct {
    int kind;
    size_t count;
    int firstId;
    double half;
    int health;
  } kinds[] = {{4, 100, 400, 0.2, 10},
               {1, 29, 200, 0.5, 10},
               {3, 29, 300, 1.0, 100},
               {5, 29, 500, 0.2, 10},
               {6, 29, 600, 0.2, 10}};
  for (const auto &k : kinds) {
    ASSERT_EQ(byKind[k.kind].size(), k.count) << "kind " << k.kind;
    for (size_t n = 0; n < k.count; ++n) {
      objectstate *o = byKind[k.kind][n];
      EXPECT_EQ(o->id, k.firstId + static_cast<int>(n));
      EXPECT_EQ(o->health, k.health);
      EXPECT_EQ(o->bounds.type, 0);
      EXPECT_DOUBLE_EQ(o->bounds.a, o->position.x - k.half);
      EXPECT_DOUBLE_EQ(o->bounds.b, -o->position.y - k.half);
      EXPECT_DOUBLE_EQ(o->bounds.c, o->position.x + k.half);
      EXPECT_DOUBLE_EQ(o->bounds.d, -o->position.y + k.half);
      EXPECT_GE(o->position.x, -50);
      EXPECT_LE(o->position.x, 49);
      EXPECT_EQ(o->position.x, static_cast<int>(o->position.x));
    }
  }
  EXPECT_EQ(palmIdCounter, 100);
  EXPECT_EQ(crateIdCounter, 29);

  size_t d = 0;
  auto next = [&]() { return draws[d++]; };
  for (objectstate *palm : byKind[4]) {
    EXPECT_EQ(palm->position.x, next() % 100 - 50);
    EXPECT_EQ(palm->position.y, next() % 100 - 50);
  }
  for (int pass = 0; pass < 29; ++pass) {
    objectstate *crate = byKind[1][pass], *hut = byKind[3][pass];
    rock2 *rock = static_cast<rock2 *>(byKind[5][pass]);
    veg *bush = static_cast<veg *>(byKind[6][pass]);
    EXPECT_EQ(crate->position.x, next() % 100 - 50);
    EXPECT_EQ(crate->position.y, next() % 100 - 50);
    EXPECT_EQ(hut->position.x, next() % 100 - 50);
    EXPECT_EQ(hut->position.y, next() % 100 - 50);
    EXPECT_EQ(rock->angle, next() % 90);
    EXPECT_EQ(rock->position.x, next() % 100 - 50);
    EXPECT_EQ(rock->position.y, next() % 100 - 50);
    EXPECT_EQ(bush->angle, next() % 90);
    EXPECT_EQ(bush->position.x, next() % 100 - 50);
    EXPECT_EQ(bush->position.y, next() % 100 - 50);
  }
}

TEST_F(ScatterTest, EnemiesAlternateRangedFirst) {
  srand(99);
  std::vector<int> draws;
  for (int i = 0; i < 250; ++i)
    draws.push_back(rand());
  srand(99);
  spawnEnemies();
  ASSERT_EQ(enemyList.size(), 50u);
  for (int i = 0; i < 50; ++i) {
    playerstate *e = enemyList[i];
    if (i % 2 == 0)
      EXPECT_NE(dynamic_cast<rangedAI *>(e), nullptr) << i;
    else
      EXPECT_NE(dynamic_cast<meleeAI *>(e), nullptr) << i;
    EXPECT_EQ(e->id, 1000 + i);
    EXPECT_EQ(e->health, 10);
    EXPECT_EQ(e->energy, 200);
    // Each enemy takes five draws: its aim offset, then heading, speed, x, y.
    EXPECT_EQ(e->position.x, draws[5 * i + 3] % 100 - 50);
    EXPECT_EQ(e->position.y, draws[5 * i + 4] % 100 - 50);
  }
}

// The whole set-up, with the game's generated data and a real GL context.
class NewGameTest : public GlTest {};

TEST_F(NewGameTest, StartsARunningGameFromTheData) {
  if (!std::filesystem::exists(std::string(ATOLL_DATA_DIR) + "/model"))
    GTEST_SKIP() << "no generated data in " << ATOLL_DATA_DIR;
  ChangeDir inData(ATOLL_DATA_DIR);
  resetCounters();
  gameTime = 0;
  gWorld = new world();
  gWorld->width = 800;
  gWorld->height = 600;
  loadStartupTextures();
  loadStartupModels();
  for (int &a : chosenAttacks)
    a = 2; // the same attack in every slot is allowed

  ConsoleCapture console;
  newGame();
  console.stop();

  const std::string &err = console.err();
  size_t l = err.find("INFO: init lighting.. \n");
  size_t a = err.find("INFO: init ai.. \n");
  size_t m = err.find("INFO: init model.. \n");
  ASSERT_NE(l, std::string::npos) << err;
  EXPECT_LT(l, a);
  EXPECT_LT(a, m);
  EXPECT_NE(console.out().find("ability 0: 2\nability 1: 2\nability 2: 2\n"
                               "ability 3: 2\nability 4: 2\n"),
            std::string::npos);

  EXPECT_EQ(gWorld->running, 1);
  playerstate *hero = gWorld->hero;
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->health, 100);
  EXPECT_EQ(hero->energy, 200);
  EXPECT_EQ(hero->position.x, 0.0);
  EXPECT_EQ(hero->position.y, 0.0);
  for (int s = 0; s < 5; ++s)
    EXPECT_EQ(hero->abilities[s], 2);
  EXPECT_EQ(gWorld->scenery.size(), 216u);
  EXPECT_EQ(enemyList.size(), 50u);
  EXPECT_NE(gWorld->beam, nullptr);
  EXPECT_FALSE(gWorld->smiteActive);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  ASSERT_NE(heroModel, nullptr);
  ASSERT_NE(enemyModel, nullptr);
  EXPECT_EQ(heroModel->numAnims, 2);
  EXPECT_EQ(enemyModel->numAnims, 2);
  EXPECT_EQ(hero->walkAnim.animIndex, 1);
  EXPECT_GT(hero->idleAnim.frameTime, 0.0);
  EXPECT_GT(enemyList[0]->walkAnim.frameTime, 0.0);
  glDisable(GL_DEPTH_TEST);
}

} // namespace
