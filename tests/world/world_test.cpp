// The world: its life before and after start, the update steps in order,
// explosions and splinters, the drawing window around the hero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <typeinfo>

#include "combat/playerstate.h"
#include "effects/impacts.h"
#include "effects/projectiles.h"
#include "support/console.h"
#include "support/files.h"
#include "world/scenery.h"
#include "world_cleanup.h"
#include "world_fixtures.h"

namespace {
// A hero that records how the world called it instead of walking.
class recordingHero : public playerstate {
public:
  int updates = 0, draws = 0;
  double speedAtUpdate = -1.0;
  unsigned int timeAtUpdate = 0;

  recordingHero() : playerstate(0) { health = 100; }
  void update(unsigned int time) override {
    ++updates;
    speedAtUpdate = motion.y;
    timeAtUpdate = time;
  }
  void draw() override { ++draws; }
};

// A particle that ends after a set number of updates and counts what the
// world does with it (the world deletes it, so the counts live outside).
class countingParticle : public particle {
public:
  int lifetime;
  int *updates, *draws;

  countingParticle(int lifetime, int *updates, int *draws)
      : lifetime(lifetime), updates(updates), draws(draws) {
    active = true;
  }
  void update() override {
    if (++*updates >= lifetime)
      active = false;
  }
  void draw() override { ++*draws; }
};

// A blast that ends on its first update with a footprint the test chooses.
class endingBlast : public explosion_s {
public:
  shape footprint;
  explicit endingBlast(shape footprint)
      : explosion_s(0, 0), footprint(footprint) {}
  void update() override {
    hitShape = footprint;
    owner = kNoOwner;
    effectKind = 3;
    damage = 1;
    active = false;
  }
};

template <class T> int countOf(const std::vector<particle *> &list) {
  int n = 0;
  for (particle *p : list)
    if (dynamic_cast<T *>(p) != nullptr)
      ++n;
  return n;
}

void expectSameParticle(const particle &got, const particle &want) {
  EXPECT_EQ(typeid(got), typeid(want));
  EXPECT_EQ(got.position.x, want.position.x);
  EXPECT_EQ(got.position.y, want.position.y);
  EXPECT_EQ(got.position.z, want.position.z);
  EXPECT_EQ(got.velocity.x, want.velocity.x);
  EXPECT_EQ(got.velocity.y, want.velocity.y);
  EXPECT_EQ(got.velocity.z, want.velocity.z);
  EXPECT_EQ(got.life, want.life);
  EXPECT_EQ(got.decay, want.decay);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(got.color[k], want.color[k]);
}

class World : public WorldTest {
protected:
  recordingHero *hero = nullptr;

  void SetUp() override {
    WorldTest::SetUp();
    hero = new recordingHero();
    w().hero = hero;
  }
  void TearDown() override {
    deleteWorldEffects(w());
    WorldTest::TearDown();
    delete hero;
  }
  // A fresh world and hero within one test.
  void reset() {
    TearDown();
    SetUp();
  }
  // Scenery of the given kind code at a ground position, in the world.
  probeObject *addProbe(int code, vec2 ground, uint8_t health = 10) {
    auto *obj = new probeObject(code);
    setUp(*obj, ground, groundSquare(ground, 0.5), 300 + code, health);
    w().addScenery(obj);
    return obj;
  }
};
} // namespace

TEST_F(World, StartsEmptyAndNotRunning) {
  world fresh;
  EXPECT_EQ(fresh.running, 0);
  EXPECT_EQ(fresh.lastUpdate, 0);
  EXPECT_EQ(fresh.hero, nullptr);
  EXPECT_EQ(fresh.smite, nullptr);
  EXPECT_EQ(fresh.beam, nullptr);
  EXPECT_FALSE(fresh.smiteActive);
  EXPECT_FALSE(fresh.beamHeld);
  EXPECT_EQ(fresh.beamFrames, -1);
  EXPECT_TRUE(fresh.scenery.empty());
  EXPECT_TRUE(fresh.particles.empty());
  EXPECT_TRUE(fresh.fireballs.empty());
  EXPECT_TRUE(fresh.explosions.empty());
  EXPECT_TRUE(fresh.shots.empty());
  EXPECT_TRUE(fresh.attacks.empty());

  fresh.start(90);
  EXPECT_EQ(fresh.running, 1);
  EXPECT_EQ(fresh.lastUpdate, 90);
}

