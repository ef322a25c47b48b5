#include "world/colliobj.h"
#include "shell/globals.h"
#include "world/world.h"

colliobj::~colliobj() {}
void colliobj::place() {
  bounds = shape(vec2(position.x, -position.y), 1.0, 1);
  gWorld->gridUpdate(this, 1);
}
