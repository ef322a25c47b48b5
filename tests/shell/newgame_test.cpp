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
#include "draws.h"
#include "files.h"
#include "gl_context.h"
#include "shell/globals.h"
#include "shell/newgame.h"
#include "shell/startup.h"
#include "world/scenery.h"
#include "world/world.h"
#include "world_cleanup.h"

namespace {

class ScatterTest : public ::testing::Test {
protected:
  void SetUp() override { gWorld = new world(); }
  void TearDown() override { releaseGame(); }
};

TEST_F(ScatterTest, ScatterMakesEachKindWithItsIdsAndDrawOrder) {
  SKIP_UNLESS_KNOWN_DRAWS();
  // Palms take x, y; then each of the 29 passes takes crate x, y; hut x, y;
  // rock angle, x, y; bush angle, x, y: 490 draws in all. Each position is
  // a draw % 100 - 50, each angle a draw % 90.
  // - After srand(1234), glibc's rand() gives 479142414, 465566339 first (the
  //   first palm: 14 - 50, 39 - 50), 1389925024, 33103661 as draws 198 and
  //   199 (the last palm), then 17522681, 1851094842, 530948210, 138755575,
  //   1310356111, 1046849227, 1503363031, 1576576739, 1596108928, 62177347
  //   for the first pass: crate (81, 42) - 50, hut (10, 75) - 50, rock angle
  //   1310356111 % 90 = 31 at (27, 31) - 50, bush angle 29 at (28, 47) - 50.
  // - After srand(1234), the Windows C runtime's rand() gives 4068, 213
  //   first (the first palm: 68 - 50, 13 - 50), 25382, 20646 as draws 198
  //   and 199 (the last palm), then 17149, 21729, 22569, 2149, 23209, 18277,
  //   29003, 4920, 16071, 30603 for the first pass: crate (49, 29) - 50,
  //   hut (69, 49) - 50, rock angle 23209 % 90 = 79 at (77, 3) - 50, bush
  //   angle 4920 % 90 = 60 at (71, 3) - 50.
  // - After srand(1234), musl's rand() gives 828147478, 106957883 first (the
  //   first palm: 78 - 50, 83 - 50), 1773317773, 1287421009 as draws 198 and
  //   199 (the last palm), then 1445047911, 392225027, 365200080, 40963504,
  //   1352150448, 2092060802, 1736620549, 1807786128, 1954014580, 51649626
  //   for the first pass: crate (11, 27) - 50, hut (80, 4) - 50, rock angle
  //   1352150448 % 90 = 78 at (2, 49) - 50, bush angle 1807786128 % 90 = 48
  //   at (80, 26) - 50.
  // Worked out by hand from those numbers; any other draw order or modulus
  // moves them.
  struct placement {
    int kind, index;
    double x, y;
  };
  struct row {
    unsigned seed;
    placement placed[6];
    int rockAngle, bushAngle;
  };
  const row want = rowForDraws(row{1234,
                                   {{4, 0, -36, -11},
                                    {4, 99, -26, 11},
                                    {1, 0, 31, -8},
                                    {3, 0, -40, 25},
                                    {5, 0, -23, -19},
                                    {6, 0, -22, -3}},
                                   31,
                                   29},
                               row{1234,
                                   {{4, 0, 18, -37},
                                    {4, 99, 32, -4},
                                    {1, 0, -1, -21},
                                    {3, 0, 19, -1},
                                    {5, 0, 27, -47},
                                    {6, 0, 21, -47}},
                                   79,
                                   60},
                               row{1234,
                                   {{4, 0, 28, 33},
                                    {4, 99, 23, -41},
                                    {1, 0, -39, -23},
                                    {3, 0, 30, -46},
                                    {5, 0, -48, -1},
                                    {6, 0, 30, -24}},
                                   78,
                                   48});
  std::vector<int> draws = replay(want.seed, 491);
  scatterScenery();
  EXPECT_TRUE(nextDrawIs(draws[490]));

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

  for (const placement &p : want.placed) {
    objectstate *obj = byKind[p.kind][p.index];
    EXPECT_EQ(obj->position.x, p.x) << "id " << obj->id;
    EXPECT_EQ(obj->position.y, p.y) << "id " << obj->id;
  }
  EXPECT_EQ(static_cast<rock2 *>(byKind[5][0])->angle, want.rockAngle);
  EXPECT_EQ(static_cast<veg *>(byKind[6][0])->angle, want.bushAngle);
  for (objectstate *o : byKind[5])
    EXPECT_LT(static_cast<rock2 *>(o)->angle, 90);
}

TEST_F(ScatterTest, EnemiesAlternateRangedFirst) {
  SKIP_UNLESS_KNOWN_DRAWS();
  // Each enemy takes five draws: its aim offset (a draw % 5, over 4, - 0.5),
  // then heading, speed, x, y (each a draw % 100 - 50). Worked out by hand:
  // - After srand(99), glibc's 988039572, 1878189524, 2021321749,
  //   1433394613, 955675569 make the first enemy (offset 2 / 4 - 0.5,
  //   heading 24 - 50, speed 49 - 50, at (13 - 50, 69 - 50)); 1796974800,
  //   458291713, 1457862107, 460728574, 1825022617 the second.
  // - After srand(99), the Windows C runtime's 361, 23235, 20319, 25409,
  //   14190 make the first (offset 1 / 4 - 0.5, heading 35 - 50, speed
  //   19 - 50, at (9 - 50, 90 - 50)); 7327, 21586, 4629, 6697, 11777 the
  //   second (offset 2 / 4 - 0.5, heading 86 - 50, speed 29 - 50, at
  //   (97 - 50, 77 - 50)); 25079, 29339, 8007, 8553, 22205, draws 245 to 249,
  //   the last (offset 4 / 4 - 0.5, heading 39 - 50, speed 7 - 50, at
  //   (53 - 50, 5 - 50)).
  // - After srand(99), musl's 1739570347, 645214488, 2083583532, 2141405362,
  //   291937119 make the first (offset 2 / 4 - 0.5, heading 88 - 50, speed
  //   32 - 50, at (62 - 50, 19 - 50)); 590721333, 1421026684, 276597750,
  //   628184730, 757161517 the second (offset 3 / 4 - 0.5, heading 84 - 50,
  //   speed 50 - 50, at (30 - 50, 17 - 50)); 1155877954, 2126274984,
  //   1757350864, 176782966, 917031534, draws 245 to 249, the last (offset
  //   4 / 4 - 0.5, heading 84 - 50, speed 64 - 50, at (66 - 50, 34 - 50)).
  struct spawn {
    int index;
    double aimOffset, heading, speed, x, y;
  };
  const spawn glibcSpawned[] = {{0, 0.0, -26, -1, -37, 19},
                                {1, -0.5, -37, -43, 24, -33},
                                {49, 0.5, 26, -38, 25, 9}};
  const spawn windowsSpawned[] = {{0, -0.25, -15, -31, -41, 40},
                                  {1, 0.0, 36, -21, 47, 27},
                                  {49, 0.5, -11, -43, 3, -45}};
  const spawn muslSpawned[] = {{0, 0.0, 38, -18, 12, -31},
                               {1, 0.25, 34, 0, -20, -33},
                               {49, 0.5, 34, 14, 16, -16}};
  const auto &spawned = rowForDraws(glibcSpawned, windowsSpawned, muslSpawned);
  std::vector<int> draws = replay(99, 251);
  spawnEnemies();
  EXPECT_TRUE(nextDrawIs(draws[250]));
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
  }
  for (const spawn &s : spawned) {
    playerstate *e = enemyList[s.index];
    double aim = s.index % 2 == 0 ? static_cast<rangedAI *>(e)->aimOffset
                                  : static_cast<meleeAI *>(e)->aimOffset;
    EXPECT_EQ(aim, s.aimOffset) << s.index;
    EXPECT_EQ(e->motion.x, s.heading) << s.index;
    EXPECT_EQ(e->motion.y, s.speed) << s.index;
    EXPECT_EQ(e->position.x, s.x) << s.index;
    EXPECT_EQ(e->position.y, s.y) << s.index;
  }
}

// The whole set-up, with the game's generated data and a real GL context.
// newGame registers the game's timers and input callbacks on the test's
// window; nothing in this suite runs GLUT's event loop, so they never fire.
class NewGameTest : public GlTest {
protected:
  void TearDown() override {
    if (IsSkipped())
      return;
    releaseGame();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHT0);
    glDisable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
  }
};

TEST_F(NewGameTest, StartsARunningGameFromTheData) {
  if (!std::filesystem::exists(std::string(ATOLL_DATA_DIR) + "/model"))
    GTEST_SKIP() << "no generated data in " << ATOLL_DATA_DIR;
  ChangeDir inData(ATOLL_DATA_DIR);
  gWorld = new world();
  gWorld->width = 800;
  gWorld->height = 600;
  loadStartupTextures();
  loadStartupModels();
  const std::vector<int> savedChoice(chosenAttacks, chosenAttacks + 5);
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
  std::copy(savedChoice.begin(), savedChoice.end(), chosenAttacks);
}

} // namespace
