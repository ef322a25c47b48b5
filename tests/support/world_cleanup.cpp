#include "world_cleanup.h"

#include "assets/animmodel.h"
#include "combat/playerstate.h"
#include "effects/beam.h"
#include "effects/impacts.h"
#include "effects/projectiles.h"
#include "shell/globals.h"
#include "world/world.h"

namespace {
template <class T> void deleteAll(std::vector<T *> &list) {
  for (T *element : list)
    delete element;
  list.clear();
}
} // namespace

void deleteWorldEffects(world &w) {
  deleteAll(w.shots);
  deleteAll(w.particles);
  deleteAll(w.fireballs);
  deleteAll(w.explosions);
  if (w.smiteActive)
    delete w.smite;
  w.smite = nullptr;
  w.smiteActive = false;
}

void releaseGame() {
  deleteAll(enemyList);
  if (gWorld != nullptr) {
    deleteWorldEffects(*gWorld);
    delete gWorld->beam;
    gWorld->beam = nullptr;
    delete gWorld->hero; // the world's destructor drops the grid it stood in
    gWorld->hero = nullptr;
    delete gWorld;
    gWorld = nullptr;
  }
  delete heroModel;
  heroModel = nullptr;
  delete enemyModel;
  enemyModel = nullptr;
  palmIdCounter = crateIdCounter = hutIdCounter = rockIdCounter = vegIdCounter =
      enemyIdCounter = 0;
  gameTime = 0;
}
