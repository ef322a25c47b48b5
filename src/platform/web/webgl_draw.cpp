// Drawing on WebGL: the batch waiting to be drawn, the fixed-function
// program (GL's per-vertex lighting with one light, texturing that
// modulates), the game's own shaders rewritten for GLSL ES, and the
// uniforms each draw needs.
#include "platform/web/webgl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace webgl {

namespace {

// Attribute slots, the same in every program (bound before linking).
enum : GLuint {
  aPosition,
  aNormal,
  aTexCoord,
  aColour,
  aLit, // every vertex
  aAmbient,
  aDiffuse,
  aSpecular,
  aShininess, // a vertex's own material
  kAttributeCount
};
const char *const kAttributes[kAttributeCount] = {
    "a_position", "a_normal",  "a_texcoord", "a_colour",   "a_lit",
    "a_ambient",  "a_diffuse", "a_specular", "a_shininess"};

const char *kFixedVertex = R"(
attribute vec3 a_position;
attribute vec3 a_normal;
attribute vec2 a_texcoord;
attribute vec4 a_colour;
attribute vec3 a_lit;
uniform mat4 u_projection;
uniform mat4 u_modelview;
uniform mat3 u_normalMatrix;
uniform bool u_normalize;
uniform vec4 u_lightPosition;
#ifdef MATERIAL
attribute vec3 a_ambient;
attribute vec4 a_diffuse;
attribute vec3 a_specular;
attribute float a_shininess;
uniform vec3 u_emission;
uniform vec3 u_lightAmbient;
uniform vec3 u_lightDiffuse;
uniform vec3 u_lightSpecular;
#else
uniform vec3 u_ambient;  // emission + scene ambient + light ambient, by material
uniform vec3 u_diffuse;  // light diffuse * material diffuse
uniform vec3 u_specular; // light specular * material specular
uniform float u_alpha;   // material diffuse alpha
uniform float u_shininess;
#endif
varying vec4 v_colour;
varying vec2 v_texcoord;
void main() {
  gl_Position = u_projection * (u_modelview * vec4(a_position, 1.0));
  v_texcoord = a_texcoord;
#ifndef LIGHTING
  v_colour = clamp(a_colour, 0.0, 1.0);
#else
#ifdef MATERIAL
  // GL's scene ambient light is 0.2.
  vec3 ambient = u_emission + (0.2 + u_lightAmbient) * a_ambient;
  vec3 diffuse = u_lightDiffuse * a_diffuse.rgb;
  vec3 specular = u_lightSpecular * a_specular;
  float alpha = a_diffuse.a;
  float shininess = a_shininess;
#else
  vec3 ambient = u_ambient;
  vec3 diffuse = u_diffuse;
  vec3 specular = u_specular;
  float alpha = u_alpha;
  float shininess = u_shininess;
#endif
  vec3 n = u_normalMatrix * a_normal;
  if (u_normalize)
    n = normalize(n);
  vec3 at = (u_modelview * vec4(a_lit, 1.0)).xyz;
  vec3 l = u_lightPosition.w != 0.0 ? normalize(u_lightPosition.xyz - at)
                                    : normalize(u_lightPosition.xyz);
  float nl = max(dot(n, l), 0.0);
  vec3 h = normalize(l + vec3(0.0, 0.0, 1.0));
  float nh = max(dot(n, h), 0.0);
  // GL takes 0 to the power 0 as 1.
  float shine = nl > 0.0 ? (shininess > 0.0 ? pow(nh, shininess) : 1.0) : 0.0;
  vec3 c = ambient + nl * diffuse + shine * specular;
  v_colour = vec4(clamp(c, 0.0, 1.0), clamp(alpha, 0.0, 1.0));
#endif
}
)";

const char *kFixedFragment = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec4 v_colour;
varying vec2 v_texcoord;
void main() {
  vec4 c = v_colour;
#ifdef TEXTURING
  c *= texture2D(u_texture, v_texcoord);
#endif
#ifdef BITMAP
  // A bitmap draws nothing where its bits are 0, depth included.
  if (c.a == 0.0)
    discard;
#endif
  gl_FragColor = c;
}
)";

