#include "effects/spheres.h"

#include <GL/freeglut.h>

#include <vector>

namespace {

// Display lists 1 to 6 are compiled by the environment code with fixed
// numbers, whenever it runs; our names must never collide with them.
const GLuint kHighestFixedList = 6;

struct sphereList {
  int slices, stacks;
  bool wire;
  GLuint list;
};

// A handful of entries at most (one per shape the effects use), so a linear
// scan is cheaper than any map.
std::vector<sphereList> &cache() {
  static std::vector<sphereList> lists;
  return lists;
}

// A fresh list name above the fixed ones. Names 1 to 6 that glGenLists hands
// out are kept allocated (and empty) so it never offers them again;
// compiling a fixed list into such a name later works as usual.
GLuint newListName() {
  GLuint name = glGenLists(1);
  while (name != 0 && name <= kHighestFixedList)
    name = glGenLists(1);
  return name;
}

void drawUnitSphere(bool wire, int slices, int stacks) {
  if (wire)
    glutWireSphere(1.0, slices, stacks);
  else
    glutSolidSphere(1.0, slices, stacks);
}

// The list holding a unit sphere, compiled on first use; 0 when none can be
// made (no names left, or a list is being compiled right now, where nesting
// glNewList is an error).
GLuint unitSphere(bool wire, int slices, int stacks) {
  for (const sphereList &e : cache())
    if (e.slices == slices && e.stacks == stacks && e.wire == wire)
      return e.list;
  GLint compiling = 0;
  glGetIntegerv(GL_LIST_INDEX, &compiling);
  if (compiling != 0)
    return 0;
  GLuint list = newListName();
  if (list == 0)
    return 0;
  glNewList(list, GL_COMPILE);
  drawUnitSphere(wire, slices, stacks);
  glEndList();
  cache().push_back({slices, stacks, wire, list});
  return list;
}

void drawSphere(bool wire, double radius, int slices, int stacks) {
  if (radius == 0.0)
    return;
  GLuint list = unitSphere(wire, slices, stacks);
  // The scale shortens the unit normals by 1 / radius; renormalise them while
  // lighting uses them, unless the caller already does.
  bool renormalise = glIsEnabled(GL_LIGHTING) && !glIsEnabled(GL_NORMALIZE);
  if (renormalise)
    glEnable(GL_NORMALIZE);
  glPushMatrix();
  glScaled(radius, radius, radius);
  if (list != 0)
    glCallList(list);
  else
    drawUnitSphere(wire, slices, stacks);
  glPopMatrix();
  if (renormalise)
    glDisable(GL_NORMALIZE);
}

} // namespace

void drawSolidSphere(double radius, int slices, int stacks) {
  drawSphere(false, radius, slices, stacks);
}

void drawWireSphere(double radius, int slices, int stacks) {
  drawSphere(true, radius, slices, stacks);
}
