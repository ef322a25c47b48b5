// The base of everything that occupies ground and can be hit (characters and
// scenery), and the base of the scenery. Kind codes: 1 crate, 2 character,
// 3 hut, 4 palm tree, 5 rock, 6 vegetation.
#pragma once
#include <cstdint>

#include "world/shape.h"
#include "world/vec.h"

class colliobj {
public:
  shape bounds;      // footprint in plane coordinates
  uint16_t id = 0;   // equal ids never collide; ids above 2000 never collide
  uint8_t health = 0;
  vec2 position;     // ground position (x, y), drawn at (x, 0, -y)

  colliobj() = default;
  virtual ~colliobj();
  // Default: a circle of radius 1 around (x, -y), registered in the grid.
  virtual void place();
  virtual int kind() = 0;
};

class objectstate : public colliobj {
public:
  virtual void draw() = 0;
};