struct uniforms {
  GLint projection, modelview, mvp, normalMatrix, normalize, lightPosition,
      ambient, diffuse, specular, alpha, shininess, texture, emission,
      lightAmbient, lightDiffuse, lightSpecular;
  bool light; // any of the light's or material's
};

// The layer's own programs: GL's fixed pipeline in the few forms the game
// uses, each compiled with only what it needs (software WebGL runs every
// instruction of a shader for every vertex and fragment, branches or not).
enum variant : unsigned {
  lit = 1,
  textured = 2,
  bitmap = 4,
  ownMaterial = 8,
  kVariants = 16
};

// The forms a draw can take: glyphs are textured and unlit, and only lit
// geometry carries its own material.
const unsigned kDrawnVariants[] = {0,
                                   lit,
                                   textured,
                                   lit | textured,
                                   textured | bitmap,
                                   lit | ownMaterial,
                                   lit | textured | ownMaterial};

// What a batch's vertices are uploaded as: what its program reads. The
// layer's unlit programs read no normal and no lit point, its lit ones no
// colour; a program of the game's own reads no lit point, and may read the
// rest.
enum class uploadFormat { full, lit, plain };

struct litVertex {
  float pos[3];
  float normal[3];
  float tex[2];
  float lit[3];
};

struct plainVertex {
  float pos[3];
  float tex[2];
  float colour[4];
};

struct programInfo {
  uniforms u;
  // Whether it reads the normal array: a program of the game's own that
  // does not is uploaded as plainVertex.
  bool readsNormals = true;
  bool uploaded = false;
  drawKey key; // what its uniforms hold
};

// WebGL's bindings as the layer last set them, so that each is set only
// when it changes.
struct bindings {
  GLuint program = 0;
  GLuint arrayBuffer = 0;
  GLuint vertexPointers = 0; // the buffer the vertex arrays point into
  uploadFormat pointersAs = uploadFormat::full; // and what they read there
  GLuint materialPointers = 0; // the buffer the material arrays point into
  bool materialArrays = false; // the material arrays enabled
  GLuint elementBuffer = 0;
  GLuint texture = 0;
};

struct drawStore {
  GLuint fixed[kVariants] = {};
  std::map<GLuint, programInfo> programs;
  std::map<GLuint, GLenum> shaderKinds;
  GLuint stream = 0;
  GLuint indexBuffer = 0;
  bindings bound;
  batch waiting;
  // The waiting batch as uploaded, when not as it is; only ever grown, so
  // that they are not cleared for every batch.
  std::vector<litVertex> lit;
  std::vector<plainVertex> plain;
  shape waitingKind = shape::triangles;
  drawState waitingState;
  bool listening = false; // for a restored context
};

drawStore &D() {
  static drawStore s;
  return s;
}

// Says on the console when the layer's own shader or program failed (`ok`
// false), with WebGL's log. Asked only while the layer starts up.
template <typename GetLog>
void reportFailure(bool ok, GLuint object, GetLog getLog, const char *what) {
  if (ok)
    return;
  char log[1024] = "";
  getLog(object, sizeof log, log);
  std::fprintf(stderr, "ERROR: the drawing %s: %s\n", what, log);
}

GLuint compileShader(GLenum kind, const std::string &source) {
  GLuint shader = gpu::createShader(kind);
  gpu::shaderSource(shader, source.c_str());
  gpu::compileShader(shader);
  reportFailure(gpu::shaderParameter(shader, GL_COMPILE_STATUS), shader,
                gpu::shaderLog, "shader did not compile");
  return shader;
}

void bindAttributes(GLuint program) {
  for (GLuint i = 0; i < kAttributeCount; ++i)
    gpu::bindAttribLocation(program, i, kAttributes[i]);
}

