// Effects against the collision grid: who gets hurt, when, and what a line of
// attack reports.
#include <gtest/gtest.h>

#include <functional>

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