TEST_F(World, NothingHappensBeforeStart) {
  probeObject *dead = addProbe(5, vec2(3, 3), 0);
  int updates = 0, draws = 0;
  w().particles.push_back(new countingParticle(1, &updates, &draws));

  w().update(30);
  w().draw();
  EXPECT_EQ(w().lastUpdate, 0);
  EXPECT_EQ(hero->updates, 0);
  EXPECT_EQ(hero->draws, 0);
  EXPECT_EQ(w().scenery.size(), 1u);
  EXPECT_EQ(dead->draws, 0);
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(draws, 0);

  w().start(0);
  w().update(30);
  EXPECT_EQ(w().lastUpdate, 30);
  EXPECT_EQ(hero->updates, 1);
  EXPECT_EQ(hero->timeAtUpdate, 30u);
  EXPECT_TRUE(w().scenery.empty());
  EXPECT_EQ(updates, 1);
  EXPECT_TRUE(w().particles.empty());
}

TEST_F(World, AddSceneryRegistersAndKeeps) {
  probeObject *rock = addProbe(5, vec2(-7.5, 12.5));
  ASSERT_EQ(w().scenery.size(), 1u);
  EXPECT_EQ(w().scenery[0], rock);
  EXPECT_EQ(cellsListing(w(), rock), block(41, 43, 36, 38));
}

TEST_F(World, DestroyingTheWorldDeletesItsScenery) {
  bool deleted = false;
  auto *own = new world();
  auto *obj = new probeObject(3);
  obj->deleted = &deleted;
  own->addScenery(obj);
  delete own;
  EXPECT_TRUE(deleted);
}

TEST_F(World, DeadSceneryIsRemovedAndWoodSplinters) {
  struct {
    const char *what;
    std::function<objectstate *()> make;
    int splinters;
  } cases[] = {
      {"crate", [] { return new goCrate(0); }, 100},
      {"hut", [] { return new Hut(0, nullptr); }, 100},
      {"palm tree", [] { return new palmTree(0, nullptr); }, 100},
      {"rock", [] { return new rock2(0, 45, nullptr); }, 0},
      {"vegetation", [] { return new veg(0, 45, nullptr); }, 0},
  };
  w().start(0);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const vec2 at(3, 4);
    objectstate *dead = c.make();
    setUp(*dead, at, groundSquare(at, 0.5), 250, 0);
    w().addScenery(dead);
    probeObject *alive = addProbe(5, vec2(-3, 4), 1);

    w().update(30);
    ASSERT_EQ(w().scenery.size(), 1u);
    EXPECT_EQ(w().scenery[0], alive);
    for (int i = 0; i < 100; ++i)
      for (int j = 0; j < 100; ++j)
        for (colliobj *e : w().grid[i][j]->objects)
          ASSERT_NE(e, static_cast<colliobj *>(dead));

    // The splinters start at (3, 0.5, -4) and have flown one update.
    EXPECT_EQ(countOf<splinter>(w().particles), c.splinters);
    EXPECT_EQ(w().particles.size(), static_cast<size_t>(c.splinters));
    for (particle *p : w().particles) {
      const vec3 d(p->position.x - 3, p->position.y - 0.5, p->position.z + 4);
      EXPECT_LE(d.length(), 0.8 + 1e-6);
    }

    for (particle *p : w().particles)
      delete p;
    w().particles.clear();
    alive->health = 0;
    w().update(60);
  }
}

TEST_F(World, SplinterBurstMakesOneHundredAtHalfHeight) {
  srand(11);
  w().splinterBurst(vec2(3, 4));
  ASSERT_EQ(w().particles.size(), 100u);
  srand(11);
  for (particle *p : w().particles) {
    splinter expected(vec3(3, 0.5, -4));
    expectSameParticle(*p, expected);
    EXPECT_EQ(p->position.y, 0.5);
    EXPECT_EQ(p->position.z, -4.0);
  }
}