programInfo &info(GLuint program) {
  drawStore &s = D();
  auto found = s.programs.find(program);
  if (found != s.programs.end())
    return found->second;
  programInfo p;
  auto at = [program](const char *name) {
    return gpu::uniformLocation(program, name);
  };
  uniforms &u = p.u;
  u = {at("u_projection"),
       at("u_modelview"),
       at("u_mvp"),
       at("u_normalMatrix"),
       at("u_normalize"),
       at("u_lightPosition"),
       at("u_ambient"),
       at("u_diffuse"),
       at("u_specular"),
       at("u_alpha"),
       at("u_shininess"),
       at("u_texture"),
       at("u_emission"),
       at("u_lightAmbient"),
       at("u_lightDiffuse"),
       at("u_lightSpecular"),
       false};
  for (GLint l :
       {u.lightPosition, u.ambient, u.diffuse, u.specular, u.alpha, u.shininess,
        u.emission, u.lightAmbient, u.lightDiffuse, u.lightSpecular})
    u.light = u.light || l >= 0;
  // An attribute the program never reads is not active: -1.
  p.readsNormals = gpu::attribLocation(program, kAttributes[aNormal]) >= 0;
  return s.programs.emplace(program, p).first->second;
}

GLuint fixedProgram(unsigned v) {
  drawStore &s = D();
  if (s.fixed[v] != 0)
    return s.fixed[v];
  std::string defines;
  if (v & lit)
    defines += "#define LIGHTING\n";
  if (v & textured)
    defines += "#define TEXTURING\n";
  if (v & bitmap)
    defines += "#define BITMAP\n";
  if (v & ownMaterial)
    defines += "#define MATERIAL\n";
  GLuint program = gpu::createProgram();
  gpu::attachShader(program,
                    compileShader(GL_VERTEX_SHADER, defines + kFixedVertex));
  gpu::attachShader(
      program, compileShader(GL_FRAGMENT_SHADER, defines + kFixedFragment));
  bindAttributes(program);
  gpu::linkProgram(program);
  reportFailure(gpu::programParameter(program, GL_LINK_STATUS), program,
                gpu::programLog, "program did not link");
  s.fixed[v] = program;
  // Its uniform locations are asked now too, not during a frame.
  info(program);
  return program;
}

// Where a run of attribute slots, from `first`, lies in a buffer's records.
struct arrayLayout {
  GLuint first;
  GLsizei stride;
  struct part {
    GLint size;
    size_t offset;
  } parts[5];
  int count;
};

const arrayLayout kVertexArrays = {aPosition,
                                   sizeof(vertex),
                                   {{3, offsetof(vertex, pos)},
                                    {3, offsetof(vertex, normal)},
                                    {2, offsetof(vertex, tex)},
                                    {4, offsetof(vertex, colour)},
                                    {3, offsetof(vertex, lit)}},
                                   5};
// Arrays a program does not read point at the positions, inside each
// record, as WebGL checks every enabled array against the buffer's size.
const arrayLayout kLitArrays = {aPosition,
                                sizeof(litVertex),
                                {{3, offsetof(litVertex, pos)},
                                 {3, offsetof(litVertex, normal)},
                                 {2, offsetof(litVertex, tex)},
                                 {4, offsetof(litVertex, pos)},
                                 {3, offsetof(litVertex, lit)}},
                                5};
const arrayLayout kPlainArrays = {aPosition,
                                  sizeof(plainVertex),
                                  {{3, offsetof(plainVertex, pos)},
                                   {3, offsetof(plainVertex, pos)},
                                   {2, offsetof(plainVertex, tex)},
                                   {4, offsetof(plainVertex, colour)},
                                   {3, offsetof(plainVertex, pos)}},
                                  5};
const arrayLayout kMaterialArrays = {aAmbient,
                                     sizeof(vertexMaterial),
                                     {{3, offsetof(vertexMaterial, ambient)},
                                      {4, offsetof(vertexMaterial, diffuse)},
                                      {3, offsetof(vertexMaterial, specular)},
                                      {1, offsetof(vertexMaterial, shininess)}},
                                     4};

// Points the arrays of `layout` into the bound array buffer.
void pointArrays(const arrayLayout &layout) {
  for (int i = 0; i < layout.count; ++i)
    gpu::attribPointer(layout.first + static_cast<GLuint>(i),
                       layout.parts[i].size, layout.stride,
                       layout.parts[i].offset);
}

