// Immediate mode (glBegin ... glEnd) and client-array draws, both turned
// into the layer's vertices; and the assembly of GL's primitive types into
// independent triangles and lines, with flat shading applied.
#include "platform/web/webgl.h"

#include <algorithm>
#include <cstring>

namespace webgl {

namespace {

struct immediateStore {
  bool inside = false;
  GLenum mode = GL_TRIANGLES;
  std::vector<vertex> primitive;
  std::vector<vertex> assembled;
  std::vector<uint32_t> triangles;
};

immediateStore &I() {
  static immediateStore s;
  return s;
}

// One group (a triangle or a line) of `n` vertices taken from `in` at the
// given indices, `provoking` among them; under flat shading every vertex
// takes the provoking vertex's normal and colour and is lit from its place.
void emit(const std::vector<vertex> &in, std::initializer_list<size_t> group,
          size_t provoking, bool flat, std::vector<vertex> *out) {
  const vertex &p = in[provoking];
  for (size_t i : group) {
    vertex v = in[i];
    if (flat) {
      std::memcpy(v.normal, p.normal, sizeof v.normal);
      std::memcpy(v.colour, p.colour, sizeof v.colour);
      std::memcpy(v.lit, p.pos, sizeof v.lit);
    }
    out->push_back(v);
  }
}

} // namespace

bool assemble(GLenum mode, const std::vector<vertex> &in, bool flat,
              std::vector<vertex> *out, shape *kind) {
  out->clear();
  const size_t n = in.size();
  *kind = shape::triangles;
  switch (mode) {
  case GL_TRIANGLES:
    for (size_t i = 0; i + 2 < n; i += 3)
      emit(in, {i, i + 1, i + 2}, i + 2, flat, out);
    return true;
  case GL_TRIANGLE_STRIP:
    // Every other triangle is turned round, so that all keep one winding.
    for (size_t i = 0; i + 2 < n; ++i) {
      if (i % 2 == 0)
        emit(in, {i, i + 1, i + 2}, i + 2, flat, out);
      else
        emit(in, {i + 1, i, i + 2}, i + 2, flat, out);
    }
    return true;
  case GL_TRIANGLE_FAN:
    for (size_t i = 1; i + 1 < n; ++i)
      emit(in, {0, i, i + 1}, i + 1, flat, out);
    return true;
  case GL_QUADS:
    for (size_t i = 0; i + 3 < n; i += 4) {
      emit(in, {i, i + 1, i + 2}, i + 3, flat, out);
      emit(in, {i, i + 2, i + 3}, i + 3, flat, out);
    }
    return true;
  case GL_QUAD_STRIP:
    // Quad k has the corners 2k, 2k+1, 2k+3, 2k+2 in order round its edge.
    for (size_t i = 0; i + 3 < n; i += 2) {
      emit(in, {i, i + 1, i + 3}, i + 3, flat, out);
      emit(in, {i, i + 3, i + 2}, i + 3, flat, out);
    }
    return true;
  case GL_POLYGON:
    // A polygon's colour under flat shading is its first vertex's.
    for (size_t i = 1; i + 1 < n; ++i)
      emit(in, {0, i, i + 1}, 0, flat, out);
    return true;
  case GL_LINES:
    *kind = shape::lines;
    for (size_t i = 0; i + 1 < n; i += 2)
      emit(in, {i, i + 1}, i + 1, flat, out);
    return true;
  case GL_LINE_STRIP:
  case GL_LINE_LOOP:
    *kind = shape::lines;
    for (size_t i = 0; i + 1 < n; ++i)
      emit(in, {i, i + 1}, i + 1, flat, out);
    if (mode == GL_LINE_LOOP && n > 2)
      emit(in, {n - 1, 0}, 0, flat, out);
    return true;
  default:
    return false;
  }
}

bool assembleShared(GLenum mode, std::vector<vertex> *vertices, bool flat,
                    std::vector<uint32_t> *triangles) {
  std::vector<vertex> &v = *vertices;
  triangles->clear();
  // Each quad or polygon: its first corner, its size and its provoking
  // corner.
  auto shared = [&](uint32_t first, uint32_t n, uint32_t provoking) {
    if (flat)
      for (uint32_t i = first; i < first + n; ++i) {
        std::memcpy(v[i].normal, v[provoking].normal, sizeof v[i].normal);
        std::memcpy(v[i].colour, v[provoking].colour, sizeof v[i].colour);
        std::memcpy(v[i].lit, v[provoking].pos, sizeof v[i].lit);
      }
    for (uint32_t i = first + 1; i + 1 < first + n; ++i)
      triangles->insert(triangles->end(), {first, i, i + 1});
  };
  const uint32_t n = static_cast<uint32_t>(v.size());
  if (mode == GL_QUADS) {
    v.resize(n / 4 * 4);
    for (uint32_t q = 0; q + 3 < n; q += 4)
      shared(q, 4, q + 3);
    return true;
  }
  if (mode == GL_POLYGON) {
    if (n >= 3)
      shared(0, n, 0);
    return true;
  }
  return false;
}

bool insidePrimitive() { return I().inside; }

// A finished primitive: recorded into the list being compiled, fed back, or
// drawn.
void finishPrimitive(GLenum mode, std::vector<vertex> &primitive) {
  if (compilingList()) {
    recordGeometry(mode, primitive);
    return;
  }
  immediateStore &s = I();
  if (!feedbackMode() && primitive.size() <= kMostVertices &&
      assembleShared(mode, &primitive, flatShading(), &s.triangles)) {
    if (!s.triangles.empty())
      submitIndexed(shape::triangles, primitive, s.triangles.data(),
                    s.triangles.size());
    return;
  }
  shape kind;
  if (!assemble(mode, primitive, flatShading(), &s.assembled, &kind) ||
      s.assembled.empty())
    return;
  if (feedbackMode())
    feedBack(kind, s.assembled);
  else
    submit(kind, s.assembled);
}

} // namespace webgl

