// The GL state the game sets and reads back: enables, matrices, lighting,
// materials, textures, the viewport and the attribute stacks. What a batch
// is drawn with is compared when geometry joins it (drawKey), so setters of
// that state only record it, giving each new matrix and lighting value an
// id: the game's many state calls between primitives break a batch only
// where the state really differs. Calls that act on WebGL at once (clears,
// blending, the viewport, uploads) draw the waiting batch first.
#include "platform/web/webgl.h"

#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace webgl {

namespace {

// A matrix and its id: a matrix keeps its id while it stays on its stack,
// so popping back to it gives the id it had.
struct trackedMatrix {
  mat4 m;
  uint64_t id;
};

struct stateStore {
  enableState enables;
  bool flat = false;
  // Ids: 0 is the identity's and the default lighting's, which the layer's
  // own draws take without asking.
  uint64_t lastId = 0;
  std::vector<trackedMatrix> modelview{{mat4::identity(), ++lastId}};
  std::vector<trackedMatrix> projection{{mat4::identity(), ++lastId}};
  GLenum matrixMode = GL_MODELVIEW;
  materialState material;
  lightState light;
  uint64_t lights = ++lastId;
  // The modelview's normal matrix and the id of the modelview it is for.
  float normalMatrix[9];
  uint64_t normalMatrixOf = 0;
  GLuint boundTexture = 0;
  bool boundHasImage = false;
  std::set<GLuint> texturesWithImage;
  GLuint program = 0;
  GLint viewport[4] = {0, 0, 0, 0};
  GLint unpackAlignment = 4, packAlignment = 4;
  // Set in WebGL at once, and kept for a restored context.
  GLenum blend[2] = {GL_ONE, GL_ZERO};
  float clearColour[4] = {0, 0, 0, 0};
  float normal[3] = {0, 0, 1};
  float tex[2] = {0, 0};
  float colour[4] = {1, 1, 1, 1};
  struct pushed {
    GLbitfield mask;
    enableState enables;
    bool flat;
    GLenum matrixMode;
  };
  std::vector<pushed> attribStack;
  std::vector<GLint> clientAttribStack;
  GLint maxTextureSize = 0;
};

stateStore &S() {
  static stateStore s;
  return s;
}

// The stack the matrix calls work on; none for the texture matrix, which
// the game never sets and nothing would read: its calls do nothing.
std::vector<trackedMatrix> *currentStack() {
  stateStore &s = S();
  if (s.matrixMode == GL_PROJECTION)
    return &s.projection;
  if (s.matrixMode == GL_MODELVIEW)
    return &s.modelview;
  return nullptr;
}

void changeMatrix(const mat4 &m) {
  stateStore &s = S();
  if (currentStack() == nullptr)
    return;
  trackedMatrix &t = currentStack()->back();
  if (t.m == m)
    return;
  t.m = m;
  t.id = ++s.lastId;
}

bool *enableFlag(GLenum cap) {
  enableState &e = S().enables;
  switch (cap) {
  case GL_LIGHTING:
    return &e.lighting;
  case GL_LIGHT0:
    return &e.light0;
  case GL_NORMALIZE:
  case GL_RESCALE_NORMAL:
    return &e.normalize;
  case GL_TEXTURE_2D:
    return &e.texture2d;
  case GL_DEPTH_TEST:
    return &e.depthTest;
  case GL_BLEND:
    return &e.blend;
  case GL_CULL_FACE:
    return &e.cullFace;
  default:
    return nullptr;
  }
}

// Capabilities WebGL has itself are switched there too, after the waiting
// batch is drawn; the fixed-function ones live in the shader's uniforms.
bool webglCapability(GLenum cap) {
  return cap == GL_DEPTH_TEST || cap == GL_BLEND || cap == GL_CULL_FACE;
}

void setEnabled(GLenum cap, bool on) {
  bool *flag = enableFlag(cap);
  if (flag == nullptr || *flag == on)
    return;
  *flag = on;
  if (webglCapability(cap)) {
    flush();
    if (on)
      gpu::enable(cap);
    else
      gpu::disable(cap);
  }
}

// Sets `n` values of the light or the material, with a new id for the
// lighting when they change.
void changeLighting(float *to, const float *from, int n) {
  const size_t bytes = static_cast<size_t>(n) * sizeof(float);
  if (std::memcmp(to, from, bytes) == 0)
    return;
  std::memcpy(to, from, bytes);
  S().lights = ++S().lastId;
}

} // namespace

