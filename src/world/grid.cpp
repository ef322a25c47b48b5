#include "world/grid.h"

#include <algorithm>
#include <cmath>

#include "combat/playerstate.h"
#include "effects/particle.h"
#include "world/colliobj.h"
#include "world/world.h"

namespace {
const int kCells = 100;
// Objects with an id above this take part in no collision.
const int kLastCollidingId = 2000;
// The ranged enemies' line-of-attack probe: hurts nothing, ignores the hero,
// and reports through its `active` flag that something stands in the way.
const int kLineOfAttack = 5;
const uint16_t kHeroId = 0;

bool inGrid(int i) { return i >= 0 && i < kCells; }

// Candidates every query skips: the asker itself (or the effect's caster)
// and objects that are out of the collision game.
bool ignored(const colliobj *e, uint16_t askerId) {
  return e->id == askerId || e->id > kLastCollidingId;
}

// A circle with a positive radius that truly overlaps the rectangle, centre
// on or inside it included.
bool circleMeetsRect(const shape &circle, const shape &area) {
  if (circle.d == -1.0 || !(circle.c > 0.0))
    return false;
  const double dx = std::max({area.a - circle.a, 0.0, circle.a - area.c});
  const double dz = std::max({area.b - circle.b, 0.0, circle.b - area.d});
  return dx * dx + dz * dz < circle.c * circle.c;
}

// Whether a query's footprint can reach into a cell or a block of cells: it
// decides which cells a query visits; every candidate is then tested with
// intersects (and registration keeps intersects, since how many cells list an
// object decides how often an area effect hurts it). intersects looks only at
// the rectangle's corners (and a circle's centre), while a block of cells is
// usually far larger than the footprint (the whole grid always is): a segment
// would be pruned before it reached any cell, so a beam or a line of attack
// never hit anything, and a blast near a split line lost every cell on the far
// side of it. The true overlap decides instead; for circles it only adds to
// what intersects finds, so a blast's last, negative radius keeps its hits.
bool reaches(const shape &footprint, const shape &area) {
  if (footprint.type > 1)
    return segmentMeetsRect(footprint, area);
  return intersects(footprint, area) ||
         (footprint.type == 1 && circleMeetsRect(footprint, area));
}

void dropNulls(std::vector<colliobj *> &list) {
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

// Keeps the first occurrence of every entry, in order, and drops null
// entries. Characters re-register every tick, appending themselves again, and
// two of them sharing a cell interleave (A, B, A, B, ...): removing only
// adjacent repeats would let such a list grow without bound between tidies,
// and would have an area effect hurt each of them once per stale entry. On a
// list whose repeats are adjacent the result is the same. Each entry is
// compared with the distinct ones kept so far: the few objects near the cell.
void dropRepeatsAndNulls(std::vector<colliobj *> &list) {
  auto kept = list.begin();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it != nullptr && std::find(list.begin(), kept, *it) == kept)
      *kept++ = *it;
  list.erase(kept, list.end());
}
} // namespace

int gridIndex(double v) {
  // Clamp while still a double: converting a NaN or a value beyond int's
  // range to int is undefined. A NaN lands in cell 0, where a C conversion
  // on common hardware would have put it too.
  if (std::isnan(v))
    return 0;
  double i = std::trunc(v) + 49.0;
  if (i <= 0.0)
    return 0;
  if (i > 99.0)
    return 99;
  return static_cast<int>(i);
}

void applyDamage(colliobj *victim, int damage) {
  if (victim->health > damage)
    victim->health = static_cast<uint8_t>(victim->health - damage);
  else
    victim->health = 0;
}

bool gridcell::update(colliobj *obj, int mode) {
  dropNulls(objects);
  if (mode == 2) {
    objects.erase(std::remove(objects.begin(), objects.end(), obj),
                  objects.end());
    return true;
  }
  if (intersects(obj->bounds, bounds)) {
    // Appended even when already listed; the tidy trims the repeats.
    if (mode == 1)
      objects.push_back(obj);
    return true;
  }
  if (mode == 1)
    objects.erase(std::remove(objects.begin(), objects.end(), obj),
                  objects.end());
  return false;
}

int gridcell::hitBy(source *effect, bool all) {
  if (all)
    dropRepeatsAndNulls(objects);
  if (!reaches(effect->hitShape, bounds))
    return 0;
  if (!all) // with `all` the nulls went with the repeats above
    dropNulls(objects);
  for (colliobj *e : objects) {
    if (ignored(e, effect->owner))
      continue;
    if (effect->effectKind == kLineOfAttack && e->id == kHeroId)
      continue;
    if (!intersects(effect->hitShape, e->bounds))
      continue;
    applyDamage(e, effect->damage);
    if (effect->effectKind == kLineOfAttack) {
      effect->active = true; // the line is blocked
      return 0;
    }
    if (!all)
      return e->kind();
  }
  return 0;
}

