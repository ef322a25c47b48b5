#include "world/world.h"

#include "audio/audio.h"
#include "combat/playerstate.h"
#include "effects/batch.h"
#include "effects/beam.h"
#include "effects/impacts.h"
#include "effects/projectiles.h"
#include "world/colliobj.h"

namespace {
const int kCells = 100;
const int kCrate = 1, kHut = 3, kPalmTree = 4;

// Wood breaks into splinters; stone and leaves do not.
bool isWooden(int kind) {
  return kind == kCrate || kind == kPalmTree || kind == kHut;
}

// Steps every element of an owned list once, in order: `finished` advances
// one element and says whether it is done; finished elements are deleted and
// leave the list, the others keep their order. Compacting in one pass gives
// the same result as erasing each one on the spot, without shifting the tail
// of a list of hundreds of particles once per removal. No step adds to the
// list it is walking.
template <class T, class F> void stepList(std::vector<T *> &list, F finished) {
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    T *element = list[i];
    if (finished(element))
      delete element;
    else
      list[kept++] = element;
  }
  list.resize(kept);
}
} // namespace

world::world() {
  for (int i = 0; i < kCells; ++i)
    for (int j = 0; j < kCells; ++j) {
      grid[i][j] = new gridcell;
      grid[i][j]->bounds = shape(cellCoord(i), cellCoord(j), cellCoord(i + 1),
                                 cellCoord(j + 1), 0);
    }
}

world::~world() {
  running = 0;
  for (objectstate *obj : scenery)
    delete obj;
  scenery.clear();
  for (auto &column : grid)
    for (gridcell *&cell : column) {
      delete cell;
      cell = nullptr;
    }
}

void world::start(int time) {
  running = 1;
  lastUpdate = time;
}

void world::addScenery(objectstate *obj) {
  gridUpdate(obj, 1);
  scenery.push_back(obj);
}

void world::update(int time) {
  if (running != 1)
    return;
  lastUpdate = time;

  if (hero != nullptr) {
    if (blocked(hero))
      hero->motion.y = 0.0;
    hero->update(static_cast<unsigned int>(time));
  }

  stepList(scenery, [this](objectstate *obj) {
    if (obj->health != 0)
      return false;
    gridUpdate(obj, 2);
    if (isWooden(obj->kind()))
      splinterBurst(obj->position);
    return true;
  });

  stepList(particles, [](particle *p) {
    p->update();
    return !p->active;
  });

  stepList(fireballs, [this](fireball_s *fireball) {
    fireball->update();
    if (!fireball->active) { // burnt out
      explode(fireball, false);
      playExplosionSound();
      return true;
    }
    const int k = hitTest(fireball);
    if (k == 0)
      return false;
    playExplosionSound();
    explode(fireball, k == kCrate);
    return true;
  });

  stepList(explosions, [this](explosion_s *blast) {
    blast->update();
    hitArea(blast, 0, kCells, 0, kCells);
    return !blast->active;
  });

  // A slot naming no attack (the list is built at start-up) is skipped.
  if (hero != nullptr)
    for (uint8_t slot : hero->abilities)
      if (slot < attacks.size())
        attacks[slot].tick();
}

void world::draw() {
  if (running != 1)
    return;
  if (hero != nullptr && hero->health != 0)
    hero->draw();
  drawScenery();
  // The effects in runs: their sprites and spheres are drawn a run at a time.
  effectBatch batch;
  for (fireball_s *fireball : fireballs)
    if (!isFar(fireball->position))
      fireball->drawInto(batch);
  if (smiteActive)
    smite->drawInto(batch);
  for (particle *p : particles)
    if (!isFar(p->position))
      p->drawInto(batch);
}

void world::explode(fireball_s *fireball, bool hitCrate) {
  explosion_s *blast =
      new explosion_s(fireball->position.x, fireball->position.z);
  explosions.push_back(blast);
  for (int n = 0; n < 100; ++n)
    particles.push_back(new sand(*blast));
  const int flames = hitCrate ? 100 : 200;
  for (int n = 0; n < flames; ++n)
    particles.push_back(new explosion_p(*blast));
  if (hitCrate)
    for (int n = 0; n < 200; ++n)
      particles.push_back(new splinter(*blast));
}

void world::splinterBurst(vec2 position) {
  const vec3 point(position.x, 0.5, -position.y);
  for (int n = 0; n < 100; ++n)
    particles.push_back(new splinter(point));
}

void world::drawScenery() {
  for (objectstate *obj : scenery)
    if (!isFar(obj->position))
      obj->draw();
}

// The drawing window around the hero: 30 wide, reaching 16 ahead (larger y)
// and 8 behind, where the camera looks from. Before there is a hero it is
// centred on the origin.
bool world::isFar(vec2 p) const {
  const vec2 h = hero != nullptr ? hero->position : vec2();
  return p.x > h.x + 15 || p.x < h.x - 15 || p.y > h.y + 16 || p.y < h.y - 8;
}

bool world::isFar(vec3 q) const { return isFar(vec2(q.x, -q.z)); }