mat4 mat4::identity() {
  mat4 r{};
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
  return r;
}

mat4 mat4::operator*(const mat4 &b) const {
  mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float v = 0;
      for (int k = 0; k < 4; ++k)
        v += m[k * 4 + row] * b.m[c * 4 + k];
      r.m[c * 4 + row] = v;
    }
  return r;
}

bool mat4::operator==(const mat4 &b) const {
  return std::memcmp(m, b.m, sizeof m) == 0;
}

void mat4::transformPoint(const float in[3], float out[3]) const {
  for (int r = 0; r < 3; ++r)
    out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r];
}

void mat4::transformPoint4(const float in[4], float out[4]) const {
  for (int r = 0; r < 4; ++r)
    out[r] =
        m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
}

void mat4::normalMatrix(float out[9]) const {
  // a is the upper 3x3 block, a[col][row].
  const float a00 = m[0], a01 = m[1], a02 = m[2];
  const float a10 = m[4], a11 = m[5], a12 = m[6];
  const float a20 = m[8], a21 = m[9], a22 = m[10];
  // Cofactors: the inverse transpose is the cofactor matrix over the
  // determinant.
  float c[9] = {
      a11 * a22 - a12 * a21, a12 * a20 - a10 * a22, a10 * a21 - a11 * a20,
      a02 * a21 - a01 * a22, a00 * a22 - a02 * a20, a01 * a20 - a00 * a21,
      a01 * a12 - a02 * a11, a02 * a10 - a00 * a12, a00 * a11 - a01 * a10};
  float det = a00 * c[0] + a01 * c[1] + a02 * c[2];
  float inv = det != 0 ? 1.0f / det : 0.0f;
  // c[i*3+j] is the cofactor of column i, row j of a; the inverse transpose
  // keeps it at column i, row j.
  for (int i = 0; i < 9; ++i)
    out[i] = c[i] * inv;
}

bool drawState::sameAs(const drawState &o) const {
  return key.bits == o.key.bits && key.texture == o.key.texture &&
         key.program == o.key.program &&
         std::memcmp(&material, &o.material, sizeof material) == 0 &&
         std::memcmp(&light, &o.light, sizeof light) == 0 &&
         projection == o.projection && modelview == o.modelview;
}

drawKey currentKey(bool objectSpace) {
  const stateStore &s = S();
  const enableState &e = s.enables;
  drawKey k;
  k.bits = (e.lighting ? drawKey::lighting : 0) |
           (e.normalize ? drawKey::normalize : 0);
  k.texture = e.texture2d && s.boundHasImage ? s.boundTexture : 0;
  k.program = s.program;
  // A program of the game's own may read the light too.
  k.lights = e.lighting || s.program != 0 ? s.lights : 0;
  k.projection = s.projection.back().id;
  k.modelview = objectSpace ? s.modelview.back().id : 0;
  return k;
}

drawState currentDrawState(bool objectSpace) {
  const stateStore &s = S();
  drawState d;
  d.key = currentKey(objectSpace);
  if (d.key.lights != 0) {
    d.material = s.material;
    d.light = s.light;
  }
  d.projection = s.projection.back().m;
  if (objectSpace)
    d.modelview = s.modelview.back().m;
  return d;
}

bool usesOwnProgram() { return S().program != 0; }
bool lightingOn() { return S().enables.lighting; }

const mat4 &modelviewMatrix() { return S().modelview.back().m; }

const float *modelviewNormalMatrix() {
  stateStore &s = S();
  const trackedMatrix &mv = s.modelview.back();
  if (s.normalMatrixOf != mv.id) {
    mv.m.normalMatrix(s.normalMatrix);
    s.normalMatrixOf = mv.id;
  }
  return s.normalMatrix;
}

const mat4 &projectionMatrix() { return S().projection.back().m; }
bool flatShading() { return S().flat; }
void viewport(GLint out[4]) {
  std::memcpy(out, S().viewport, sizeof S().viewport);
}

