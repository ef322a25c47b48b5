// Effects against the collision grid: who gets hurt, when, and what a line of
// attack reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "combat/playerstate.h"
#include "effects/beam.h"
#include "effects/impacts.h"
#include "effects/projectiles.h"
#include "shell/globals.h"
#include "world/world.h"

namespace {

class EffectHits : public ::testing::Test {
protected:
  playerstate *hero = nullptr;

  void SetUp() override {
    gWorld = new world();
    hero = new playerstate(0);
    hero->id = 0;
    hero->health = 100;
    hero->position = vec2(0.0, 0.0);
    hero->place();
  }
  void TearDown() override {
    gWorld->gridUpdate(hero, 2);
    delete hero;
    delete gWorld;
    gWorld = nullptr;
  }

  void hitArea(source &s) { gWorld->hitArea(&s, 0, 100, 0, 100); }
};

} // namespace

TEST_F(EffectHits, BlastHurtsTheHeroOnlyOnItsDamagingUpdates) {
  // Close enough to the hero's centre that even the last, negative radius
  // (circle tests add the radii) reaches it, and inside one cell.
  explosion_s e(0.2, 0.3);
  int lost = 0;
  for (int k = 1; k <= 9; k++) {
    int before = hero->health;
    e.update();
    hitArea(e); // its owner tests after updating, even on the last update
    if (k % 3 == 0)
      EXPECT_LT(hero->health, before) << "update " << k;
    else
      EXPECT_EQ(hero->health, before) << "update " << k;
    lost += before - hero->health;
  }
  EXPECT_FALSE(e.active);
  EXPECT_GT(lost, 0);
}

TEST_F(EffectHits, AnEffectOwnedByTheHeroNeverHurtsTheHero) {
  struct row {
    const char *name;
    int hitCodeWithoutOwner; // what the strike reports when it hits the hero
    std::function<int(uint16_t owner)> strike;
  };
  const row rows[] = {
      {"smite", 0,
       [this](uint16_t owner) {
         smite_s s(0.0, 0.0, owner);
         for (int k = 0; k < 5; k++) {
           s.update();
           hitArea(s);
         }
         return 0;
       }},
      {"shot", 2,
       [](uint16_t owner) {
         rapidfire s(0.0, 0.0, 0.0, 0.0, owner);
         s.velocity = vec3(0.0, 0.0, 0.0); // an enemy's shot is re-aimed
         s.update();
         return gWorld->hitTest(&s);
       }},
      {"fireball", 2,
       [](uint16_t owner) {
         srand(1);
         fireball_s f(0.0, 0.0, 0.0, 0.0, owner);
         for (int k = 0; k < 11; k++) // collides from its 11th update
           f.update();
         return gWorld->hitTest(&f);
       }},
  };
  for (const row &r : rows) {
    hero->health = 100;
    EXPECT_EQ(r.strike(0), 0) << r.name;
    EXPECT_EQ(hero->health, 100) << r.name << " with owner 0";

    EXPECT_EQ(r.strike(kNoOwner), r.hitCodeWithoutOwner) << r.name;
    EXPECT_LT(hero->health, 100) << r.name << " with no owner";
  }
}

TEST_F(EffectHits,
       FireballSittingOnTheHeroTouchesNothingBeforeItsEleventhUpdate) {
  srand(1);
  fireball_s f(0.1, 0.1, 0.0, 0.0, kNoOwner);
  for (int k = 1; k <= 10; k++) {
    f.update();
    ASSERT_EQ(gWorld->hitTest(&f), 0) << "update " << k;
  }
  EXPECT_EQ(hero->health, 100);
  f.update();
  EXPECT_EQ(gWorld->hitTest(&f), 2);
  EXPECT_EQ(hero->health, 90);
}

TEST_F(EffectHits, AnUnobstructedLineOfAttackStaysNotActive) {
  lineOfAtt clear(vec2(10.0, 10.0), vec2(14.0, 10.0), 1001);
  hitArea(clear);
  EXPECT_FALSE(clear.active);

  // Straight through the hero, who never blocks a line and takes nothing.
  lineOfAtt throughHero(vec2(-3.0, 0.0), vec2(3.0, 0.0), 1001);
  hitArea(throughHero);
  EXPECT_FALSE(throughHero.active);
  EXPECT_EQ(hero->health, 100);
}

// The smite hurts what its circle of radius 0.25 overlaps: a character's body
// (radius 0.5) whose centre is less than 0.25 + 0.5 = 0.75 from the smite's.
// The smite stands in the middle of the grid cell X -11..-10, Z -21..-20, so
// the area search visits that cell alone. Each target stands on a diagonal,
// in a neighbouring cell and near one of the smite cell's corners, so that
// its body takes in that corner and is listed in the smite's cell; then only
// the distance decides. (On the negative side of the plane an object's cell
// index is the cell it stands in; on the positive side it is one lower, and
// a body reaching from there into the next higher cell is not listed in it.)
// Diagonal offsets of 0.525 put a target sqrt(2) * 0.525 = 0.7425 away
// (inside), of 0.535 put it 0.7566 away (outside).
TEST_F(EffectHits, SmiteHurtsOnlyBodiesItsCircleReaches) {
  const double sx = -10.5, sz = -20.5;
  const struct {
    double offset;
    int health; // after one strike of 50
  } rows[] = {{0.525, 50}, {0.535, 100}};
  const int signs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  const std::vector<colliobj *> &smiteCell = gWorld->grid[39][29]->objects;
  for (const auto &row : rows) {
    for (const auto &sign : signs) {
      const double x = sx + sign[0] * row.offset, z = sz + sign[1] * row.offset;
      playerstate target(0);
      target.id = 1001;
      target.health = 100;
      target.position = vec2(x, -z);
      target.bounds = shape(vec2(x, z), 0.5, 1);
      gWorld->gridUpdate(&target, 1);
      ASSERT_NE(std::find(smiteCell.begin(), smiteCell.end(), &target),
                smiteCell.end())
          << "the target must be listed in the smite's cell";
      smite_s s(sx, sz, 0);
      s.update();
      hitArea(s);
      EXPECT_EQ(int(target.health), row.health)
          << "a body " << row.offset * std::sqrt(2.0)
          << " from the smite, at plane (" << x << ", " << z << ")";
      gWorld->gridUpdate(&target, 2);
    }
  }
}