using namespace webgl;

namespace {

void addVertex(float x, float y, float z) {
  vertex v;
  v.pos[0] = x;
  v.pos[1] = y;
  v.pos[2] = z;
  currentAttributes(v.normal, v.tex, v.colour);
  std::memcpy(v.lit, v.pos, sizeof v.lit);
  // A vertex outside glBegin/glEnd draws nothing in GL.
  if (I().inside)
    I().primitive.push_back(v);
}

struct clientArray {
  bool enabled = false;
  int size = 0;
  GLsizei stride = 0;
  const float *data = nullptr;
};

struct clientArrays {
  clientArray vertices, normals, texCoords, colours;
  std::vector<vertex> gathered;
  std::vector<uint32_t> indices; // a draw's, widened
};

clientArrays &C() {
  static clientArrays c;
  return c;
}

clientArray *arrayFor(GLenum kind) {
  switch (kind) {
  case GL_VERTEX_ARRAY:
    return &C().vertices;
  case GL_NORMAL_ARRAY:
    return &C().normals;
  case GL_TEXTURE_COORD_ARRAY:
    return &C().texCoords;
  case GL_COLOR_ARRAY:
    return &C().colours;
  default:
    return nullptr;
  }
}

void point(clientArray &a, int size, GLenum type, GLsizei stride,
           const void *data) {
  // The game's arrays are all of floats.
  if (type != GL_FLOAT) {
    a.data = nullptr;
    return;
  }
  a.size = size;
  a.stride = stride != 0 ? stride : static_cast<GLsizei>(size * sizeof(float));
  a.data = static_cast<const float *>(data);
}

const float *element(const clientArray &a, size_t index) {
  return reinterpret_cast<const float *>(
      reinterpret_cast<const char *>(a.data) + index * a.stride);
}

// The vertex the enabled arrays give for `index`; attributes without an
// enabled array come from the current values, as in GL.
vertex gather(size_t index) {
  const clientArrays &c = C();
  vertex v;
  currentAttributes(v.normal, v.tex, v.colour);
  const float *p = element(c.vertices, index);
  v.pos[0] = p[0];
  v.pos[1] = c.vertices.size > 1 ? p[1] : 0;
  v.pos[2] = c.vertices.size > 2 ? p[2] : 0;
  if (c.normals.enabled && c.normals.data)
    std::memcpy(v.normal, element(c.normals, index), 3 * sizeof(float));
  if (c.texCoords.enabled && c.texCoords.data)
    std::memcpy(v.tex, element(c.texCoords, index), 2 * sizeof(float));
  if (c.colours.enabled && c.colours.data) {
    const float *col = element(c.colours, index);
    for (int k = 0; k < 4; ++k)
      v.colour[k] = k < c.colours.size ? col[k] : 1.0f;
  }
  std::memcpy(v.lit, v.pos, sizeof v.lit);
  return v;
}

template <typename Index>
void readIndices(const void *in, GLsizei count, std::vector<uint32_t> *out) {
  const Index *first = static_cast<const Index *>(in);
  out->assign(first, first + count);
}

bool sameColour(const vertex &a, const vertex &b) {
  // Compared as bits, as a flat triangle takes its last corner's colour
  // bit for bit.
  uint32_t x[4], y[4];
  std::memcpy(x, a.colour, sizeof x);
  std::memcpy(y, b.colour, sizeof y);
  return x[0] == y[0] && x[1] == y[1] && x[2] == y[2] && x[3] == y[3];
}

// True when every triangle of `indices` into `v` has one colour.
bool sameColours(const std::vector<vertex> &v,
                 const std::vector<uint32_t> &indices, size_t corners) {
  for (size_t t = 0; t + 2 < corners; t += 3) {
    const vertex &last = v[indices[t + 2]];
    if (!sameColour(v[indices[t]], last) ||
        !sameColour(v[indices[t + 1]], last))
      return false;
  }
  return true;
}

} // namespace