void bindArrayBuffer(GLuint buffer) {
  bindings &b = D().bound;
  if (b.arrayBuffer == buffer)
    return;
  gpu::bindBuffer(GL_ARRAY_BUFFER, buffer);
  b.arrayBuffer = buffer;
}

// Points the vertex arrays into `buffer`, of records of `format`. An array
// keeps pointing into the buffer it was pointed at however often that
// buffer is refilled.
void useVertices(GLuint buffer, uploadFormat format) {
  bindings &b = D().bound;
  bindArrayBuffer(buffer);
  if (b.vertexPointers == buffer && b.pointersAs == format)
    return;
  b.vertexPointers = buffer;
  b.pointersAs = format;
  pointArrays(format == uploadFormat::plain ? kPlainArrays
              : format == uploadFormat::lit ? kLitArrays
                                            : kVertexArrays);
}

// Points the material arrays into `buffer`, or with 0 turns them off: an
// enabled array must cover every vertex a draw reads, and only a display
// list's draws have a material buffer beside them.
void useMaterials(GLuint buffer) {
  bindings &b = D().bound;
  if (buffer == 0) {
    if (b.materialArrays)
      for (GLuint slot = aAmbient; slot < kAttributeCount; ++slot)
        gpu::disableArray(slot);
    b.materialArrays = false;
    return;
  }
  if (!b.materialArrays)
    for (GLuint slot = aAmbient; slot < kAttributeCount; ++slot)
      gpu::enableArray(slot);
  b.materialArrays = true;
  if (b.materialPointers == buffer)
    return;
  b.materialPointers = buffer;
  bindArrayBuffer(buffer);
  pointArrays(kMaterialArrays);
}

void bindElementBuffer(GLuint buffer) {
  bindings &b = D().bound;
  if (b.elementBuffer == buffer)
    return;
  gpu::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
  b.elementBuffer = buffer;
}

// Sets the uniforms of `program` for `d`, skipping what it holds already.
void upload(GLuint program, const drawState &d) {
  programInfo &p = info(program);
  const uniforms &u = p.u;
  const bool all = !p.uploaded;
  const drawKey &k = d.key, &was = p.key;
  const bool projection = all || k.projection != was.projection;
  const bool modelview = all || k.modelview != was.modelview;
  if (projection)
    gpu::uniformMatrix4(u.projection, d.projection.m);
  if (modelview) {
    gpu::uniformMatrix4(u.modelview, d.modelview.m);
    if (u.normalMatrix >= 0) {
      float n[9];
      d.modelview.normalMatrix(n);
      gpu::uniformMatrix3(u.normalMatrix, n);
    }
  }
  if ((projection || modelview) && u.mvp >= 0)
    gpu::uniformMatrix4(u.mvp, (d.projection * d.modelview).m);
  const uint32_t normalize = k.bits & drawKey::normalize;
  if (u.normalize >= 0 && (all || normalize != (was.bits & drawKey::normalize)))
    gpu::uniform1i(u.normalize, normalize ? 1 : 0);
  if (u.light && (all || k.lights != was.lights)) {
    const lightState &l = d.light;
    const materialState &m = d.material;
    // GL's default scene ambient light.
    const float scene = 0.2f;
    float ambient[3], diffuse[3], specular[3];
    for (int i = 0; i < 3; ++i) {
      ambient[i] =
          m.emission[i] + scene * m.ambient[i] + l.ambient[i] * m.ambient[i];
      diffuse[i] = l.diffuse[i] * m.diffuse[i];
      specular[i] = l.specular[i] * m.specular[i];
    }
    gpu::uniform4fv(u.lightPosition, l.position);
    gpu::uniform3fv(u.emission, m.emission);
    gpu::uniform3fv(u.lightAmbient, l.ambient);
    gpu::uniform3fv(u.lightDiffuse, l.diffuse);
    gpu::uniform3fv(u.lightSpecular, l.specular);
    gpu::uniform3fv(u.ambient, ambient);
    gpu::uniform3fv(u.diffuse, diffuse);
    gpu::uniform3fv(u.specular, specular);
    gpu::uniform1f(u.alpha, m.diffuse[3]);
    gpu::uniform1f(u.shininess, m.shininess);
  }
  if (all && u.texture >= 0)
    gpu::uniform1i(u.texture, 0);
  p.key = k;
  p.uploaded = true;
}