TEST_F(World, ExplodeMakesTheBlastAndItsParticlesInOrder) {
  for (bool hitCrate : {false, true}) {
    SCOPED_TRACE(hitCrate ? "crate" : "not a crate");
    fireball_s fireball(2.5, -6.5, 0.3, 0, 0);
    srand(5);
    w().explode(&fireball, hitCrate);
    ASSERT_EQ(w().explosions.size(), 1u);
    EXPECT_EQ(w().explosions[0]->position.x, 2.5);
    EXPECT_EQ(w().explosions[0]->position.z, -6.5);
    const int flames = hitCrate ? 100 : 200;
    const int splinters = hitCrate ? 200 : 0;
    ASSERT_EQ(w().particles.size(),
              static_cast<size_t>(100 + flames + splinters));

    srand(5);
    explosion_s blast(2.5, -6.5);
    size_t n = 0;
    for (; n < 100; ++n)
      expectSameParticle(*w().particles[n], sand(blast));
    for (; n < 100u + flames; ++n)
      expectSameParticle(*w().particles[n], explosion_p(blast));
    for (; n < w().particles.size(); ++n)
      expectSameParticle(*w().particles[n], splinter(blast));

    for (particle *p : w().particles)
      delete p;
    w().particles.clear();
    delete w().explosions[0];
    w().explosions.clear();
  }
}

