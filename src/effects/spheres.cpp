#include "effects/spheres.h"

#include <GL/freeglut.h>

#include <array>
#include <deque>
#include <map>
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

namespace {

struct sphereShape {
  int slices, stacks;
  sphereMesh mesh;
};

// A deque, so that the corners handed out stay where they are.
std::deque<sphereShape> &meshCache() {
  static std::deque<sphereShape> shapes;
  return shapes;
}

// glutSolidSphere fed back under an orthographic view of the cube -2..2 with
// the matrices at the identity otherwise; window coordinates are mapped back
// through the viewport and the depth range. False when GL cannot feed back
// now.
bool feedBackSphere(int slices, int stacks, sphereMesh *mesh) {
  GLint mode = 0, compiling = 0, viewport[4] = {0, 0, 0, 0};
  GLfloat depthRange[2] = {0, 1};
  glGetIntegerv(GL_RENDER_MODE, &mode);
  glGetIntegerv(GL_LIST_INDEX, &compiling);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetFloatv(GL_DEPTH_RANGE, depthRange);
  if (mode != GL_RENDER || compiling != 0 || viewport[2] <= 0 ||
      viewport[3] <= 0 || depthRange[1] == depthRange[0])
    return false;

  // Two triangles per slice and stack at most, each a token, a count and
  // three corners of three values.
  std::vector<GLfloat> buffer(11 * 2 * (slices + 1) * (stacks + 1) + 64);
  glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_TRANSFORM_BIT);
  glDisable(GL_CULL_FACE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(-2, 2, -2, 2, -2, 2);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  glutSolidSphere(1.0, slices, stacks);
  GLint used = glRenderMode(GL_RENDER);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
  if (used < 0)
    return false;

  // Corners shared by triangles feed back the very same values, so equal
  // values are one corner.
  std::map<std::array<float, 3>, unsigned> seen;
  auto corner = [&](const GLfloat *w) {
    double x = (w[0] - viewport[0]) * 2.0 / viewport[2] - 1.0;
    double y = (w[1] - viewport[1]) * 2.0 / viewport[3] - 1.0;
    double z =
        (w[2] - depthRange[0]) * 2.0 / (depthRange[1] - depthRange[0]) - 1.0;
    // The orthographic view halves x and y and turns z round.
    const std::array<float, 3> p = {static_cast<float>(2.0 * x),
                                    static_cast<float>(2.0 * y),
                                    static_cast<float>(-2.0 * z)};
    auto found = seen.find(p);
    if (found == seen.end()) {
      found = seen.emplace(p, mesh->points.size() / 3).first;
      mesh->points.insert(mesh->points.end(), p.begin(), p.end());
    }
    mesh->triangles.push_back(found->second);
  };
  for (GLint i = 0; i + 1 < used;) {
    GLenum token = static_cast<GLenum>(buffer[i++]);
    GLint n = static_cast<GLint>(buffer[i++]);
    // A sphere feeds back nothing but whole polygons.
    if (token != GL_POLYGON_TOKEN || n < 0 || n > (used - i) / 3)
      return false;
    // Polygons come back as triangles; anything larger becomes a fan.
    for (GLint k = 1; k + 1 < n; ++k) {
      corner(&buffer[i]);
      corner(&buffer[i + 3 * k]);
      corner(&buffer[i + 3 * (k + 1)]);
    }
    i += 3 * n;
  }
  return true;
}

} // namespace

const sphereMesh *unitSphereMesh(int slices, int stacks) {
  for (const sphereShape &e : meshCache())
    if (e.slices == slices && e.stacks == stacks)
      return &e.mesh;
  sphereMesh mesh;
  if (!feedBackSphere(slices, stacks, &mesh))
    return nullptr;
  meshCache().push_back({slices, stacks, std::move(mesh)});
  return &meshCache().back().mesh;
}