uploadFormat formatFor(const drawKey &k) {
  if (k.program != 0)
    return info(k.program).readsNormals ? uploadFormat::full
                                        : uploadFormat::plain;
  return k.bits & drawKey::lighting ? uploadFormat::lit : uploadFormat::plain;
}

// Draws `count` vertices from `first` of `buffer` with state `d` (with
// `indexed`, the first `count` indices of the index buffer); with
// `materials`, each vertex lit with its own material from that buffer. The
// buffer holds records of `format`.
void draw(const drawState &d, GLuint buffer, shape kind, int first, int count,
          GLuint materials = 0, bool indexed = false,
          uploadFormat format = uploadFormat::full) {
  prepare();
  const drawKey &k = d.key;
  const bool lights = k.bits & drawKey::lighting;
  const bool own = lights && materials != 0;
  const unsigned v = (lights ? lit : 0) | (k.texture != 0 ? textured : 0) |
                     (k.bits & drawKey::window ? bitmap : 0) |
                     (own ? ownMaterial : 0);
  GLuint program = k.program != 0 ? k.program : fixedProgram(v);
  makeCurrent(program);
  upload(program, d);
  useMaterials(own ? materials : 0);
  useVertices(buffer, format);
  // The layer's untextured programs sample nothing: whatever is bound stays.
  if (k.texture != 0 || k.program != 0)
    bindTexture(k.texture);
  const GLenum mode = kind == shape::lines ? GL_LINES : GL_TRIANGLES;
  if (indexed)
    gpu::drawElements16(mode, count);
  else
    gpu::drawArrays(mode, first, count);
}

// Moves object-space vertices of the waiting batch's state into eye space:
// their positions, and where the batch is lit their normals and the points
// they are lit from (unlit, the layer's programs read neither).
void toEye(std::vector<vertex> &v, size_t from) {
  const mat4 &mv = modelviewMatrix();
  if (!(D().waitingState.key.bits & drawKey::lighting)) {
    for (size_t i = from; i < v.size(); ++i) {
      float p[3];
      mv.transformPoint(v[i].pos, p);
      std::memcpy(v[i].pos, p, sizeof p);
    }
    return;
  }
  const float *n = modelviewNormalMatrix();
  for (size_t i = from; i < v.size(); ++i) {
    vertex &x = v[i];
    // Smooth shading lights a vertex from its own place.
    const bool litHere =
        x.lit[0] == x.pos[0] && x.lit[1] == x.pos[1] && x.lit[2] == x.pos[2];
    float p[3];
    mv.transformPoint(x.pos, p);
    if (litHere) {
      std::memcpy(x.lit, p, sizeof p);
    } else {
      float l[3];
      mv.transformPoint(x.lit, l);
      std::memcpy(x.lit, l, sizeof l);
    }
    std::memcpy(x.pos, p, sizeof p);
    const float a = x.normal[0], b = x.normal[1], c = x.normal[2];
    x.normal[0] = n[0] * a + n[3] * b + n[6] * c;
    x.normal[1] = n[1] * a + n[4] * b + n[7] * c;
    x.normal[2] = n[2] * a + n[5] * b + n[8] * c;
  }
}

// Makes the waiting batch one of `kind` drawn with `key`, drawing what waits
// first when it is drawn otherwise. The key is compared first; only when it
// differs are the values behind it taken (`values()`) and compared.
template <typename Values>
void waitWith(const drawKey &key, shape kind, Values values) {
  drawStore &s = D();
  drawState &w = s.waitingState;
  if (s.waitingKind == kind && w.key == key)
    return;
  drawState d = values();
  if (!s.waiting.vertices.empty()) {
    if (s.waitingKind == kind && d.sameAs(w)) {
      w.key = key;
      return;
    }
    flush();
  }
  s.waitingKind = kind;
  w = d;
}

