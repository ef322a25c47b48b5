#include "world/colliobj.h"

#include <algorithm>

#include "shell/globals.h"
#include "world/world.h"

void cellSpan::cover(int lo, int hi, int rlo, int rhi) {
  if (empty()) {
    c0 = lo;
    c1 = hi;
    r0 = rlo;
    r1 = rhi;
    return;
  }
  c0 = std::min(c0, lo);
  c1 = std::max(c1, hi);
  r0 = std::min(r0, rlo);
  r1 = std::max(r1, rhi);
}

colliobj::~colliobj() {}

void colliobj::place() {
  bounds = shape(vec2(position.x, -position.y), 1.0, 1);
  gWorld->gridUpdate(this, 1);
}
