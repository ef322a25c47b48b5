// The base of everything that occupies ground and can be hit (characters and
// scenery), and the base of the scenery. Kind codes: 1 crate, 2 character,
// 3 hut, 4 palm tree, 5 rock, 6 vegetation.
#pragma once
#include <cstdint>

#include "world/shape.h"
#include "world/vec.h"

// A block of grid cells, columns c0..c1 by rows r0..r1 inclusive; empty when
// c0 > c1.
struct cellSpan {
  int c0 = 1, c1 = 0, r0 = 1, r1 = 0;

  bool empty() const { return c0 > c1; }
  // Grows the block to cover columns lo..hi by rows rlo..rhi as well.
  void cover(int lo, int hi, int rlo, int rhi);
};

class colliobj {
public:
  shape bounds;    // footprint in plane coordinates
  uint16_t id = 0; // equal ids never collide; ids above 2000 never collide
  uint8_t health = 0;
  vec2 position; // ground position (x, y), drawn at (x, 0, -y)

  // Grid bookkeeping: every cell that may still list this object lies in
  // this block. Registration only ever touches the 3 by 3 block around the
  // current position, so an object that has moved stays listed in cells it
  // left behind; unregistering sweeps this block to take it out of them all.
  cellSpan listedIn;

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
