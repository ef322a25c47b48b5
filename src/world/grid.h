// One cell of the 100 by 100 collision grid. The world owns the cells and
// offers the grid operations; these cell operations serve them.
#pragma once
#include <vector>

#include "world/shape.h"

class colliobj;
class source;
class playerstate;

struct gridcell {
  shape bounds;                    // the cell's rectangle
  std::vector<colliobj *> objects; // registration order; not owned

  // Registration in this cell: mode 1 registers (or removes when the object
  // no longer overlaps), mode 2 removes every occurrence.
  bool update(colliobj *obj, int mode);
  // Contact of an effect within this cell; see world::hitTest / hitArea.
  int hitBy(source *effect, bool all);
  bool blocks(playerstate *character);
};

// Column or row of a plane coordinate: trunc(v) + 49 clamped to 0..99. Safe
// for any double (NaN counts as 0, infinities and huge values clamp).
int gridIndex(double v);

// Takes `damage` from the victim's health, stopping at 0.
void applyDamage(colliobj *victim, int damage);
