// The collision grid: cell indices, registration, effect contacts, blocking
// and the tidy.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "combat/playerstate.h"
#include "world/grid.h"
#include "world_fixtures.h"

using cells = std::vector<std::pair<int, int>>;

TEST(GridIndex, TruncatesTowardZeroAndClamps) {
  const double inf = std::numeric_limits<double>::infinity();
  struct {
    double v;
    int index;
  } cases[] = {
      {0.0, 49},         {-0.5, 49},  {0.5, 49},   {0.999, 49}, {1.0, 50},
      {-1.0, 48},        {-1.5, 48},  {49.5, 98},  {50.0, 99},  {60.0, 99},
      {-48.5, 1},        {-49.5, 0},  {-50.5, 0},  {-60.0, 0},  {inf, 99},
      {-inf, 0},         {1e300, 99}, {-1e300, 0}, {3e9, 99},   {-3e9, 0},
      {std::nan(""), 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(gridIndex(c.v), c.index) << c.v;
}

TEST(ApplyDamage, StopsAtZero) {
  struct {
    int health, damage, left;
  } cases[] = {{10, 3, 7},    {3, 3, 0},     {2, 3, 0},   {0, 0, 0},
               {255, 0, 255}, {255, 255, 0}, {5, 1000, 0}};
  for (const auto &c : cases) {
    probeObject obj;
    obj.health = static_cast<uint8_t>(c.health);
    applyDamage(&obj, c.damage);
    EXPECT_EQ(obj.health, c.left) << c.health << " - " << c.damage;
  }
}

using Grid = WorldTest;

TEST_F(Grid, CellsCoverTheGroundSquare) {
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j) {
      const gridcell *cell = w().grid[i][j];
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->bounds.type, 0);
      EXPECT_EQ(cell->bounds.a, i - 50.0);
      EXPECT_EQ(cell->bounds.b, j - 50.0);
      EXPECT_EQ(cell->bounds.c, i - 49.0);
      EXPECT_EQ(cell->bounds.d, j - 49.0);
      EXPECT_TRUE(cell->objects.empty());
    }
  EXPECT_EQ(world::cellCoord(0), -50.0);
  EXPECT_EQ(world::cellCoord(100), 50.0);
}

TEST_F(Grid, ACircleIsListedOnlyInTheBlockCellsItOverlaps) {
  // Plane centre (0.5, -0.5): column 49, row 49 - trunc(0.5) = 49, so the
  // block is columns 48..50 by rows 48..50; column 48 lies beyond the circle.
  probeObject obj;
  setUp(obj, vec2(0.5, 0.5), groundCircle(vec2(0.5, 0.5), 1.0), 1000, 10);
  w().gridUpdate(&obj, 1);
  EXPECT_EQ(cellsListing(w(), &obj), block(49, 50, 48, 50));
}

TEST_F(Grid, ARectangleIsListedInEveryCellOfItsBlock) {
  // Rectangles always meet rectangles, so the footprint's size and place do
  // not matter: only the block around the position does.
  struct {
    vec2 ground;
    cells expected;
  } cases[] = {
      {vec2(0.5, 0.5), block(48, 50, 48, 50)},
      {vec2(-0.5, -0.5), block(48, 50, 48, 50)},
      {vec2(10.5, -20.5), block(58, 60, 68, 70)},
      {vec2(60, 0), block(98, 99, 48, 50)},
      {vec2(-60, 70), block(0, 1, 0, 1)},
      {vec2(-49.5, -49.5), block(0, 1, 97, 99)},
      {vec2(std::nan(""), std::nan("")), block(0, 1, 0, 1)},
  };
  for (const auto &c : cases) {
    probeObject obj;
    setUp(obj, c.ground, shape(100, 100, 101, 101, 0), 301, 10);
    w().gridUpdate(&obj, 1);
    EXPECT_EQ(cellsListing(w(), &obj), c.expected)
        << c.ground.x << ", " << c.ground.y;
    w().gridUpdate(&obj, 2);
    EXPECT_TRUE(cellsListing(w(), &obj).empty());
  }
}

