// Drawing on WebGL: the batch waiting to be drawn, the fixed-function
// program (GL's per-vertex lighting with one light, texturing that
// modulates), the game's own shaders rewritten for GLSL ES, and the
// uniforms each draw needs.
#define GL_GLEXT_PROTOTYPES
#include "platform/web/webgl.h"

#include <GL/glext.h>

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
enum : GLuint { aPosition, aNormal, aTexCoord, aColour, aLit };
const char *const kAttributes[] = {"a_position", "a_normal", "a_texcoord",
                                   "a_colour", "a_lit"};

const char *kFixedVertex = R"(
attribute vec3 a_position;
attribute vec3 a_normal;
attribute vec2 a_texcoord;
attribute vec4 a_colour;
attribute vec3 a_lit;
uniform mat4 u_projection;
uniform mat4 u_modelview;
uniform mat3 u_normalMatrix;
uniform bool u_lighting;
uniform bool u_normalize;
uniform vec4 u_lightPosition;
uniform vec3 u_ambient;  // emission + scene ambient + light ambient, by material
uniform vec3 u_diffuse;  // light diffuse * material diffuse
uniform vec3 u_specular; // light specular * material specular
uniform float u_alpha;   // material diffuse alpha
uniform float u_shininess;
varying vec4 v_colour;
varying vec2 v_texcoord;
void main() {
  gl_Position = u_projection * (u_modelview * vec4(a_position, 1.0));
  v_texcoord = a_texcoord;
  if (!u_lighting) {
    v_colour = clamp(a_colour, 0.0, 1.0);
    return;
  }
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
  float spec = nl > 0.0 ? (u_shininess > 0.0 ? pow(nh, u_shininess) : 1.0) : 0.0;
  vec3 c = u_ambient + nl * u_diffuse + spec * u_specular;
  v_colour = vec4(clamp(c, 0.0, 1.0), clamp(u_alpha, 0.0, 1.0));
}
)";

const char *kFixedFragment = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform bool u_texturing;
uniform bool u_bitmap;
uniform sampler2D u_texture;
varying vec4 v_colour;
varying vec2 v_texcoord;
void main() {
  vec4 c = v_colour;
  if (u_texturing)
    c *= texture2D(u_texture, v_texcoord);
  // A bitmap draws nothing where its bits are 0, depth included.
  if (u_bitmap && c.a == 0.0)
    discard;
  gl_FragColor = c;
}
)";

struct uniforms {
  GLint projection, modelview, mvp, normalMatrix, lighting, normalize,
      lightPosition, ambient, diffuse, specular, alpha, shininess, texturing,
      bitmap, texture;
};

struct programInfo {
  uniforms u;
  bool uploaded = false;
  drawState last; // what its uniforms hold
};

struct drawStore {
  GLuint fixed = 0;
  std::map<GLuint, programInfo> programs;
  std::map<GLuint, GLenum> shaderKinds;
  GLuint stream = 0;
  GLuint boundBuffer = 0;
  GLuint current = 0; // the program WebGL has current
  // The waiting batch.
  std::vector<vertex> waiting;
  shape waitingKind = shape::triangles;
  drawState waitingState;
  unsigned long draws = 0;
};

drawStore &D() {
  static drawStore s;
  return s;
}

GLuint compileShader(GLenum kind, const char *source) {
  GLuint shader = emscripten_glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "ERROR: the drawing shader did not compile: %s\n", log);
  }
  return shader;
}

void bindAttributes(GLuint program) {
  for (GLuint i = 0; i < 5; ++i)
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
  p.u = {at("u_projection"), at("u_modelview"),     at("u_mvp"),
         at("u_normalMatrix"), at("u_lighting"),    at("u_normalize"),
         at("u_lightPosition"), at("u_ambient"),    at("u_diffuse"),
         at("u_specular"),   at("u_alpha"),         at("u_shininess"),
         at("u_texturing"),  at("u_bitmap"),        at("u_texture")};
  return s.programs.emplace(program, p).first->second;
}