TEST_F(World, FireballOutcomes) {
  // A hovering fireball (no velocity) at GL (2.3, 0.1, -3.3), ground (2.3,
  // 3.3); from age 10 on its footprint is live.
  struct {
    const char *what;
    int age;
    int target; // kind code of an object under it, 0 for none
    bool explodes;
    int sand, fire, splinters;
  } cases[] = {
      {"burns out", 49, 0, true, 100, 200, 0},
      {"flies on", 20, 0, false, 0, 0, 0},
      {"hits a crate", 20, 1, true, 100, 100, 200},
      {"hits a character", 20, 2, true, 100, 200, 0},
      {"hits a hut", 20, 3, true, 100, 200, 0},
      {"hits a palm tree", 20, 4, true, 100, 200, 0},
      {"hits a rock", 20, 5, true, 100, 200, 0},
      {"hits vegetation", 20, 6, true, 100, 200, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    w().start(0);
    probeObject *target = nullptr;
    if (c.target != 0)
      target = addProbe(c.target, vec2(2.3, 3.3), 50);
    auto *fireball = new fireball_s(2.3, -3.3, 0, 0, 0);
    fireball->age = c.age;
    w().fireballs.push_back(fireball);

    // Without a sound file every request to play the explosion says so.
    TempDir noData;
    ChangeDir there(noData.path());
    ConsoleCapture console;
    w().update(30);
    console.stop();
    EXPECT_EQ(countLines(console.out(), "Mix_LoadMUS(\"explosion.wav\")"),
              c.explodes ? 1 : 0);
    EXPECT_EQ(w().fireballs.size(), c.explodes ? 0u : 1u);
    EXPECT_EQ(w().explosions.size(), c.explodes ? 1u : 0u);
    EXPECT_EQ(countOf<sand>(w().particles), c.sand);
    EXPECT_EQ(countOf<explosion_p>(w().particles), c.fire);
    EXPECT_EQ(countOf<splinter>(w().particles), c.splinters);
    if (target != nullptr) {
      EXPECT_EQ(target->health, 40);
    }
  }
}

TEST_F(World, AFireballDamagesOnlyTheFirstObjectItTouches) {
  w().start(0);
  probeObject *first = addProbe(5, vec2(2.3, 3.3), 50);
  probeObject *second = addProbe(6, vec2(2.3, 3.3), 50);
  auto *fireball = new fireball_s(2.3, -3.3, 0, 0, 0);
  fireball->age = 20;
  w().fireballs.push_back(fireball);
  w().update(30);
  EXPECT_EQ(first->health, 40);
  EXPECT_EQ(second->health, 50);
  EXPECT_TRUE(w().fireballs.empty());
}

TEST_F(World, ABlastIsHitTestedOnTheUpdateThatEndsItThenRemoved) {
  w().start(0);
  probeObject *rock = addProbe(5, vec2(0.5, -0.5), 10);
  // A circle inside cell (50, 50) meets the rock there only.
  w().explosions.push_back(new endingBlast(shape(vec2(0.5, 0.5), 0.2, 1)));
  w().update(30);
  EXPECT_EQ(rock->health, 9);
  EXPECT_TRUE(w().explosions.empty());
}

TEST_F(World, ParticlesAreRemovedWhenTheyEnd) {
  w().start(0);
  int updates[3] = {0, 0, 0}, draws[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k)
    w().particles.push_back(
        new countingParticle(k + 1, &updates[k], &draws[k]));
  w().update(30);
  EXPECT_EQ(w().particles.size(), 2u);
  w().update(60);
  EXPECT_EQ(w().particles.size(), 1u);
  w().update(90);
  EXPECT_TRUE(w().particles.empty());
  EXPECT_EQ(updates[0], 1);
  EXPECT_EQ(updates[1], 2);
  EXPECT_EQ(updates[2], 3);
}

TEST_F(World, ABlockedHeroStopsBeforeItsUpdate) {
  for (bool obstacle : {false, true}) {
    SCOPED_TRACE(obstacle ? "blocked" : "free");
    reset();
    w().start(0);
    // Inside cell (50, 49); a reach centred on a cell line would lie strictly
    // inside no cell and so meet none.
    const vec2 spot(0.2, 0.3);
    if (obstacle)
      addProbe(5, spot);
    hero->reach = groundCircle(spot, 0.1);
    hero->motion = vec2(0.0, 0.005);
    w().update(30);
    EXPECT_EQ(hero->updates, 1);
    EXPECT_EQ(hero->speedAtUpdate, obstacle ? 0.0 : 0.005);
  }
}

TEST_F(World, ADeadHeroIsNotDrawnButStillUpdated) {
  w().start(0);
  w().draw();
  EXPECT_EQ(hero->draws, 1);
  hero->health = 0;
  w().draw();
  w().update(30);
  EXPECT_EQ(hero->draws, 1);
  EXPECT_EQ(hero->updates, 1);
}

TEST_F(World, OnlySceneryNearTheHeroIsDrawn) {
  struct {
    vec2 hero, at;
    bool drawn;
  } cases[] = {
      {vec2(0, 0), vec2(15, 0), true},
      {vec2(0, 0), vec2(15.001, 0), false},
      {vec2(0, 0), vec2(-15, 0), true},
      {vec2(0, 0), vec2(-15.001, 0), false},
      {vec2(0, 0), vec2(0, 16), true},
      {vec2(0, 0), vec2(0, 16.001), false},
      {vec2(0, 0), vec2(0, -8), true},
      {vec2(0, 0), vec2(0, -8.001), false},
      {vec2(10, -5), vec2(25, 11), true},
      {vec2(10, -5), vec2(10, -13.5), false},
  };
  w().start(0);
  for (const auto &c : cases) {
    hero->position = c.hero;
    probeObject *obj = addProbe(5, c.at);
    w().draw();
    EXPECT_EQ(obj->draws, c.drawn ? 1 : 0) << c.at.x << ", " << c.at.y;
    obj->health = 0;
    w().update(30);
  }
  // The 3-D form takes (x, -z) as the ground point.
  hero->position = vec2(0, 0);
  EXPECT_FALSE(w().isFar(vec3(0, 5, -16)));
  EXPECT_TRUE(w().isFar(vec3(0, 5, -16.001)));
  EXPECT_TRUE(w().isFar(vec3(0, 0, 8.001)));
  EXPECT_TRUE(w().isFar(vec3(15.001, 0, 0)));
}

TEST_F(World, FarParticlesAreNotDrawn) {
  w().start(0);
  int updates[2] = {0, 0}, draws[2] = {0, 0};
  auto *near = new countingParticle(100, &updates[0], &draws[0]);
  auto *far = new countingParticle(100, &updates[1], &draws[1]);
  near->position = vec3(3, 1, -3);
  far->position = vec3(3, 1, 9); // ground y -9
  w().particles = {near, far};
  w().draw();
  EXPECT_EQ(draws[0], 1);
  EXPECT_EQ(draws[1], 0);
}

TEST_F(World, EachSlotTicksItsAttack) {
  for (int k = 0; k < 6; ++k) {
    w().attacks.emplace_back(0, 10, 20);
    w().attacks.back().timer = 10;
  }
  const uint8_t slots[5] = {0, 0, 1, 2, 3};
  std::copy(slots, slots + 5, hero->abilities);
  w().start(0);
  w().update(30);
  const uint32_t expected[6] = {8, 9, 9, 9, 10, 10};
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(w().attacks[k].timer, expected[k]) << k;
}
