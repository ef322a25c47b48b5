#include "world_cleanup.h"

#include "effects/beam.h"
#include "effects/impacts.h"
#include "effects/projectiles.h"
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