// Adds triangles or lines of `vertices` by index to the waiting batch,
// each vertex once.
void joinIndexed(std::vector<vertex> &vertices, const uint32_t *indices,
                 size_t count, bool eyeSpace) {
  drawStore &s = D();
  if (eyeSpace)
    toEye(vertices, 0);
  if (!appendIndexed(s.waiting, vertices, indices, count)) {
    flush();
    appendIndexed(s.waiting, vertices, indices, count);
  }
}

// Adds flat-shaded triangles of `vertices` by index, each corner its own.
void joinFlat(std::vector<vertex> &vertices, const uint32_t *indices,
              size_t count, bool eyeSpace) {
  if (eyeSpace)
    toEye(vertices, 0);
  for (size_t done = 0; done + 3 <= count;) {
    const size_t n =
        appendFlat(D().waiting, vertices, indices + done, count - done);
    if (n == 0)
      flush();
    done += n;
  }
}

// Adds independent groups, every vertex its own.
void join(shape kind, const std::vector<vertex> &geometry, bool eyeSpace) {
  batch &b = D().waiting;
  const size_t per = kind == shape::lines ? 2 : 3;
  for (size_t from = 0; from + per <= geometry.size();) {
    const size_t at = b.vertices.size();
    const size_t n =
        appendCorners(b, geometry.data() + from, geometry.size() - from, per);
    if (n == 0) {
      flush();
      continue;
    }
    if (eyeSpace)
      toEye(b.vertices, at);
    from += n;
  }
}

// Geometry from the game's calls joins the waiting batch with the current
// state: in object space for a program of the game's own, which computes
// from there itself, in eye space for the layer's.
void waitWithCurrent(shape kind, bool objectSpace) {
  waitWith(currentKey(objectSpace), kind,
           [objectSpace] { return currentDrawState(objectSpace); });
}

// The fields of each vertex its program reads, into `out`.
void copyFields(const vertex &v, litVertex &l) {
  std::memcpy(l.pos, v.pos, sizeof l.pos);
  std::memcpy(l.normal, v.normal, sizeof l.normal);
  std::memcpy(l.tex, v.tex, sizeof l.tex);
  std::memcpy(l.lit, v.lit, sizeof l.lit);
}
void copyFields(const vertex &v, plainVertex &p) {
  std::memcpy(p.pos, v.pos, sizeof p.pos);
  std::memcpy(p.tex, v.tex, sizeof p.tex);
  std::memcpy(p.colour, v.colour, sizeof p.colour);
}
template <typename Record>
const Record *pack(const std::vector<vertex> &in, std::vector<Record> &out) {
  if (out.size() < in.size())
    out.resize(in.size());
  for (size_t i = 0; i < in.size(); ++i)
    copyFields(in[i], out[i]);
  return out.data();
}

} // namespace

void prepare() {
  drawStore &s = D();
  if (s.stream != 0)
    return;
  if (!s.listening)
    gpu::listenForRestore();
  s.listening = true;
  gpu::genBuffer(&s.stream);
  gpu::genBuffer(&s.indexBuffer);
  for (GLuint i = aPosition; i < aAmbient; ++i)
    gpu::enableArray(i);
  // Compiling in the middle of a frame would stall it.
  for (unsigned v : kDrawnVariants)
    fixedProgram(v);
}

void submit(shape kind, const std::vector<vertex> &geometry) {
  const bool objectSpace = usesOwnProgram();
  waitWithCurrent(kind, objectSpace);
  join(kind, geometry, !objectSpace);
}

void submitIndexed(shape kind, std::vector<vertex> &vertices,
                   const uint32_t *indices, size_t count) {
  const bool objectSpace = usesOwnProgram();
  waitWithCurrent(kind, objectSpace);
  joinIndexed(vertices, indices, count, !objectSpace);
}

void submitFlatIndexed(std::vector<vertex> &vertices, const uint32_t *indices,
                       size_t count) {
  const bool objectSpace = usesOwnProgram();
  waitWithCurrent(shape::triangles, objectSpace);
  joinFlat(vertices, indices, count, !objectSpace);
}