void currentAttributes(float normal[3], float tex[2], float colour[4]) {
  const stateStore &s = S();
  std::memcpy(normal, s.normal, sizeof s.normal);
  std::memcpy(tex, s.tex, sizeof s.tex);
  std::memcpy(colour, s.colour, sizeof s.colour);
}

void setCurrentAttributes(const float normal[3], const float tex[2],
                          const float colour[4]) {
  stateStore &s = S();
  std::memcpy(s.normal, normal, sizeof s.normal);
  std::memcpy(s.tex, tex, sizeof s.tex);
  std::memcpy(s.colour, colour, sizeof s.colour);
}

GLint unpackAlignment() { return S().unpackAlignment; }

void unrecordable(const char *call) {
#ifndef NDEBUG
  // A debug build stops where a list would silently lose a call.
  if (compilingList()) {
    std::fprintf(stderr,
                 "ERROR: %s cannot be recorded in a display list: it runs at "
                 "once, while the list is compiled\n",
                 call);
    std::abort();
  }
#else
  (void)call;
#endif
}

bool toWindow(const float p[3], float out[3]) {
  const mat4 mvp = projectionMatrix() * modelviewMatrix();
  const float in[4] = {p[0], p[1], p[2], 1};
  float clip[4];
  mvp.transformPoint4(in, clip);
  const float w = clip[3];
  const bool inside = w > 0 && clip[0] >= -w && clip[0] <= w && clip[1] >= -w &&
                      clip[1] <= w && clip[2] >= -w && clip[2] <= w;
  const float divide = w != 0 ? w : 1.0f;
  const GLint *vp = S().viewport;
  out[0] = vp[0] + (clip[0] / divide + 1) * 0.5f * vp[2];
  out[1] = vp[1] + (clip[1] / divide + 1) * 0.5f * vp[3];
  out[2] = (clip[2] / divide + 1) * 0.5f; // depth range 0 to 1
  return inside;
}

void texImage(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h,
              GLint border, GLenum format, GLenum type, const void *pixels,
              GLint alignment) {
  stateStore &s = S();
  // A batch still waiting to be drawn with this texture must be drawn with
  // the image it had.
  flushUsing(s.boundTexture);
  bindTexture(s.boundTexture);
  s.texturesWithImage.insert(s.boundTexture);
  s.boundHasImage = s.boundTexture != 0;
  if (w < 0 || h < 0)
    return;
  // An alpha texture modulates the vertex colour's alpha alone: stored as
  // white with alpha, the shader's one modulation serves both kinds.
  if (format == GL_ALPHA && type == GL_UNSIGNED_BYTE && pixels != nullptr) {
    const unsigned char *a = static_cast<const unsigned char *>(pixels);
    std::vector<unsigned char> la(static_cast<size_t>(w) * h * 2);
    // Alpha rows are padded to the unpack alignment like any others.
    const size_t align = alignment > 0 ? static_cast<size_t>(alignment) : 1;
    const size_t stride = (static_cast<size_t>(w) + align - 1) / align * align;
    for (GLsizei y = 0; y < h; ++y)
      for (GLsizei x = 0; x < w; ++x) {
        la[2 * (static_cast<size_t>(y) * w + x)] = 255;
        la[2 * (static_cast<size_t>(y) * w + x) + 1] = a[y * stride + x];
      }
    withUnpackAlignment(1, [&] {
      gpu::texImage2D(target, level, GL_LUMINANCE_ALPHA, w, h, border,
                      GL_LUMINANCE_ALPHA, type, la.data());
    });
    keepImage(s.boundTexture, level, GL_LUMINANCE_ALPHA, w, h,
              GL_LUMINANCE_ALPHA, type, la.data(), 1);
    return;
  }
  // GL 1.0's component counts as internal formats: WebGL wants the format.
  GLint internalFormat = internal;
  if (internal == 3 || internal == GL_RGB8)
    internalFormat = GL_RGB;
  else if (internal == 4 || internal == GL_RGBA8)
    internalFormat = GL_RGBA;
  withUnpackAlignment(alignment, [&] {
    gpu::texImage2D(target, level, internalFormat, w, h, border, format, type,
                    pixels);
  });
  keepImage(s.boundTexture, level, internalFormat, w, h, format, type, pixels,
            alignment);
}