TEST_F(Grid, ReregisteringAppendsAndMovingAwayRemovesEveryCopy) {
  // A small circle inside cell (50, 49) only; then moved into (49, 49), which
  // is in the same block, so the old cell is taken care of.
  probeObject obj;
  setUp(obj, vec2(0.5, 0.5), groundCircle(vec2(0.5, 0.5), 0.3), 1000, 10);
  w().gridUpdate(&obj, 1);
  w().gridUpdate(&obj, 1);
  EXPECT_EQ(cellsListing(w(), &obj), (cells{{50, 49}, {50, 49}}));

  setUp(obj, vec2(-0.5, 0.5), groundCircle(vec2(-0.5, 0.5), 0.3), 1000, 10);
  w().gridUpdate(&obj, 1);
  EXPECT_EQ(cellsListing(w(), &obj), (cells{{49, 49}}));
}

TEST_F(Grid, UnregisteringClearsCellsLeftBehind) {
  probeObject obj;
  const vec2 path[] = {vec2(0.5, 0.5),   vec2(3.5, 0.5),     vec2(3.5, 6.5),
                       vec2(-20.5, 6.5), vec2(-20.5, -30.5), vec2(45, 49.9)};
  for (const vec2 &p : path) {
    setUp(obj, p, groundCircle(p, 1.0), 1000, 10);
    w().gridUpdate(&obj, 1);
  }
  // Registration only looks at the current block: the start is still listed.
  ASSERT_FALSE(w().grid[50][49]->objects.empty());
  ASSERT_EQ(w().grid[50][49]->objects.front(), &obj);

  w().gridUpdate(&obj, 2);
  EXPECT_TRUE(cellsListing(w(), &obj).empty());

  // The object can come back afterwards.
  w().gridUpdate(&obj, 1);
  EXPECT_FALSE(cellsListing(w(), &obj).empty());
  w().gridUpdate(&obj, 2);
  EXPECT_TRUE(cellsListing(w(), &obj).empty());
}

TEST_F(Grid, UnregisteringLeavesOtherObjectsAndDropsNulls) {
  probeObject a, b;
  setUp(a, vec2(0, 0), groundSquare(vec2(0, 0), 0.5), 301, 10);
  setUp(b, vec2(0, 0), groundSquare(vec2(0, 0), 0.5), 302, 10);
  w().gridUpdate(&a, 1);
  w().gridUpdate(&b, 1);
  w().grid[49][49]->objects.push_back(nullptr);
  w().gridUpdate(&a, 2);
  EXPECT_TRUE(cellsListing(w(), &a).empty());
  EXPECT_EQ(cellsListing(w(), &b), block(48, 50, 48, 50));
  EXPECT_EQ(w().grid[49][49]->objects, std::vector<colliobj *>{&b});
}

TEST_F(Grid, TidyKeepsTheFirstOfEveryEntryInOrder) {
  probeObject a, b, c;
  struct {
    std::vector<colliobj *> before, after;
  } cases[] = {
      {{}, {}},
      {{nullptr}, {}},
      {{&a, &a, &a}, {&a}},
      {{&a, &a, &b, nullptr, &b, &c}, {&a, &b, &c}},
      {{&a, &b, &a, &b, &a, &b}, {&a, &b}},
      {{nullptr, &c, &a, &c, nullptr, &b, &a}, {&c, &a, &b}},
  };
  for (const auto &k : cases) {
    w().grid[7][93]->objects = k.before;
    w().tidyCell(7, 93);
    EXPECT_EQ(w().grid[7][93]->objects, k.after);
  }
}

TEST_F(Grid, TwoCharactersReregisteringInOneCellStayBounded) {
  // Both stand in cell (50, 49) and re-register every tick in turn, as
  // characters do; the column tidy must bring the list back to the two, so
  // it never holds more than one tidy period's registrations.
  probeObject a, b;
  setUp(a, vec2(0.3, 0.5), groundCircle(vec2(0.3, 0.5), 0.1), 1001, 10);
  setUp(b, vec2(0.7, 0.5), groundCircle(vec2(0.7, 0.5), 0.1), 1002, 10);
  for (int tick = 1; tick <= 1000; ++tick) {
    w().gridUpdate(&a, 1);
    w().gridUpdate(&b, 1);
    if (tick % 100 == 50)
      for (int j = 0; j < 100; ++j)
        w().tidyCell(50, j);
    ASSERT_LE(w().grid[50][49]->objects.size(), 200u);
  }
  ASSERT_GT(w().grid[50][49]->objects.size(), 50u);

  // An area effect over that cell hurts each of them once, not once per
  // entry left since the last tidy.
  probeEffect blast(shape(vec2(0.5, -0.5), 0.3, 1), kNoOwner, 3, 1);
  w().hitArea(&blast, 0, 100, 0, 100);
  EXPECT_EQ(a.health, 9);
  EXPECT_EQ(b.health, 9);
  EXPECT_EQ(w().grid[50][49]->objects, (std::vector<colliobj *>{&a, &b}));
}

