// Scenery objects: their starting state and kind codes (what they draw where
// is in scenery_draw_test.cpp).
#include <gtest/gtest.h>

#include <functional>

#include "world/scenery.h"

namespace {
struct sceneryCase {
  const char *what;
  std::function<objectstate *()> make;
  int kind;
};

const sceneryCase kinds[] = {
    {"crate", [] { return new goCrate(7); }, 1},
    {"hut", [] { return new Hut(7, nullptr); }, 3},
    {"palm tree", [] { return new palmTree(7, nullptr); }, 4},
    {"rock", [] { return new rock2(7, 45, nullptr); }, 5},
    {"vegetation", [] { return new veg(7, 45, nullptr); }, 6},
};
} // namespace

TEST(Scenery, StartsBlankUntilItsCreatorPlacesIt) {
  for (const auto &c : kinds) {
    SCOPED_TRACE(c.what);
    objectstate *obj = c.make();
    EXPECT_EQ(obj->kind(), c.kind);
    EXPECT_EQ(obj->id, 0);
    EXPECT_EQ(obj->health, 0);
    EXPECT_EQ(obj->position.x, 0.0);
    EXPECT_EQ(obj->position.y, 0.0);
    EXPECT_EQ(obj->bounds.type, 0);
    EXPECT_EQ(obj->bounds.a, 0.0);
    EXPECT_EQ(obj->bounds.b, 0.0);
    EXPECT_EQ(obj->bounds.c, 0.0);
    EXPECT_EQ(obj->bounds.d, 0.0);
    delete obj; // through the base, as the world does
  }
  rock2 rock(4, 30, nullptr);
  EXPECT_EQ(rock.texture, 4u);
  EXPECT_EQ(rock.angle, 30);
  veg bush(5, -20, nullptr);
  EXPECT_EQ(bush.angle, -20);
}
