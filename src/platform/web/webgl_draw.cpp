// Drawing on WebGL: the batch waiting to be drawn, the fixed-function
// program (GL's per-vertex lighting with one light, texturing that
// modulates), the game's own shaders rewritten for GLSL ES, and the
// uniforms each draw needs.
#define GL_GLEXT_PROTOTYPES
#include "platform/web/webgl.h"

#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

extern "C" {
GLuint emscripten_glCreateShader(GLenum);
void emscripten_glGetProgramiv(GLuint, GLenum, GLint *);
void emscripten_glGetShaderiv(GLuint, GLenum, GLint *);
}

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
  vec3 u_ambient = u_emission + (0.2 + u_lightAmbient) * a_ambient;
  vec3 u_diffuse = u_lightDiffuse * a_diffuse.rgb;
  vec3 u_specular = u_lightSpecular * a_specular;
  float u_alpha = a_diffuse.a;
  float u_shininess = a_shininess;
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
  float shine = nl > 0.0 ? (u_shininess > 0.0 ? pow(nh, u_shininess) : 1.0) : 0.0;
  vec3 c = u_ambient + nl * u_diffuse + shine * u_specular;
  v_colour = vec4(clamp(c, 0.0, 1.0), clamp(u_alpha, 0.0, 1.0));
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

struct programInfo {
  uniforms u;
  bool uploaded = false;
  drawState last; // what its uniforms hold
};

struct drawStore {
  GLuint fixed[kVariants] = {};
  std::map<GLuint, programInfo> programs;
  std::map<GLuint, GLenum> shaderKinds;
  GLuint stream = 0;
  GLuint boundBuffer = 0;
  GLuint current = 0; // the program WebGL has current
  // The waiting batch: its vertices and, since WebGL 1 indexes with 16 bits,
  // at most 65536 of them, drawn by index.
  std::vector<vertex> waiting;
  std::vector<uint16_t> waitingIndices;
  GLuint indexBuffer = 0;
  std::vector<int> remap; // where each submitted vertex lies in `waiting`
  std::vector<vertex> unique;
  shape waitingKind = shape::triangles;
  drawState waitingState;
  unsigned long draws = 0;
};

drawStore &D() {
  static drawStore s;
  return s;
}

// Says on the console when the layer's own shader or program failed
// (`status` of `object` is false), with WebGL's log.
template <typename GetStatus, typename GetLog>
void reportFailure(GLuint object, GLenum status, GetStatus getStatus,
                   GetLog getLog, const char *what) {
  GLint ok = GL_FALSE;
  getStatus(object, status, &ok);
  if (ok)
    return;
  char log[1024] = "";
  getLog(object, sizeof log, nullptr, log);
  std::fprintf(stderr, "ERROR: the drawing %s: %s\n", what, log);
}

GLuint compileShader(GLenum kind, const char *source) {
  GLuint shader = emscripten_glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  reportFailure(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog,
                "shader did not compile");
  return shader;
}

void bindAttributes(GLuint program) {
  for (GLuint i = 0; i < kAttributeCount; ++i)
    emscripten_glBindAttribLocation(program, i, kAttributes[i]);
}

programInfo &info(GLuint program) {
  drawStore &s = D();
  auto found = s.programs.find(program);
  if (found != s.programs.end())
    return found->second;
  programInfo p;
  auto at = [program](const char *name) {
    return glGetUniformLocation(program, name);
  };
  p.u = {at("u_projection"),   at("u_modelview"),    at("u_mvp"),
         at("u_normalMatrix"), at("u_normalize"),    at("u_lightPosition"),
         at("u_ambient"),      at("u_diffuse"),      at("u_specular"),
         at("u_alpha"),        at("u_shininess"),    at("u_texture"),
         at("u_emission"),     at("u_lightAmbient"), at("u_lightDiffuse"),
         at("u_lightSpecular")};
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
  GLuint program = glCreateProgram();
  glAttachShader(program, compileShader(GL_VERTEX_SHADER,
                                        (defines + kFixedVertex).c_str()));
  glAttachShader(program, compileShader(GL_FRAGMENT_SHADER,
                                        (defines + kFixedFragment).c_str()));
  bindAttributes(program);
  emscripten_glLinkProgram(program);
  reportFailure(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog,
                "program did not link");
  s.fixed[v] = program;
  return program;
}