void reapplyState() {
  const stateStore &s = S();
  gpu::pixelStore(GL_UNPACK_ALIGNMENT, s.unpackAlignment);
  gpu::pixelStore(GL_PACK_ALIGNMENT, s.packAlignment);
  const enableState &e = s.enables;
  for (const auto &[cap, on] :
       {std::pair{GL_DEPTH_TEST, e.depthTest}, std::pair{GL_BLEND, e.blend},
        std::pair{GL_CULL_FACE, e.cullFace}})
    if (on)
      gpu::enable(cap);
  gpu::blendFunc(s.blend[0], s.blend[1]);
  gpu::clearColor(s.clearColour);
  gpu::viewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
}

} // namespace webgl

using namespace webgl;

// The recorded forms of the state calls: a display list replays them with
// their arguments as floats.
namespace {
void playEnable(const float *a) { glEnable(static_cast<GLenum>(a[0])); }
void playDisable(const float *a) { glDisable(static_cast<GLenum>(a[0])); }
void playBindTexture(const float *a) {
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(a[2]));
}
void playPushMatrix(const float *) { glPushMatrix(); }
void playPopMatrix(const float *) { glPopMatrix(); }
void playMultMatrix(const float *a) { glMultMatrixf(a); }
void playMaterial(const float *a) {
  glMaterialfv(static_cast<GLenum>(a[0]), static_cast<GLenum>(a[1]), a + 2);
}
void playShadeModel(const float *a) { glShadeModel(static_cast<GLenum>(a[0])); }

bool recorded(recordedCall call, std::initializer_list<float> args) {
  return record(call, args.begin(), static_cast<int>(args.size()));
}
} // namespace

extern "C" {

void glEnable(GLenum cap) {
  if (recorded(playEnable, {static_cast<float>(cap)}))
    return;
  setEnabled(cap, true);
}

void glDisable(GLenum cap) {
  if (recorded(playDisable, {static_cast<float>(cap)}))
    return;
  setEnabled(cap, false);
}

GLboolean glIsEnabled(GLenum cap) {
  bool *flag = enableFlag(cap);
  return flag != nullptr && *flag ? GL_TRUE : GL_FALSE;
}

void glShadeModel(GLenum mode) {
  if (recorded(playShadeModel, {static_cast<float>(mode)}))
    return;
  S().flat = mode == GL_FLAT;
}

void glMatrixMode(GLenum mode) {
  unrecordable("glMatrixMode");
  S().matrixMode = mode;
}

void glLoadIdentity() {
  unrecordable("glLoadIdentity");
  changeMatrix(mat4::identity());
}

void glMultMatrixf(const GLfloat *m) {
  mat4 b;
  std::memcpy(b.m, m, sizeof b.m);
  if (record(playMultMatrix, m, 16) || currentStack() == nullptr)
    return;
  changeMatrix(currentStack()->back().m * b);
}

void glMultMatrixd(const GLdouble *m) {
  GLfloat f[16];
  for (int i = 0; i < 16; ++i)
    f[i] = static_cast<GLfloat>(m[i]);
  glMultMatrixf(f);
}

void glPushMatrix() {
  if (recorded(playPushMatrix, {}) || currentStack() == nullptr)
    return;
  std::vector<trackedMatrix> &stack = *currentStack();
  stack.push_back(stack.back());
}

void glPopMatrix() {
  if (recorded(playPopMatrix, {}) || currentStack() == nullptr)
    return;
  std::vector<trackedMatrix> &stack = *currentStack();
  // Popping the last matrix is an error in GL, which leaves it as it is.
  if (stack.size() < 2)
    return;
  // The matrix below comes back with its id.
  stack.pop_back();
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
  if (x == 0 && y == 0 && z == 0)
    return;
  mat4 t = mat4::identity();
  t.m[12] = x;
  t.m[13] = y;
  t.m[14] = z;
  glMultMatrixf(t.m);
}

void glTranslated(GLdouble x, GLdouble y, GLdouble z) {
  glTranslatef(static_cast<float>(x), static_cast<float>(y),
               static_cast<float>(z));
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
  if (x == 1 && y == 1 && z == 1)
    return;
  mat4 t = mat4::identity();
  t.m[0] = x;
  t.m[5] = y;
  t.m[10] = z;
  glMultMatrixf(t.m);
}

void glScaled(GLdouble x, GLdouble y, GLdouble z) {
  glScalef(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
  double len = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
  if (len == 0 || angle == 0)
    return;
  double a = angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  double ux = x / len, uy = y / len, uz = z / len, t = 1 - c;
  // Column-major, as glRotate defines it.
  double r[16] = {ux * ux * t + c,
                  uy * ux * t + uz * s,
                  ux * uz * t - uy * s,
                  0,
                  ux * uy * t - uz * s,
                  uy * uy * t + c,
                  uy * uz * t + ux * s,
                  0,
                  ux * uz * t + uy * s,
                  uy * uz * t - ux * s,
                  uz * uz * t + c,
                  0,
                  0,
                  0,
                  0,
                  1};
  glMultMatrixd(r);
}

void glRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z) {
  glRotatef(static_cast<float>(angle), static_cast<float>(x),
            static_cast<float>(y), static_cast<float>(z));
}

void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n,
             GLdouble f) {
  double m[16] = {2 / (r - l),
                  0,
                  0,
                  0,
                  0,
                  2 / (t - b),
                  0,
                  0,
                  0,
                  0,
                  -2 / (f - n),
                  0,
                  -(r + l) / (r - l),
                  -(t + b) / (t - b),
                  -(f + n) / (f - n),
                  1};
  glMultMatrixd(m);
}