extern "C" {

void glBegin(GLenum mode) {
  immediateStore &s = I();
  s.inside = true;
  s.mode = mode;
  s.primitive.clear();
}

void glEnd() {
  immediateStore &s = I();
  if (!s.inside)
    return;
  s.inside = false;
  finishPrimitive(s.mode, s.primitive);
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { addVertex(x, y, z); }
void glVertex2f(GLfloat x, GLfloat y) { addVertex(x, y, 0); }
void glVertex3fv(const GLfloat *v) { addVertex(v[0], v[1], v[2]); }
void glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
  addVertex(static_cast<float>(x), static_cast<float>(y),
            static_cast<float>(z));
}
void glVertex4fv(const GLfloat *v) {
  // A homogeneous vertex with w = 0 lies at infinity, which the game never
  // draws; every other w divides out.
  float w = v[3] != 0 ? v[3] : 1.0f;
  addVertex(v[0] / w, v[1] / w, v[2] / w);
}

void glEnableClientState(GLenum kind) {
  if (clientArray *a = arrayFor(kind))
    a->enabled = true;
}

void glDisableClientState(GLenum kind) {
  if (clientArray *a = arrayFor(kind))
    a->enabled = false;
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const void *p) {
  point(C().vertices, size, type, stride, p);
}

void glNormalPointer(GLenum type, GLsizei stride, const void *p) {
  point(C().normals, 3, type, stride, p);
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void *p) {
  point(C().texCoords, size, type, stride, p);
}

void glColorPointer(GLint size, GLenum type, GLsizei stride, const void *p) {
  point(C().colours, size, type, stride, p);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type,
                    const void *indices) {
  clientArrays &c = C();
  if (!c.vertices.enabled || c.vertices.data == nullptr || count <= 0 ||
      indices == nullptr)
    return;
  std::vector<uint32_t> &at = c.indices;
  if (type == GL_UNSIGNED_INT)
    readIndices<GLuint>(indices, count, &at);
  else if (type == GL_UNSIGNED_SHORT)
    readIndices<GLushort>(indices, count, &at);
  else
    readIndices<GLubyte>(indices, count, &at);
  const auto [low, high] = std::minmax_element(at.begin(), at.end());
  const uint32_t lowest = *low, span = *high - lowest;
  // Triangles take each vertex of the used range once, and the triangles by
  // index: meshes and the effects' batches share most corners. Not when the
  // range holds more vertices than the draw has corners, or than a batch.
  if (mode == GL_TRIANGLES && !compilingList() && !feedbackMode() &&
      span < static_cast<uint32_t>(count) && span < kMostVertices) {
    // Appended: resizing would first zero every vertex.
    c.gathered.clear();
    for (uint32_t i = 0; i <= span; ++i)
      c.gathered.push_back(gather(lowest + i));
    for (uint32_t &i : at)
      i -= lowest;
    const size_t corners = static_cast<size_t>(count) / 3 * 3;
    // Flat shading changes nothing where the triangles are unlit and each
    // of one colour: they share their vertices too.
    if (flatShading() &&
        (lightingOn() || !sameColours(c.gathered, at, corners)))
      submitFlatIndexed(c.gathered, at.data(), corners);
    else
      submitIndexed(shape::triangles, c.gathered, at.data(), corners);
    return;
  }
  c.gathered.clear();
  for (uint32_t i : at)
    c.gathered.push_back(gather(i));
  finishPrimitive(mode, c.gathered);
}

} // extern "C"