GLuint fixedProgram() {
  drawStore &s = D();
  if (s.fixed != 0)
    return s.fixed;
  GLuint program = glCreateProgram();
  glAttachShader(program, compileShader(GL_VERTEX_SHADER, kFixedVertex));
  glAttachShader(program, compileShader(GL_FRAGMENT_SHADER, kFixedFragment));
  bindAttributes(program);
  emscripten_glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[1024] = "";
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    std::fprintf(stderr, "ERROR: the drawing program did not link: %s\n", log);
  }
  s.fixed = program;
  glGenBuffers(1, &s.stream);
  for (GLuint i = 0; i < 5; ++i)
    glEnableVertexAttribArray(i);
  return program;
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
  const bool lit = d.enables.lighting && d.program == 0;
  if (all || d.enables.lighting != was.enables.lighting)
    glUniform1i(u.lighting, lit ? 1 : 0);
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
      ambient[i] = m.emission[i] + scene * m.ambient[i] + l.ambient[i] * m.ambient[i];
      diffuse[i] = l.diffuse[i] * m.diffuse[i];
      specular[i] = l.specular[i] * m.specular[i];
    }
    glUniform4fv(u.lightPosition, 1, l.position);
    glUniform3fv(u.ambient, 1, ambient);
    glUniform3fv(u.diffuse, 1, diffuse);
    glUniform3fv(u.specular, 1, specular);
    emscripten_glUniform1f(u.alpha, m.diffuse[3]);
    emscripten_glUniform1f(u.shininess, m.shininess);
  }
  if (all || d.texture != was.texture) {
    glUniform1i(u.texturing, d.texture != 0 ? 1 : 0);
    glUniform1i(u.texture, 0);
  }
  if (all || d.window != was.window)
    glUniform1i(u.bitmap, d.window ? 1 : 0);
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

// Draws `count` vertices from `first` of `buffer` with state `d`.
void draw(const drawState &d, GLuint buffer, shape kind, int first, int count) {
  drawStore &s = D();
  GLuint fixed = fixedProgram();
  GLuint program = d.program != 0 ? d.program : fixed;
  makeCurrent(program);
  upload(program, d);
  bindBuffer(buffer);
  emscripten_glBindTexture(GL_TEXTURE_2D, d.texture);
  glDrawArrays(kind == shape::lines ? GL_LINES : GL_TRIANGLES, first, count);
  ++s.draws;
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

void join(const drawState &d, shape kind, const std::vector<vertex> &geometry,
          bool eyeSpace) {
  drawStore &s = D();
  if (!s.waiting.empty() && (s.waitingKind != kind || !(s.waitingState == d)))
    flush();
  if (s.waiting.empty()) {
    s.waitingKind = kind;
    s.waitingState = d;
  }
  const size_t from = s.waiting.size();
  s.waiting.insert(s.waiting.end(), geometry.begin(), geometry.end());
  if (eyeSpace)
    toEye(s.waiting, from);
}

} // namespace

void submit(shape kind, const std::vector<vertex> &geometry) {
  // A program of the game's own computes from object space itself.
  const bool objectSpace = currentDrawState(false).program != 0;
  join(currentDrawState(objectSpace), kind, geometry, !objectSpace);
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
  fixedProgram();
  // The stream buffer is respecified whole each time, so WebGL never waits
  // for the draw that used its last contents.
  glBindBuffer(GL_ARRAY_BUFFER, s.stream);
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(s.waiting.size() * sizeof(vertex)),
               s.waiting.data(), GL_STREAM_DRAW);
  s.boundBuffer = 0; // pointers must be set again for the new storage
  const int count = static_cast<int>(s.waiting.size());
  s.waiting.clear();
  draw(s.waitingState, s.stream, s.waitingKind, 0, count);
}

void drawBuffer(GLuint buffer, shape kind, int first, int count) {
  flush();
  if (feedbackMode())
    return;
  draw(currentDrawState(true), buffer, kind, first, count);
}

GLuint makeBuffer(const std::vector<vertex> &vertices) {
  flush();
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(vertices.size() * sizeof(vertex)),
               vertices.data(), GL_STATIC_DRAW);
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
      while (j < text.size() &&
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
