#include "world/grid.h"
#include "world/world.h"
bool gridcell::update(colliobj *, int) { return false; }
int gridcell::hitBy(source *, bool) { return 0; }
bool gridcell::blocks(playerstate *) { return false; }
int gridIndex(double) { return 0; }
void world::gridUpdate(colliobj *, int) {}
int world::hitTest(source *) { return 0; }
bool world::blocked(playerstate *) { return false; }
void world::hitArea(source *, int, int, int, int) {}
void world::tidyCell(int, int) {}
