// The browser's side of the game's drawing: the fixed-function OpenGL 1.x,
// GLU and GLUT calls the game makes, carried out on WebGL 1 (OpenGL ES 2).
// Written for what the game calls and no more. The design, in short:
//  - Every draw call of the game (immediate mode, client arrays, display
//    lists) ends up as vertices of one format, assembled into triangles or
//    lines on the CPU (quads, strips, fans and polygons included).
//  - Geometry drawn without a program of the game's own is moved into eye
//    space as it arrives, so that a change of the modelview matrix costs no
//    draw call: consecutive primitives with the same remaining state are drawn
//    together, when the state changes or the frame ends.
//  - Display lists are recorded as state calls and geometry; their geometry
//    is uploaded once into a buffer and drawn from there.
//  - The state GL would be asked for (enables, matrices, viewport) is kept
//    here, so a frame never waits on a query to the GPU process.
//  - The fixed-function lighting and texturing are one small shader program;
//    the game's own GLSL 1.20 shaders are rewritten for GLSL ES on the way in.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace webgl {

// One vertex as every draw path hands it over. `lit` is where the vertex is
// lit from: its own position, or under flat shading the position of the
// triangle's provoking vertex, whose normal and colour it also carries then.
struct vertex {
  float pos[3];
  float normal[3];
  float tex[2];
  float colour[4];
  float lit[3];
};

// A 4x4 matrix in GL's column-major order.
struct mat4 {
  float m[16];
  static mat4 identity();
  mat4 operator*(const mat4 &b) const;
  bool operator==(const mat4 &b) const;
  bool operator!=(const mat4 &b) const { return !(*this == b); }
  void transformPoint(const float in[3], float out[3]) const;
  void transformPoint4(const float in[4], float out[4]) const;
  // The upper 3x3 block's inverse transpose, in column-major order: what
  // turns object-space normals into eye space.
  void normalMatrix(float out[9]) const;
};

// What a draw's triangles become at a primitive's end: GL's primitive types
// turned into independent triangles or lines, each group's provoking vertex
// noted for flat shading.
enum class shape { triangles, lines };

// Assembles one glBegin/glEnd primitive into `out` (triangles or lines, by
// `mode`), with flat shading applied when `flat`. False for a mode the game
// never uses.
bool assemble(GLenum mode, const std::vector<vertex> &in, bool flat,
              std::vector<vertex> *out, shape *kind);

// True between glBegin and glEnd.
bool insidePrimitive();
// A finished primitive of `mode`: recorded into the list being compiled, fed
// back, or drawn.
void finishPrimitive(GLenum mode, const std::vector<vertex> &primitive);

// --- the state the layer keeps (webgl_state.cpp) ---

struct lightState {
  float ambient[4] = {0, 0, 0, 1};
  float diffuse[4] = {1, 1, 1, 1};
  float specular[4] = {1, 1, 1, 1};
  float position[4] = {0, 0, 1, 0}; // eye space
};

struct materialState {
  float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
  float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
  float specular[4] = {0, 0, 0, 1};
  float emission[4] = {0, 0, 0, 1};
  float shininess = 0;
};

struct enableState {
  bool lighting = false, light0 = false, normalize = false, texture2d = false;
  bool depthTest = false, blend = false, cullFace = false;
};

// Everything that decides how a batch of geometry is drawn, other than the
// vertices: compared whole before geometry joins the batch waiting to be
// drawn. A change in any part draws the waiting batch first.
struct drawState {
  enableState enables;
  bool flat = false;
  GLuint texture = 0; // bound texture, 0 when texturing has no effect
  GLuint program = 0; // the game's own program, or 0
  materialState material;
  lightState light;
  mat4 projection;
  // Eye-space geometry is drawn with the identity; a program of the game's
  // own gets object space and the modelview matrix.
  mat4 modelview;
  bool window = false; // glyphs: vertices in normalised device coordinates
  bool operator==(const drawState &o) const;
};

// The current state, as the game has set it.
drawState currentDrawState(bool objectSpace);
const mat4 &modelviewMatrix();
const mat4 &projectionMatrix();
bool flatShading();
bool compilingList();
bool feedbackMode();
void viewport(GLint out[4]);
void currentAttributes(float normal[3], float tex[2], float colour[4]);
void setCurrentAttributes(const float normal[3], const float tex[2],
                          const float colour[4]);