void glGetFloatv(GLenum pname, GLfloat *out) {
  switch (pname) {
  case GL_DEPTH_RANGE:
    out[0] = 0;
    out[1] = 1;
    return;
  case GL_MODELVIEW_MATRIX:
    std::memcpy(out, S().modelview.back().m.m, 16 * sizeof(float));
    return;
  case GL_PROJECTION_MATRIX:
    std::memcpy(out, S().projection.back().m.m, 16 * sizeof(float));
    return;
  default:
    out[0] = 0;
  }
}

void glGetIntegerv(GLenum pname, GLint *out) {
  switch (pname) {
  case GL_VIEWPORT:
    std::memcpy(out, S().viewport, sizeof S().viewport);
    return;
  case GL_LIST_INDEX:
    out[0] = 0;
    if (compilingList())
      out[0] = 1; // any name but 0 says "compiling"; the game asks no more
    return;
  case GL_RENDER_MODE:
    out[0] = feedbackMode() ? GL_FEEDBACK : GL_RENDER;
    return;
  case GL_UNPACK_ALIGNMENT:
    out[0] = S().unpackAlignment;
    return;
  case GL_MATRIX_MODE:
    out[0] = static_cast<GLint>(S().matrixMode);
    return;
  case GL_MAX_TEXTURE_SIZE:
    // Asked once: the answer never changes, and a query waits for the GPU.
    if (S().maxTextureSize == 0)
      gpu::integers(GL_MAX_TEXTURE_SIZE, &S().maxTextureSize);
    out[0] = S().maxTextureSize;
    return;
  default:
    gpu::integers(pname, out);
  }
}

void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  unrecordable("glViewport");
  // The game sets its viewport before its first frame: the layer's programs
  // are compiled then, not in a frame.
  prepare();
  flush();
  GLint *v = S().viewport;
  v[0] = x;
  v[1] = y;
  v[2] = w;
  v[3] = h;
  gpu::viewport(x, y, w, h);
}

void glClear(GLbitfield mask) {
  unrecordable("glClear");
  flush();
  gpu::clear(mask);
}

void glBlendFunc(GLenum s, GLenum d) {
  unrecordable("glBlendFunc");
  flush();
  S().blend[0] = s;
  S().blend[1] = d;
  gpu::blendFunc(s, d);
}

void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  unrecordable("glClearColor");
  float *c = S().clearColour;
  c[0] = r;
  c[1] = g;
  c[2] = b;
  c[3] = a;
  gpu::clearColor(c);
}