TEST_F(Grid, HitTestDamagesOnlyTheFirstObjectTouched) {
  probeObject rock(5), crate(1);
  setUp(rock, vec2(2, 3), groundSquare(vec2(2, 3), 0.5), 501, 10);
  setUp(crate, vec2(2, 3), groundSquare(vec2(2, 3), 0.5), 201, 10);
  w().gridUpdate(&rock, 1);
  w().gridUpdate(&crate, 1);

  probeEffect shot(groundCircle(vec2(2, 3), 0.1), 0, 1, 3);
  shot.position = vec3(2, 0.1, -3);
  EXPECT_EQ(w().hitTest(&shot), 5);
  EXPECT_EQ(rock.health, 7);
  EXPECT_EQ(crate.health, 10);

  // Nothing collides with its caster: the crate is found instead.
  shot.owner = 501;
  EXPECT_EQ(w().hitTest(&shot), 1);
  EXPECT_EQ(rock.health, 7);
  EXPECT_EQ(crate.health, 7);

  // A footprint that misses both hits nothing.
  shot.hitShape = groundCircle(vec2(3, 3), 0.1);
  EXPECT_EQ(w().hitTest(&shot), 0);
  shot.hitShape = disabledCircle();
  EXPECT_EQ(w().hitTest(&shot), 0);
  EXPECT_EQ(crate.health, 7);
}

TEST_F(Grid, HitTestAsksItsFourCellsInOrder) {
  // From GL (0.5, 0.1, 0.5): cells (49, 49), (49, 50), (50, 49), (50, 50),
  // all met by a circle around their shared corner. Each object is listed in
  // one cell only, so the first answer shows which cell was asked first.
  probeObject first(6), second(5), last(1);
  for (probeObject *o : {&first, &second, &last})
    setUp(*o, vec2(0, 0), groundCircle(vec2(0, 0), 0.1), 600, 10);
  w().grid[50][50]->objects = {&last};
  w().grid[50][49]->objects = {&second};
  w().grid[49][50]->objects = {&first};

  probeEffect shot(groundCircle(vec2(0, 0), 0.8), kNoOwner, 1, 1);
  shot.position = vec3(0.5, 0.1, 0.5);
  EXPECT_EQ(w().hitTest(&shot), 6);
  w().grid[49][50]->objects.clear();
  EXPECT_EQ(w().hitTest(&shot), 5);
  w().grid[50][49]->objects.clear();
  EXPECT_EQ(w().hitTest(&shot), 1);
  EXPECT_EQ(first.health, 9);
  EXPECT_EQ(second.health, 9);
  EXPECT_EQ(last.health, 9);
}

TEST_F(Grid, ObjectsAbove2000AreNeverFound) {
  probeObject ghost(1);
  setUp(ghost, vec2(0.5, 0.5), groundSquare(vec2(0.5, 0.5), 0.5), 2001, 10);
  w().gridUpdate(&ghost, 1);

  probeEffect shot(groundCircle(vec2(0.5, 0.5), 0.2), kNoOwner, 1, 3);
  shot.position = vec3(0.5, 0.1, -0.5);
  EXPECT_EQ(w().hitTest(&shot), 0);
  w().hitArea(&shot, 0, 100, 0, 100);
  EXPECT_EQ(ghost.health, 10);

  playerstate walker(0);
  walker.id = 1000;
  walker.reach = groundCircle(vec2(0.5, 0.5), 0.1);
  EXPECT_FALSE(w().blocked(&walker));

  // An ordinary object blocks a character whose own id is above 2000.
  probeObject rock(5);
  setUp(rock, vec2(0.5, 0.5), groundSquare(vec2(0.5, 0.5), 0.5), 502, 10);
  w().gridUpdate(&rock, 1);
  walker.id = 2001;
  EXPECT_TRUE(w().blocked(&walker));
}

TEST_F(Grid, HitTestAtTheFarCornerStaysInTheGrid) {
  probeObject hut(3);
  setUp(hut, vec2(49.5, -49.5), groundSquare(vec2(49.5, -49.5), 0.5), 301, 10);
  w().gridUpdate(&hut, 1);
  EXPECT_EQ(cellsListing(w(), &hut), block(97, 99, 97, 99));

  probeEffect shot(groundCircle(vec2(49.5, -49.5), 0.2), 0, 1, 1);
  shot.position = vec3(60, 0.1, 60); // column 99, row 99: one cell
  EXPECT_EQ(w().hitTest(&shot), 3);
  EXPECT_EQ(hut.health, 9);
}