void submitWindow(GLuint texture, const std::vector<vertex> &geometry) {
  // Unlit, textured with the glyphs, with no matrix.
  drawKey key;
  key.bits = drawKey::window;
  key.texture = texture;
  waitWith(key, shape::triangles, [&key] {
    drawState d;
    d.key = key;
    return d;
  });
  join(shape::triangles, geometry, false);
}

void flush() {
  drawStore &s = D();
  batch &b = s.waiting;
  if (b.vertices.empty())
    return;
  prepare();
  // The stream buffers are respecified whole each time, so WebGL never
  // waits for the draw that used their last contents.
  bindArrayBuffer(s.stream);
  const uploadFormat format = formatFor(s.waitingState.key);
  const size_t n = b.vertices.size();
  if (format == uploadFormat::lit)
    gpu::bufferData(GL_ARRAY_BUFFER, n * sizeof(litVertex),
                    pack(b.vertices, s.lit), GL_STREAM_DRAW);
  else if (format == uploadFormat::plain)
    gpu::bufferData(GL_ARRAY_BUFFER, n * sizeof(plainVertex),
                    pack(b.vertices, s.plain), GL_STREAM_DRAW);
  else
    gpu::bufferData(GL_ARRAY_BUFFER, n * sizeof(vertex), b.vertices.data(),
                    GL_STREAM_DRAW);
  const bool indexed = !b.counting;
  if (indexed) {
    bindElementBuffer(s.indexBuffer);
    gpu::bufferData(GL_ELEMENT_ARRAY_BUFFER,
                    b.indices.size() * sizeof(uint16_t), b.indices.data(),
                    GL_STREAM_DRAW);
  }
  const int count = static_cast<int>(b.corners());
  b.clear();
  draw(s.waitingState, s.stream, s.waitingKind, 0, count, 0, indexed, format);
}

void flushUsing(GLuint texture) {
  if (texture != 0 && D().waitingState.key.texture == texture)
    flush();
}

void drawBuffer(GLuint buffer, shape kind, int first, int count,
                GLuint materials) {
  flush();
  if (feedbackMode())
    return;
  draw(currentDrawState(true), buffer, kind, first, count, materials);
}

GLuint makeBuffer(const void *data, size_t bytes) {
  flush();
  GLuint buffer = 0;
  gpu::genBuffer(&buffer);
  bindArrayBuffer(buffer);
  gpu::bufferData(GL_ARRAY_BUFFER, bytes, data, GL_STATIC_DRAW);
  return buffer;
}

void deleteBuffer(GLuint buffer) {
  if (buffer == 0)
    return;
  gpu::deleteBuffer(buffer);
  // WebGL unbinds a deleted buffer; a new one may be given its name.
  bindings &b = D().bound;
  for (GLuint *name : {&b.arrayBuffer, &b.vertexPointers, &b.materialPointers})
    if (*name == buffer)
      *name = 0;
}

void forgetDrawObjects() {
  drawStore &s = D();
  for (GLuint &program : s.fixed) {
    gpu::forget(gpu::table::programs, program);
    program = 0;
  }
  for (GLuint *buffer : {&s.stream, &s.indexBuffer}) {
    gpu::forget(gpu::table::buffers, *buffer);
    *buffer = 0;
  }
  // A fresh context has nothing bound and no array enabled; a program's
  // uniforms are asked for again, and set whole on its next draw.
  s.bound = bindings();
  s.programs.clear();
}

void relink(GLuint program) {
  bindAttributes(program);
  gpu::linkKeepingUniformIds(program);
  D().programs.erase(program);
  if (gpu::programParameter(program, GL_LINK_STATUS))
    info(program);
}

void makeCurrent(GLuint program) {
  bindings &b = D().bound;
  if (program == b.program)
    return;
  gpu::useProgram(program);
  b.program = program;
}

void bindTexture(GLuint texture) {
  bindings &b = D().bound;
  if (texture == b.texture)
    return;
  gpu::bindTexture2D(texture);
  b.texture = texture;
}

