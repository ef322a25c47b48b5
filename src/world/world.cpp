#include "world/world.h"
world::world() {
  for (auto &col : grid)
    for (auto &c : col)
      c = nullptr;
}
world::~world() {}
void world::start(int time) { running = 1; lastUpdate = time; }
void world::addScenery(objectstate *) {}
void world::update(int) {}
void world::draw() {}
void world::explode(fireball_s *, bool) {}
void world::splinterBurst(vec2) {}
void world::drawScenery() {}
bool world::isFar(vec2) const { return false; }
bool world::isFar(vec3) const { return false; }