TEST_F(Grid, LineOfAttackIgnoresTheHeroAndReportsTheRest) {
  // A line from an enemy at ground (0, 0) toward the hero at (0, 2.5); the
  // cells asked are those around plane (0, -2.5), which the line crosses.
  probeObject hero(2);
  setUp(hero, vec2(0, 2.5), groundCircle(vec2(0, 2.5), 1.0), 0, 100);
  w().gridUpdate(&hero, 1);

  probeEffect line(shape(vec2(0, 0), vec2(0, 2.5), 3), 1007, 5, 0);
  line.active = false;
  line.position = vec3(0, 0, -2.5);
  EXPECT_EQ(w().hitTest(&line), 0);
  EXPECT_FALSE(line.active);

  probeObject palm(4);
  setUp(palm, vec2(0, 2.5), groundSquare(vec2(0, 2.5), 0.5), 401, 10);
  w().gridUpdate(&palm, 1);
  EXPECT_EQ(w().hitTest(&line), 0);
  EXPECT_TRUE(line.active);
  EXPECT_EQ(palm.health, 10);
  EXPECT_EQ(hero.health, 100);
}

TEST_F(Grid, SegmentsReachTheCellsTheyCross) {
  // A segment is far shorter than the blocks the search starts from, and it
  // has no corner of them within its length; it must still be followed down
  // to the cells it crosses.
  probeObject enemy(2);
  setUp(enemy, vec2(0.5, 1.2), groundCircle(vec2(0.5, 1.2), 0.5), 1003, 10);
  w().gridUpdate(&enemy, 1);
  // A beam from the hero's reach point (ground (0.5, 0.6)) along +y; of the
  // two cells it crosses, only (50, 48) lists the enemy.
  probeEffect beam(shape(vec3(0.5, 0.25, -0.6), vec3(0.5, 0.25, -5.6), 2), 0, 2,
                   1);
  w().hitArea(&beam, 0, 100, 0, 100);
  EXPECT_EQ(enemy.health, 9);

  // A line of attack from an enemy at ground (5.3, 0.2) to the hero at
  // (5.3, 5.2), over the window of cells around the enemy, as enemies ask.
  probeObject hero(2);
  setUp(hero, vec2(5.3, 5.2), groundCircle(vec2(5.3, 5.2), 1.0), 0, 100);
  w().gridUpdate(&hero, 1);
  probeEffect line(shape(vec2(5.3, 0.2), vec2(5.3, 5.2), 3), 1007, 5, 0);
  line.active = false;
  w().hitArea(&line, 49, 61, 43, 55);
  EXPECT_FALSE(line.active);

  probeObject palm(4);
  setUp(palm, vec2(5.3, 2.5), groundSquare(vec2(5.3, 2.5), 0.5), 402, 10);
  w().gridUpdate(&palm, 1);
  w().hitArea(&line, 49, 61, 43, 55);
  EXPECT_TRUE(line.active);
}

TEST_F(Grid, HitAreaDamagesOncePerCellThatListsTheObject) {
  // A scenery square is listed in the nine cells of its block; a blast that
  // covers all nine takes its damage nine times. Registering twice lists it
  // twice in a row per cell, and the area test trims such runs first.
  auto *hut = new probeObject(3);
  setUp(*hut, vec2(0, 0), groundSquare(vec2(0, 0), 0.5), 301, 30);
  w().addScenery(hut);
  w().gridUpdate(hut, 1);

  probeEffect blast(groundCircle(vec2(0, 0), 2.5), kNoOwner, 3, 1);
  w().hitArea(&blast, 0, 100, 0, 100);
  EXPECT_EQ(hut->health, 21);
  EXPECT_EQ(cellsListing(w(), hut), block(48, 50, 48, 50));

  // Its caster is spared.
  blast.owner = 301;
  w().hitArea(&blast, 0, 100, 0, 100);
  EXPECT_EQ(hut->health, 21);
}