// Rewrites GLSL 1.20 for the fixed-function desktop into GLSL ES 1.00: the
// version line goes, and GL's built-in attributes and uniforms become the
// layer's own, which every draw feeds.
std::string rewriteShader(GLenum kind, const std::string &source) {
  std::string text = source;
  if (text.compare(0, 8, "#version") == 0) {
    size_t end = text.find('\n');
    text = end == std::string::npos ? "" : text.substr(end + 1);
  }
  const std::string light = "gl_LightSource[0].position";
  for (size_t at = text.find(light); at != std::string::npos;
       at = text.find(light, at))
    text.replace(at, light.size(), "u_lightPosition");
  const bool vertexShader = kind == GL_VERTEX_SHADER;
  static const std::map<std::string, std::string> names = {
      {"gl_Vertex", "a_position"},
      {"gl_Normal", "a_normal"},
      {"gl_MultiTexCoord0", "a_texcoord"},
      {"gl_FrontColor", "v_colour"},
      {"gl_ModelViewMatrix", "u_modelview"},
      {"gl_ProjectionMatrix", "u_projection"},
      {"gl_ModelViewProjectionMatrix", "u_mvp"},
      {"gl_NormalMatrix", "u_normalMatrix"}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = i;
      while (
          j < text.size() &&
          (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_'))
        ++j;
      std::string word = text.substr(i, j - i);
      auto found = names.find(word);
      if (word == "gl_Color")
        out += vertexShader ? "a_colour" : "v_colour";
      else if (found != names.end())
        out += found->second;
      else
        out += word;
      i = j;
    } else {
      out += c;
      ++i;
    }
  }
  std::string head =
      vertexShader
          ? "precision highp float;\n"
            "attribute vec4 a_position;\nattribute vec3 a_normal;\n"
            "attribute vec4 a_texcoord;\nattribute vec4 a_colour;\n"
            "uniform mat4 u_modelview;\nuniform mat4 u_projection;\n"
            "uniform mat4 u_mvp;\nuniform mat3 u_normalMatrix;\n"
          : "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n"
            "#else\nprecision mediump float;\n#endif\n";
  head += "uniform vec4 u_lightPosition;\nvarying vec4 v_colour;\n";
  // Error messages name lines: keep the game's numbering.
  return head + "#line 2\n" + out;
}

} // namespace webgl

using namespace webgl;

extern "C" {

GLuint glCreateShader(GLenum kind) {
  GLuint shader = gpu::createShader(kind);
  D().shaderKinds[shader] = kind;
  return shader;
}

void glShaderSource(GLuint shader, GLsizei count, const GLchar *const *strings,
                    const GLint *lengths) {
  std::string source;
  for (GLsizei i = 0; i < count; ++i) {
    if (strings[i] == nullptr)
      continue;
    if (lengths != nullptr && lengths[i] >= 0)
      source.append(strings[i], static_cast<size_t>(lengths[i]));
    else
      source += strings[i];
  }
  auto kind = D().shaderKinds.find(shader);
  if (kind != D().shaderKinds.end()) {
    source = rewriteShader(kind->second, source);
    keepShader(shader, kind->second, source);
  }
  gpu::shaderSource(shader, source.c_str());
}

void glAttachShader(GLuint program, GLuint shader) {
  keepAttached(program, shader);
  gpu::attachShader(program, shader);
}

void glLinkProgram(GLuint program) {
  keepLinked(program);
  bindAttributes(program);
  gpu::linkProgram(program);
  D().programs.erase(program);
  // Its uniforms are asked for now, while the game starts, not in a frame.
  if (gpu::programParameter(program, GL_LINK_STATUS))
    info(program);
}

// WebGL counts an empty log as one character (its terminator); GL says 0,
// and the game prints a log only when there is one.
void glGetProgramiv(GLuint program, GLenum pname, GLint *out) {
  *out = gpu::programParameter(program, pname);
  if (pname == GL_INFO_LOG_LENGTH && *out == 1)
    *out = 0;
}

void glGetShaderiv(GLuint shader, GLenum pname, GLint *out) {
  *out = gpu::shaderParameter(shader, pname);
  if (pname == GL_INFO_LOG_LENGTH && *out == 1)
    *out = 0;
}

void glutSwapBuffers() {
  // The browser shows the canvas when the frame's callback returns; what
  // waits must be drawn by then.
  flush();
}

} // extern "C"