void glPolygonMode(GLenum, GLenum) {
  // The game only ever asks for filled polygons, WebGL's only kind.
}

void glPushAttrib(GLbitfield mask) {
  unrecordable("glPushAttrib");
  stateStore &s = S();
  s.attribStack.push_back({mask, s.enables, s.flat, s.matrixMode});
}

void glPopAttrib() {
  unrecordable("glPopAttrib");
  stateStore &s = S();
  if (s.attribStack.empty())
    return;
  stateStore::pushed p = s.attribStack.back();
  s.attribStack.pop_back();
  if (p.mask & GL_ENABLE_BIT) {
    const enableState &e = p.enables;
    const std::pair<GLenum, bool> saved[] = {
        {GL_LIGHTING, e.lighting},    {GL_LIGHT0, e.light0},
        {GL_NORMALIZE, e.normalize},  {GL_TEXTURE_2D, e.texture2d},
        {GL_DEPTH_TEST, e.depthTest}, {GL_BLEND, e.blend},
        {GL_CULL_FACE, e.cullFace}};
    for (const auto &[cap, on] : saved)
      setEnabled(cap, on);
  }
  if (p.mask & GL_LIGHTING_BIT)
    glShadeModel(p.flat ? GL_FLAT : GL_SMOOTH);
  if (p.mask & GL_TRANSFORM_BIT)
    s.matrixMode = p.matrixMode;
}

void glPushClientAttrib(GLbitfield) {
  unrecordable("glPushClientAttrib");
  S().clientAttribStack.push_back(S().unpackAlignment);
}

void glPopClientAttrib() {
  unrecordable("glPopClientAttrib");
  stateStore &s = S();
  if (s.clientAttribStack.empty())
    return;
  glPixelStorei(GL_UNPACK_ALIGNMENT, s.clientAttribStack.back());
  s.clientAttribStack.pop_back();
}

void glPixelStorei(GLenum pname, GLint value) {
  // WebGL 1 has no row length or skips; the game only resets them to 0.
  if (pname != GL_UNPACK_ALIGNMENT && pname != GL_PACK_ALIGNMENT)
    return;
  stateStore &st = S();
  GLint &now =
      pname == GL_UNPACK_ALIGNMENT ? st.unpackAlignment : st.packAlignment;
  // The game sets them around every text it draws: WebGL hears of changes.
  if (value == now)
    return;
  now = value;
  gpu::pixelStore(pname, value);
}

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  // Inside a display list too: the list's vertices take their colour from
  // here, and the list ends by setting the attributes it leaves.
  float *c = S().colour;
  c[0] = r;
  c[1] = g;
  c[2] = b;
  c[3] = a;
}

void glColor3f(GLfloat r, GLfloat g, GLfloat b) { glColor4f(r, g, b, 1); }
void glColor4fv(const GLfloat *v) { glColor4f(v[0], v[1], v[2], v[3]); }
void glColor3fv(const GLfloat *v) { glColor4f(v[0], v[1], v[2], 1); }

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
  float *n = S().normal;
  n[0] = x;
  n[1] = y;
  n[2] = z;
}

void glNormal3fv(const GLfloat *v) { glNormal3f(v[0], v[1], v[2]); }
void glNormal3d(GLdouble x, GLdouble y, GLdouble z) {
  glNormal3f(static_cast<float>(x), static_cast<float>(y),
             static_cast<float>(z));
}

void glTexCoord2f(GLfloat s, GLfloat t) {
  S().tex[0] = s;
  S().tex[1] = t;
}

void glTexCoord2fv(const GLfloat *v) { glTexCoord2f(v[0], v[1]); }
void glTexCoord2d(GLdouble s, GLdouble t) {
  glTexCoord2f(static_cast<float>(s), static_cast<float>(t));
}
// The third coordinate has no effect on 2D texturing.
void glTexCoord3fv(const GLfloat *v) { glTexCoord2f(v[0], v[1]); }