bool gridcell::blocks(playerstate *character) {
  if (!reaches(character->reach, bounds))
    return false;
  dropNulls(objects);
  for (colliobj *e : objects) {
    if (ignored(e, character->id))
      continue;
    if (intersects(character->reach, e->bounds))
      return true;
  }
  return false;
}

void world::gridUpdate(colliobj *obj, int mode) {
  const int c = gridIndex(obj->position.x);
  const int r = gridIndex(-obj->position.y); // 49 - trunc(y), clamped
  const cellSpan block{std::max(c - 1, 0), std::min(c + 1, kCells - 1),
                       std::max(r - 1, 0), std::min(r + 1, kCells - 1)};

  if (mode == 2) {
    // Out of every cell that may still list it, not just the current block:
    // the object is usually deleted right after.
    cellSpan all = obj->listedIn;
    all.cover(block.c0, block.c1, block.r0, block.r1);
    for (int i = all.c0; i <= all.c1; ++i)
      for (int j = all.r0; j <= all.r1; ++j)
        grid[i][j]->update(obj, 2);
    obj->listedIn = cellSpan();
    return;
  }

  static const int order[9][2] = {{0, 0},  {0, -1}, {0, 1},  {-1, 0}, {-1, -1},
                                  {-1, 1}, {1, 0},  {1, -1}, {1, 1}};
  for (const auto &o : order) {
    const int i = c + o[0], j = r + o[1];
    if (inGrid(i) && inGrid(j))
      grid[i][j]->update(obj, mode);
  }
  if (mode == 1)
    obj->listedIn.cover(block.c0, block.c1, block.r0, block.r1);
}

int world::hitTest(source *effect) {
  const int c = gridIndex(effect->position.x);
  const int r = gridIndex(effect->position.z);
  int k = grid[c][r]->hitBy(effect, false);
  if (k == 0 && r < kCells - 1)
    k = grid[c][r + 1]->hitBy(effect, false);
  if (k == 0 && c < kCells - 1)
    k = grid[c + 1][r]->hitBy(effect, false);
  if (k == 0 && c < kCells - 1 && r < kCells - 1)
    k = grid[c + 1][r + 1]->hitBy(effect, false);
  return k;
}

bool world::blocked(playerstate *character) {
  const int c = gridIndex(character->reach.a);
  const int r = gridIndex(character->reach.b);
  // All four cells are asked even after a hit: each asking also drops the
  // cell's null entries.
  bool hit = grid[c][r]->blocks(character);
  if (r < kCells - 1)
    hit = grid[c][r + 1]->blocks(character) || hit;
  if (c < kCells - 1)
    hit = grid[c + 1][r]->blocks(character) || hit;
  if (c < kCells - 1 && r < kCells - 1)
    hit = grid[c + 1][r + 1]->blocks(character) || hit;
  return hit;
}

void world::hitArea(source *effect, int x0, int x1, int z0, int z1) {
  if (x0 > x1)
    std::swap(x0, x1);
  if (z0 > z1)
    std::swap(z0, z1);
  // Every caller passes the whole grid; clamping both ends (not only the low
  // one from below and the high one from above) keeps any other range inside
  // the grid, and an empty range ends the search instead of recursing on it.
  x0 = std::max(x0, 0);
  z0 = std::max(z0, 0);
  x1 = std::min(x1, kCells);
  z1 = std::min(z1, kCells);
  if (x0 >= x1 || z0 >= z1)
    return;

  const shape range(cellCoord(x0), cellCoord(z0), cellCoord(x1), cellCoord(z1),
                    0);
  if (!reaches(effect->hitShape, range))
    return;
  if (x1 - x0 == 1 && z1 - z0 == 1) {
    grid[x0][z0]->hitBy(effect, true);
    return;
  }
  const int xm = (x0 + x1) / 2, zm = (z0 + z1) / 2;
  if (x1 - x0 == 1) {
    hitArea(effect, x0, x1, z0, zm);
    hitArea(effect, x0, x1, zm, z1);
  } else if (z1 - z0 == 1) {
    hitArea(effect, x0, xm, z0, z1);
    hitArea(effect, xm, x1, z0, z1);
  } else {
    hitArea(effect, x0, xm, z0, zm);
    hitArea(effect, x0, xm, zm, z1);
    hitArea(effect, xm, x1, z0, zm);
    hitArea(effect, xm, x1, zm, z1);
  }
}

void world::tidyCell(int i, int j) {
  if (inGrid(i) && inGrid(j))
    dropRepeatsAndNulls(grid[i][j]->objects);
}
