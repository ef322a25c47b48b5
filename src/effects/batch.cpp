#include "effects/batch.h"

#include <GL/freeglut.h>

#include <cmath>
#include <vector>

#include "effects/particle.h"
#include "effects/spheres.h"
#include "render/environment.h"
#include "shell/globals.h"

namespace {

// The vertex arrays of the run being collected. One set serves every batch:
// a batch is flushed before anything else draws, so at most one holds
// vertices at a time, and the arrays keep their capacity from frame to frame
// instead of being allocated anew for hundreds of thousands of vertices.
struct runArrays {
  std::vector<float> positions;    // 3 per vertex
  std::vector<float> texCoords;    // 2 per vertex, sprites only
  std::vector<float> colours;      // 4 per vertex
  std::vector<unsigned> triangles; // 3 vertex indices per triangle
};

runArrays &arrays() {
  static runArrays a;
  return a;
}

void addColour(std::vector<float> &colours, const float rgba[4], size_t n) {
  for (size_t i = 0; i < n; ++i)
    colours.insert(colours.end(), rgba, rgba + 4);
}

// The sprite's three squares as triangles, in the order a strip of each
// square draws them: (0, 1, 2), then (2, 1, 3).
const int kStripTriangles[6] = {0, 1, 2, 2, 1, 3};

} // namespace

xform &xform::translate(double x, double y, double z) {
  for (auto &row : m)
    row[3] += row[0] * x + row[1] * y + row[2] * z;
  return *this;
}

xform &xform::rotate(double degrees, double x, double y, double z) {
  double len = std::sqrt(x * x + y * y + z * z);
  if (len == 0.0)
    return *this;
  x /= len;
  y /= len;
  z /= len;
  const double a = degrees * M_PI / 180.0;
  const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
  const double r[3][3] = {
      {x * x * t + c, x * y * t - z * s, x * z * t + y * s},
      {y * x * t + z * s, y * y * t + c, y * z * t - x * s},
      {z * x * t - y * s, z * y * t + x * s, z * z * t + c}};
  for (auto &row : m) {
    double old[3] = {row[0], row[1], row[2]};
    for (int j = 0; j < 3; ++j)
      row[j] = old[0] * r[0][j] + old[1] * r[1][j] + old[2] * r[2][j];
  }
  return *this;
}

xform &xform::scale(double x, double y, double z) {
  for (auto &row : m) {
    row[0] *= x;
    row[1] *= y;
    row[2] *= z;
  }
  return *this;
}

void xform::apply(const float p[3], float out[3]) const {
  for (int i = 0; i < 3; ++i)
    out[i] = static_cast<float>(m[i][0] * p[0] + m[i][1] * p[1] +
                                m[i][2] * p[2] + m[i][3]);
}

void effectBatch::startRun(runKind kind, const float rgba[4]) {
  if (run_ != kind)
    flush();
  run_ = kind;
  for (int i = 0; i < 4; ++i)
    lastColour_[i] = rgba[i];
}

void effectBatch::sprite(const xform &m, const float rgba[4]) {
  startRun(spriteRun, rgba);
  runArrays &a = arrays();
  for (const auto &square : spriteSquares) {
    const unsigned first = static_cast<unsigned>(a.positions.size() / 3);
    for (int k = 0; k < 4; ++k) {
      float p[3];
      m.apply(square[k], p);
      a.positions.insert(a.positions.end(), p, p + 3);
      a.texCoords.insert(a.texCoords.end(), spriteTexCoords[k],
                         spriteTexCoords[k] + 2);
    }
    for (int k : kStripTriangles)
      a.triangles.push_back(first + k);
  }
  addColour(a.colours, rgba, 12);
}

void effectBatch::sphere(const xform &m, double radius, int slices, int stacks,
                         const float rgba[4]) {
  startRun(sphereRun, rgba);
  if (radius == 0.0)
    return;
  xform placed = m;
  placed.scale(radius);
  const sphereMesh *mesh = unitSphereMesh(slices, stacks);
  if (mesh == nullptr) {
    // No geometry to copy (GL is compiling a list or in feedback mode): the
    // sphere draws itself, in its turn.
    flush();
    run_ = sphereRun;
    glDisable(GL_LIGHTING);
    glColor4fv(rgba);
    glPushMatrix();
    const GLdouble columns[16] = {
        placed.m[0][0], placed.m[1][0], placed.m[2][0], 0,
        placed.m[0][1], placed.m[1][1], placed.m[2][1], 0,
        placed.m[0][2], placed.m[1][2], placed.m[2][2], 0,
        placed.m[0][3], placed.m[1][3], placed.m[2][3], 1};
    glMultMatrixd(columns);
    drawSolidSphere(1.0, slices, stacks);
    glPopMatrix();
    return;
  }
  runArrays &a = arrays();
  const size_t n = mesh->points.size() / 3;
  const size_t first = a.positions.size();
  a.positions.resize(first + 3 * n);
  for (size_t i = 0; i < n; ++i)
    placed.apply(&mesh->points[3 * i], &a.positions[first + 3 * i]);
  addColour(a.colours, rgba, n);
  const unsigned base = static_cast<unsigned>(first / 3);
  for (unsigned k : mesh->triangles)
    a.triangles.push_back(base + k);
}

void effectBatch::flush() {
  if (run_ == noRun)
    return;
  runArrays &a = arrays();
  const GLsizei n = static_cast<GLsizei>(a.triangles.size());
  glDisable(GL_LIGHTING);
  if (n > 0) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, a.positions.data());
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, a.colours.data());
    if (run_ == spriteRun) {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, spriteTexture);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, 0, a.texCoords.data());
    }
    glDrawElements(GL_TRIANGLES, n, GL_UNSIGNED_INT, a.triangles.data());
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
  }
  // What the last effect's own drawing would have left: the sprite list
  // ends with texturing off, and every piece ends with lighting on.
  if (run_ == spriteRun)
    glDisable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  glColor4fv(lastColour_);
  a.positions.clear();
  a.texCoords.clear();
  a.colours.clear();
  a.triangles.clear();
  run_ = noRun;
}

void drawAlone(particle &effect) {
  effectBatch batch;
  effect.drawInto(batch);
}

void particle::drawInto(effectBatch &batch) {
  batch.flush();
  draw();
}