void glMaterialfv(GLenum face, GLenum pname, const GLfloat *v) {
  int n = pname == GL_SHININESS ? 1 : 4;
  float args[6] = {
      static_cast<float>(face), static_cast<float>(pname), 0, 0, 0, 0};
  std::memcpy(args + 2, v, n * sizeof(float));
  if (recordMaterial(playMaterial, args, 2 + n))
    return;
  // Without two-sided lighting GL lights every face with the front material.
  if (face == GL_BACK)
    return;
  materialState &m = S().material;
  switch (pname) {
  case GL_AMBIENT:
    changeLighting(m.ambient, v, 4);
    break;
  case GL_DIFFUSE:
    changeLighting(m.diffuse, v, 4);
    break;
  case GL_AMBIENT_AND_DIFFUSE:
    changeLighting(m.ambient, v, 4);
    changeLighting(m.diffuse, v, 4);
    break;
  case GL_SPECULAR:
    changeLighting(m.specular, v, 4);
    break;
  case GL_EMISSION:
    changeLighting(m.emission, v, 4);
    break;
  case GL_SHININESS:
    changeLighting(&m.shininess, v, 1);
    break;
  default:
    break;
  }
}

void glMaterialf(GLenum face, GLenum pname, GLfloat v) {
  glMaterialfv(face, pname, &v);
}

void glLightfv(GLenum light, GLenum pname, const GLfloat *v) {
  unrecordable("glLightfv");
  // The game lights its scene with light 0 alone.
  if (light != GL_LIGHT0)
    return;
  lightState &l = S().light;
  switch (pname) {
  case GL_AMBIENT:
    changeLighting(l.ambient, v, 4);
    break;
  case GL_DIFFUSE:
    changeLighting(l.diffuse, v, 4);
    break;
  case GL_SPECULAR:
    changeLighting(l.specular, v, 4);
    break;
  case GL_POSITION: {
    // GL keeps the position in eye space, moved by the modelview matrix of
    // the moment.
    float eye[4];
    S().modelview.back().m.transformPoint4(v, eye);
    changeLighting(l.position, eye, 4);
    break;
  }
  default:
    break;
  }
}

void glTexEnvi(GLenum, GLenum, GLint) {
  // The game only ever modulates, which the shader does.
}

void glBindTexture(GLenum target, GLuint name) {
  // Keyed by nothing: a list binding the texture it has bound already
  // records nothing.
  const float args[3] = {0, 0, static_cast<float>(name)};
  if (record(playBindTexture, args, 3, true))
    return;
  if (target != GL_TEXTURE_2D)
    return;
  // Bound in WebGL only when used: each draw binds the texture it needs,
  // and each texture call that goes to WebGL straight binds the game's.
  if (name == S().boundTexture)
    return;
  S().boundTexture = name;
  S().boundHasImage = S().texturesWithImage.count(name) != 0;
}

void glTexParameteri(GLenum target, GLenum pname, GLint value) {
  // A batch still waiting to be drawn with this texture must be drawn with
  // the parameters it had.
  flushUsing(S().boundTexture);
  bindTexture(S().boundTexture);
  // WebGL has no GL_CLAMP; the game's textures clamp to their edge.
  if (value == GL_CLAMP)
    value = GL_CLAMP_TO_EDGE;
  gpu::texParameter(target, pname, value);
  if (target == GL_TEXTURE_2D)
    keepParameter(S().boundTexture, pname, value);
}

void glTexParameterf(GLenum target, GLenum pname, GLfloat value) {
  glTexParameteri(target, pname, static_cast<GLint>(value));
}

void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei w,
                  GLsizei h, GLint border, GLenum format, GLenum type,
                  const void *pixels) {
  unrecordable("glTexImage2D");
  texImage(target, level, internal, w, h, border, format, type, pixels,
           S().unpackAlignment);
}

void glUseProgram(GLuint program) {
  unrecordable("glUseProgram");
  S().program = program;
}

void glUniform1f(GLint location, GLfloat v) {
  flush();
  // The game sets its uniforms right after making its program current.
  makeCurrent(S().program);
  gpu::uniform1f(location, v);
}

void glFinish() {
  flush();
  gpu::finish();
}

void glFlush() {
  flush();
  gpu::flush();
}

// WebGL has one drawing buffer to read from.
void glReadBuffer(GLenum) {}

void glReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                  GLenum type, void *pixels) {
  flush();
  gpu::readPixels(x, y, w, h, format, type, pixels);
}

} // extern "C"
