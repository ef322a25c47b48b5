// A running world with a hero at the origin, for the character and combat
// tests. Everything the tests add (enemies, effects, models) is released
// again, and the id counters start from 0 in every test.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "draws.h"
#include "files.h"

#include "combat/enemyai.h"
#include "combat/playerstate.h"
#include "shell/globals.h"
#include "world/world.h"

class CombatTest : public ::testing::Test {
protected:
  playerstate *hero = nullptr;
  std::vector<playerstate *> enemies; // deleted after the world

  void SetUp() override;
  void TearDown() override;

  // Moves the hero and registers it where it now stands.
  void putHero(vec2 p);
  // A crate standing at ground position p, registered like the game's.
  void addCrate(vec2 p);
  // An enemy at p facing `heading`, its shapes and grid entries as a previous
  // update would have left them. Its constructor draws one random number.
  template <class T> T *makeEnemy(vec2 p, double heading) {
    T *e = new T();
    initCharacter(e, 10, 200, 0, p, vec2(heading, 0.0));
    e->bounds = shape(vec2(p.x, -p.y), 0.5, 1);
    e->reach = shape(e->pointAhead(0.6), 0.1, 1);
    gWorld->gridUpdate(e, 1);
    enemies.push_back(e);
    return e;
  }
  // Number of grid cells whose list holds `obj`.
  int cellsListing(const colliobj *obj) const;
};

// Writes a one-joint MD5 mesh and an animation of `frames` frames at 24
// frames per second into `dir`; returns their paths.
struct md5Files {
  std::string mesh, anim;
};
md5Files writeMd5Fixture(const TempDir &dir, int frames);