TEST_F(Grid, HitAreaVisitsOnlyTheCellsTheShapeMeets) {
  // Each visited cell trims adjacent repeats, so a cell that still holds a
  // repeat afterwards was not visited.
  probeObject far(5);
  setUp(far, vec2(-40, -40), groundSquare(vec2(-40, -40), 0.5), 501, 10);
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j)
      w().grid[i][j]->objects = {&far, &far};

  probeEffect off(disabledCircle(), kNoOwner, 3, 1);
  w().hitArea(&off, 0, 100, 0, 100);
  EXPECT_EQ(cellsListing(w(), &far).size(), 20000u);

  // A small circle in the middle of cell (50, 50) meets that cell only.
  probeEffect small(shape(vec2(0.5, 0.5), 0.4, 1), kNoOwner, 3, 1);
  w().hitArea(&small, 0, 100, 0, 100);
  EXPECT_EQ(w().grid[50][50]->objects.size(), 1u);
  EXPECT_EQ(cellsListing(w(), &far).size(), 19999u);

  // One spanning the corner shared by four cells meets those four.
  probeEffect corner(shape(vec2(0, 0), 0.4, 1), kNoOwner, 3, 1);
  w().hitArea(&corner, 0, 100, 0, 100);
  for (const auto &c : block(49, 50, 49, 50))
    EXPECT_EQ(w().grid[c.first][c.second]->objects.size(), 1u);
  EXPECT_EQ(cellsListing(w(), &far).size(), 19996u);
  EXPECT_EQ(far.health, 10);
}

TEST_F(Grid, ABlastBesideASplitLineReachesTheCellsAcrossIt) {
  // The search splits the grid at plane X = 0. A blast centred just east of
  // it still covers cells west of it, where a crate stands within reach.
  probeObject crate(1);
  setUp(crate, vec2(-1.2, -20.5), groundSquare(vec2(-1.2, -20.5), 0.5), 201,
        20);
  w().gridUpdate(&crate, 1);
  probeEffect blast(groundCircle(vec2(0.5, -20.5), 2.5), kNoOwner, 3, 1);
  w().hitArea(&blast, 0, 100, 0, 100);
  // The crate is listed in columns 47-49, rows 68-70; the blast reaches
  // columns 48 and 49 of those (column 47 ends exactly 2.5 away).
  EXPECT_EQ(crate.health, 20 - 6);
}

TEST_F(Grid, HitAreaToleratesRangesOutsideTheGrid) {
  probeObject rock(5);
  setUp(rock, vec2(0, 0), groundSquare(vec2(0, 0), 0.5), 501, 20);
  w().gridUpdate(&rock, 1);
  probeEffect blast(groundCircle(vec2(0, 0), 2.5), kNoOwner, 3, 1);
  struct {
    int x0, x1, z0, z1, damage;
  } cases[] = {
      {-20, 300, -5, 120, 9},                      // clamped to the whole grid
      {100, 0, 100, 0, 9},                         // reversed
      {49, 49, 0, 100, 0},                         // empty
      {150, 120, 0, 100, 0},                       // wholly outside
      {0, -5, 0, 100, 0},     {49, 50, 49, 50, 1}, // the one cell (49, 49)
  };
  for (const auto &c : cases) {
    rock.health = 20;
    w().hitArea(&blast, c.x0, c.x1, c.z0, c.z1);
    EXPECT_EQ(rock.health, 20 - c.damage)
        << c.x0 << ' ' << c.x1 << ' ' << c.z0 << ' ' << c.z1;
  }
}

TEST_F(Grid, BlockedWhenTheReachTouchesAnotherObject) {
  probeObject rock(5);
  setUp(rock, vec2(3, 3), groundSquare(vec2(3, 3), 0.5), 501, 10);
  w().gridUpdate(&rock, 1);

  playerstate walker(0);
  walker.id = 1000;
  struct {
    vec2 ground;
    bool blocked;
  } cases[] = {
      {vec2(3, 3), true},        {vec2(3.45, 3.2), true}, // centre inside
      {vec2(3, 3.2), true},      // centre inside, on the edge between two cells
      {vec2(3.55, 3.2), false},  // only across an edge
      {vec2(3.55, 3.55), true},  // holds a corner
      {vec2(3.65, 3.65), false}, // clear of the corner
      {vec2(10, 10), false},
  };
  for (const auto &c : cases) {
    walker.reach = groundCircle(c.ground, 0.1);
    EXPECT_EQ(w().blocked(&walker), c.blocked)
        << c.ground.x << ", " << c.ground.y;
  }
  // Nothing blocks itself.
  walker.reach = groundCircle(vec2(3, 3), 0.1);
  walker.id = 501;
  EXPECT_FALSE(w().blocked(&walker));
}