bool textureHasImage(GLuint name);
GLuint boundTexture();

// --- drawing (webgl_draw.cpp) ---

// Adds assembled geometry to the waiting batch, drawing the waiting batch
// first when its state differs. Vertices are in object space: they are moved
// into eye space here when no program of the game's own is in use.
void submit(shape kind, const std::vector<vertex> &geometry);
// Adds triangles or lines given by index into `vertices` (object space;
// moved into eye space in place), each vertex uploaded once however many of
// them share it. Only for geometry that flat shading leaves as it is.
void submitIndexed(shape kind, std::vector<vertex> &vertices,
                   const uint32_t *indices, size_t count);
// Adds geometry already in normalised device coordinates (glyphs), drawn
// with `texture` modulated by the vertex colour, lighting off.
void submitWindow(GLuint texture, const std::vector<vertex> &geometry);
// Draws `count` vertices from `first` of a buffer the layer made (a display
// list's), with the current state, after the waiting batch; `materials`, a
// buffer of vertexMaterial beside it, lights each vertex with its own.
void drawBuffer(GLuint buffer, shape kind, int first, int count,
                GLuint materials = 0);
// Draws the waiting batch, if any. Every state change that affects drawing
// calls it first, and so does the end of a frame.
void flush();
// Uploads vertices into a new static buffer.
GLuint makeBuffer(const void *data, size_t bytes);
// Makes `program` WebGL's current one (the layer's draws switch programs).
void makeCurrent(GLuint program);
// Draw calls made so far (for the page's own counter of draws per frame).
unsigned long drawCalls();

// The game's GLSL 1.20 source of a `kind` shader as GLSL ES 1.00 for WebGL:
// no version line, GL's built-in attributes and uniforms named as the
// layer's own, the line numbers kept.
std::string rewriteShader(GLenum kind, const std::string &source);

// --- display lists (webgl_lists.cpp) ---

// While a list is compiled, the calls of the layer record themselves instead
// of (GL_COMPILE) or as well as (GL_COMPILE_AND_EXECUTE) running.
using recordedCall = void (*)(const float *args);
// True when the caller should return without running the call now. A call
// that only sets a value (keyed by its first two arguments) is left out when
// the list has set that value already.
bool record(recordedCall call, const float *args, int count,
            bool setsKeyedValue = false);
void recordGeometry(GLenum mode, const std::vector<vertex> &primitive);
// glMaterial while a list is compiled (args: face, name, values): recorded,
// and noted as the material the list's own vertices are lit with.
bool recordMaterial(recordedCall call, const float *args, int count);

// A vertex's own material, for the lit geometry of a display list that sets
// its materials itself: the list is then drawn whole, material changes and
// all, instead of in pieces between them.
struct vertexMaterial {
  float ambient[3];
  float diffuse[4];
  float specular[3];
  float shininess;
};

// --- feedback (webgl_feedback.cpp) ---
void feedBack(shape kind, const std::vector<vertex> &geometry);

} // namespace webgl

// The real WebGL calls, under the names Emscripten gives them so that the
// layer can define GL's own names.
extern "C" {
void emscripten_glEnable(GLenum);
void emscripten_glDisable(GLenum);
void emscripten_glViewport(GLint, GLint, GLsizei, GLsizei);
void emscripten_glClear(GLbitfield);
void emscripten_glClearColor(GLfloat, GLfloat, GLfloat, GLfloat);
void emscripten_glBlendFunc(GLenum, GLenum);
void emscripten_glBindTexture(GLenum, GLuint);
void emscripten_glGenTextures(GLsizei, GLuint *);
void emscripten_glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint,
                             GLenum, GLenum, const void *);
void emscripten_glTexParameteri(GLenum, GLenum, GLint);
void emscripten_glPixelStorei(GLenum, GLint);
void emscripten_glGetIntegerv(GLenum, GLint *);
void emscripten_glUseProgram(GLuint);
void emscripten_glLinkProgram(GLuint);
void emscripten_glShaderSource(GLuint, GLsizei, const GLchar *const *,
                               const GLint *);
void emscripten_glBindAttribLocation(GLuint, GLuint, const GLchar *);
void emscripten_glUniform1f(GLint, GLfloat);
void emscripten_glDrawElements(GLenum, GLsizei, GLenum, const void *);
void emscripten_glFinish();
void emscripten_glFlush();
void emscripten_glReadPixels(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                             void *);
}
