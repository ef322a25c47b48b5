// Stand-ins for the objects the grid and the world handle: scenery whose kind
// the test picks, an effect that only does what the test sets, and a world
// in gWorld for the length of a test.
#pragma once
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "effects/particle.h"
#include "shell/globals.h"
#include "world/colliobj.h"
#include "world/world.h"

// Scenery of any kind code that counts its draws and reports its deletion.
class probeObject : public objectstate {
public:
  int code;
  int draws = 0;
  bool *deleted = nullptr;

  explicit probeObject(int code = 5) : code(code) {}
  ~probeObject() override {
    if (deleted)
      *deleted = true;
  }
  int kind() override { return code; }
  void draw() override { ++draws; }
};

// An effect whose footprint, owner, kind and damage the test sets; it never
// moves by itself.
class probeEffect : public source {
public:
  probeEffect(shape footprint, uint16_t owner_, int kind, int damage_) {
    hitShape = footprint;
    owner = owner_;
    effectKind = kind;
    damage = damage_;
    active = true;
  }
  void update() override {}
  void draw() override {}
};

// Plane footprints from ground positions: the plane point of (x, y) is (x, -y).
inline shape groundCircle(vec2 g, double radius) {
  return shape(vec2(g.x, -g.y), radius, 1);
}
inline shape groundSquare(vec2 g, double half) {
  return shape(g.x - half, -g.y - half, g.x + half, -g.y + half, 0);
}

// Places an object at a ground position with the given footprint, id and
// health.
template <class T>
T &setUp(T &obj, vec2 ground, shape footprint, uint16_t id, uint8_t health) {
  obj.position = ground;
  obj.bounds = footprint;
  obj.id = id;
  obj.health = health;
  return obj;
}

// The (column, row) of every cell listing obj, each repeated as often as the
// cell lists it.
inline std::vector<std::pair<int, int>> cellsListing(const world &w,
                                                     const colliobj *obj) {
  std::vector<std::pair<int, int>> cells;
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j)
      for (const colliobj *e : w.grid[i][j]->objects)
        if (e == obj)
          cells.emplace_back(i, j);
  return cells;
}

// Every cell of columns c0..c1 by rows r0..r1, column by column.
inline std::vector<std::pair<int, int>> block(int c0, int c1, int r0, int r1) {
  std::vector<std::pair<int, int>> cells;
  for (int i = c0; i <= c1; ++i)
    for (int j = r0; j <= r1; ++j)
      cells.emplace_back(i, j);
  return cells;
}

class WorldTest : public ::testing::Test {
protected:
  void SetUp() override { gWorld = new world(); }
  void TearDown() override {
    delete gWorld;
    gWorld = nullptr;
  }
  world &w() { return *gWorld; }
};