// The stream buffer and the attribute arrays, once there is a context.
void prepare() {
  drawStore &s = D();
  if (s.stream != 0)
    return;
  glGenBuffers(1, &s.stream);
  glGenBuffers(1, &s.indexBuffer);
  for (GLuint i = 0; i < 5; ++i)
    glEnableVertexAttribArray(i);
}

// Sets the uniforms of `program` for `d`, skipping what it holds already.
void upload(GLuint program, const drawState &d) {
  programInfo &p = info(program);
  const uniforms &u = p.u;
  const bool all = !p.uploaded;
  const drawState &was = p.last;
  if (all || d.projection != was.projection || d.modelview != was.modelview) {
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, d.projection.m);
    glUniformMatrix4fv(u.modelview, 1, GL_FALSE, d.modelview.m);
    if (u.mvp >= 0) {
      mat4 mvp = d.projection * d.modelview;
      glUniformMatrix4fv(u.mvp, 1, GL_FALSE, mvp.m);
    }
    float n[9];
    d.modelview.normalMatrix(n);
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, n);
  }
  if (all || d.enables.normalize != was.enables.normalize)
    glUniform1i(u.normalize, d.enables.normalize ? 1 : 0);
  if (all || std::memcmp(&d.light, &was.light, sizeof d.light) != 0 ||
      std::memcmp(&d.material, &was.material, sizeof d.material) != 0) {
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
    glUniform4fv(u.lightPosition, 1, l.position);
    glUniform3fv(u.emission, 1, m.emission);
    glUniform3fv(u.lightAmbient, 1, l.ambient);
    glUniform3fv(u.lightDiffuse, 1, l.diffuse);
    glUniform3fv(u.lightSpecular, 1, l.specular);
    glUniform3fv(u.ambient, 1, ambient);
    glUniform3fv(u.diffuse, 1, diffuse);
    glUniform3fv(u.specular, 1, specular);
    emscripten_glUniform1f(u.alpha, m.diffuse[3]);
    emscripten_glUniform1f(u.shininess, m.shininess);
  }
  if (all)
    glUniform1i(u.texture, 0);
  p.last = d;
  p.uploaded = true;
}

void bindBuffer(GLuint buffer) {
  drawStore &s = D();
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (s.boundBuffer == buffer)
    return;
  s.boundBuffer = buffer;
  const GLsizei stride = sizeof(vertex);
  glVertexAttribPointer(aPosition, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void *>(offsetof(vertex, pos)));
  glVertexAttribPointer(aNormal, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void *>(offsetof(vertex, normal)));
  glVertexAttribPointer(aTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void *>(offsetof(vertex, tex)));
  glVertexAttribPointer(aColour, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void *>(offsetof(vertex, colour)));
  glVertexAttribPointer(aLit, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void *>(offsetof(vertex, lit)));
}

// Draws `count` vertices from `first` of `buffer` with state `d` (with
// `indexed`, the first `count` indices of the index buffer); with
// `materials`, each vertex lit with its own material from that buffer.
void draw(const drawState &d, GLuint buffer, shape kind, int first, int count,
          GLuint materials = 0, bool indexed = false) {
  drawStore &s = D();
  prepare();
  const bool lights = d.enables.lighting;
  const bool own = lights && materials != 0;
  const unsigned v = (lights ? lit : 0) | (d.texture != 0 ? textured : 0) |
                     (d.window ? bitmap : 0) | (own ? ownMaterial : 0);
  GLuint program = d.program != 0 ? d.program : fixedProgram(v);
  makeCurrent(program);
  upload(program, d);
  if (own) {
    glBindBuffer(GL_ARRAY_BUFFER, materials);
    const GLsizei stride = sizeof(vertexMaterial);
    const struct {
      GLuint slot;
      int size;
      size_t offset;
    } parts[] = {{aAmbient, 3, offsetof(vertexMaterial, ambient)},
                 {aDiffuse, 4, offsetof(vertexMaterial, diffuse)},
                 {aSpecular, 3, offsetof(vertexMaterial, specular)},
                 {aShininess, 1, offsetof(vertexMaterial, shininess)}};
    for (const auto &p : parts) {
      glEnableVertexAttribArray(p.slot);
      glVertexAttribPointer(p.slot, p.size, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void *>(p.offset));
    }
  }
  bindBuffer(buffer);
  emscripten_glBindTexture(GL_TEXTURE_2D, d.texture);
  const GLenum mode = kind == shape::lines ? GL_LINES : GL_TRIANGLES;
  if (indexed)
    emscripten_glDrawElements(mode, count, GL_UNSIGNED_SHORT, nullptr);
  else
    glDrawArrays(mode, first, count);
  ++s.draws;
  // Enabled arrays must cover every draw's vertices: the material arrays
  // serve this draw alone.
  if (own)
    for (GLuint slot = aAmbient; slot < kAttributeCount; ++slot)
      glDisableVertexAttribArray(slot);
}

// Moves object-space vertices into eye space.
void toEye(std::vector<vertex> &v, size_t from) {
  const mat4 &mv = modelviewMatrix();
  float n[9];
  mv.normalMatrix(n);
  for (size_t i = from; i < v.size(); ++i) {
    vertex &x = v[i];
    float p[3], l[3];
    mv.transformPoint(x.pos, p);
    mv.transformPoint(x.lit, l);
    std::memcpy(x.pos, p, sizeof p);
    std::memcpy(x.lit, l, sizeof l);
    const float a = x.normal[0], b = x.normal[1], c = x.normal[2];
    x.normal[0] = n[0] * a + n[3] * b + n[6] * c;
    x.normal[1] = n[1] * a + n[4] * b + n[7] * c;
    x.normal[2] = n[2] * a + n[5] * b + n[8] * c;
  }
}

const size_t kMostVertices = 65536;

// Makes `d` and `kind` the waiting batch's, drawing what waits first if it
// was drawn otherwise.
void waitWith(const drawState &d, shape kind) {
  drawStore &s = D();
  if (!s.waiting.empty() && (s.waitingKind != kind || !(s.waitingState == d)))
    flush();
  s.waitingKind = kind;
  s.waitingState = d;
}

// Adds groups (triangles or lines) of `vertices` by index to the waiting
// batch; a vertex that several groups share is added once, as long as the
// batch holds it.
void joinIndexed(const drawState &d, shape kind, std::vector<vertex> &vertices,
                 const uint32_t *indices, size_t count, bool eyeSpace) {
  drawStore &s = D();
  waitWith(d, kind);
  if (eyeSpace)
    toEye(vertices, 0);
  const size_t per = kind == shape::lines ? 2 : 3;
  s.remap.assign(vertices.size(), -1);
  for (size_t g = 0; g + per <= count; g += per) {
    if (s.waiting.size() + per > kMostVertices) {
      flush();
      s.waitingKind = kind;
      s.waitingState = d;
      s.remap.assign(vertices.size(), -1);
    }
    for (size_t k = 0; k < per; ++k) {
      const uint32_t i = indices[g + k];
      if (s.remap[i] < 0) {
        s.remap[i] = static_cast<int>(s.waiting.size());
        s.waiting.push_back(vertices[i]);
      }
      s.waitingIndices.push_back(static_cast<uint16_t>(s.remap[i]));
    }
  }
}

// Adds independent groups, every vertex its own.
void join(const drawState &d, shape kind, const std::vector<vertex> &geometry,
          bool eyeSpace) {
  drawStore &s = D();
  waitWith(d, kind);
  const size_t per = kind == shape::lines ? 2 : 3;
  for (size_t from = 0; from + per <= geometry.size();) {
    if (s.waiting.size() + per > kMostVertices) {
      flush();
      s.waitingKind = kind;
      s.waitingState = d;
    }
    // As many whole groups as the batch still takes.
    const size_t room = (kMostVertices - s.waiting.size()) / per * per;
    const size_t n = std::min(room, (geometry.size() - from) / per * per);
    const size_t at = s.waiting.size();
    s.waiting.insert(s.waiting.end(), geometry.begin() + from,
                     geometry.begin() + from + n);
    for (size_t k = 0; k < n; ++k)
      s.waitingIndices.push_back(static_cast<uint16_t>(at + k));
    if (eyeSpace)
      toEye(s.waiting, at);
    from += n;
  }
}

} // namespace

void submit(shape kind, const std::vector<vertex> &geometry) {
  // A program of the game's own computes from object space itself.
  const bool objectSpace = currentDrawState(false).program != 0;
  join(currentDrawState(objectSpace), kind, geometry, !objectSpace);
}

void submitIndexed(shape kind, std::vector<vertex> &vertices,
                   const uint32_t *indices, size_t count) {
  const bool objectSpace = currentDrawState(false).program != 0;
  joinIndexed(currentDrawState(objectSpace), kind, vertices, indices, count,
              !objectSpace);
}

void submitWindow(GLuint texture, const std::vector<vertex> &geometry) {
  drawState d = currentDrawState(false);
  d.program = 0;
  d.window = true;
  d.flat = false;
  d.projection = mat4::identity();
  d.enables.lighting = false;
  d.enables.texture2d = true;
  d.texture = texture;
  d.material = materialState();
  d.light = lightState();
  if (d.program != 0)
    flush();
  join(d, shape::triangles, geometry, false);
}

void flush() {
  drawStore &s = D();
  if (s.waiting.empty())
    return;
  prepare();
  // The stream buffers are respecified whole each time, so WebGL never
  // waits for the draw that used their last contents.
  glBindBuffer(GL_ARRAY_BUFFER, s.stream);
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(s.waiting.size() * sizeof(vertex)),
               s.waiting.data(), GL_STREAM_DRAW);
  s.boundBuffer = 0; // pointers must be set again for the new storage
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indexBuffer);
  glBufferData(
      GL_ELEMENT_ARRAY_BUFFER,
      static_cast<GLsizeiptr>(s.waitingIndices.size() * sizeof(uint16_t)),
      s.waitingIndices.data(), GL_STREAM_DRAW);
  const int count = static_cast<int>(s.waitingIndices.size());
  s.waiting.clear();
  s.waitingIndices.clear();
  draw(s.waitingState, s.stream, s.waitingKind, 0, count, 0, true);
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
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data,
               GL_STATIC_DRAW);
  D().boundBuffer = 0;
  return buffer;
}

unsigned long drawCalls() { return D().draws; }

void makeCurrent(GLuint program) {
  if (program == D().current)
    return;
  emscripten_glUseProgram(program);
  D().current = program;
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
  GLuint shader = emscripten_glCreateShader(kind);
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
  if (kind != D().shaderKinds.end())
    source = rewriteShader(kind->second, source);
  const char *text = source.c_str();
  emscripten_glShaderSource(shader, 1, &text, nullptr);
}

void glLinkProgram(GLuint program) {
  bindAttributes(program);
  emscripten_glLinkProgram(program);
  D().programs.erase(program);
}

// WebGL counts an empty log as one character (its terminator); GL says 0,
// and the game prints a log only when there is one.
void glGetProgramiv(GLuint program, GLenum pname, GLint *out) {
  emscripten_glGetProgramiv(program, pname, out);
  if (pname == GL_INFO_LOG_LENGTH && *out == 1)
    *out = 0;
}

void glGetShaderiv(GLuint shader, GLenum pname, GLint *out) {
  emscripten_glGetShaderiv(shader, pname, out);
  if (pname == GL_INFO_LOG_LENGTH && *out == 1)
    *out = 0;
}

void glutSwapBuffers() {
  // The browser shows the canvas when the frame's callback returns; what
  // waits must be drawn by then.
  flush();
}

} // extern "C"
