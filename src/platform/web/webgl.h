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
//  - What WebGL cannot be asked for again is kept (textures' images, shader
//    sources, list geometry), so that a lost context is made again whole
//    when the browser gives it back (webgl_restore.cpp; the calls into
//    Emscripten's GL tables that takes are in webgl_backend.cpp).
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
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

// Quads and polygons keep their corners shared, as under flat shading all
// the triangles of one quad or polygon take the same provoking vertex (a
// quad's last, a polygon's first): applies flat shading, when `flat`, to
// `vertices` in place, drops the corners of an incomplete last quad, and
// gives in `triangles` the triangles assemble() makes, as indices into
// `vertices`. False, changing nothing, for the other modes.
bool assembleShared(GLenum mode, std::vector<vertex> *vertices, bool flat,
                    std::vector<uint32_t> *triangles);

// True between glBegin and glEnd.
bool insidePrimitive();
// A finished primitive of `mode`: recorded into the list being compiled, fed
// back, or drawn. The caller's vertices may be changed.
void finishPrimitive(GLenum mode, std::vector<vertex> &primitive);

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

// What decides how a batch of geometry is drawn, other than its vertices, in
// a few words: switches as bits, and the textures, program, matrices and
// lighting by id. Matrices and lighting get a new id whenever their value
// changes, so equal keys mean equal state; the same values reached again
// (a matrix popped back) get a new id, and only then are the values behind
// the keys compared. Ids are 64-bit: they never wrap round to a stale one.
// Texturing is on when `texture` is not 0; flat shading is done to the
// vertices before they join a batch, so it is not part of the key.
struct drawKey {
  enum : uint32_t {
    lighting = 1,
    normalize = 2,
    window = 4, // glyphs: vertices in normalised device coordinates
  };
  uint32_t bits = 0;
  GLuint texture = 0;      // bound texture, 0 when texturing has no effect
  GLuint program = 0;      // the game's own program, or 0
  uint64_t lights = 0;     // the light and material; 0 for GL's defaults
  uint64_t projection = 0; // 0 for the identity
  uint64_t modelview = 0;  // 0 for the identity (geometry in eye space)
  bool operator==(const drawKey &o) const {
    return bits == o.bits && texture == o.texture && program == o.program &&
           lights == o.lights && projection == o.projection &&
           modelview == o.modelview;
  }
  bool operator!=(const drawKey &o) const { return !(*this == o); }
};

// The values behind a key, taken when a batch starts.
struct drawState {
  drawKey key;
  materialState material;
  lightState light;
  mat4 projection = mat4::identity();
  // Eye-space geometry is drawn with the identity; a program of the game's
  // own gets object space and the modelview matrix.
  mat4 modelview = mat4::identity();
  // The same drawing, whatever the ids say.
  bool sameAs(const drawState &o) const;
};

// The current state, as the game has set it: its key, and the values behind
// the key. A program of the game's own computes from object space itself;
// the layer's own programs get eye space unless `objectSpace`.
drawKey currentKey(bool objectSpace);
drawState currentDrawState(bool objectSpace);
bool usesOwnProgram();
bool lightingOn();
const mat4 &modelviewMatrix();
// The modelview's normal matrix, computed once for each modelview.
const float *modelviewNormalMatrix();
const mat4 &projectionMatrix();
bool flatShading();
bool compilingList();
bool feedbackMode();
void viewport(GLint out[4]);
GLint unpackAlignment();
void currentAttributes(float normal[3], float tex[2], float colour[4]);
void setCurrentAttributes(const float normal[3], const float tex[2],
                          const float colour[4]);
// Loads an image into the bound texture as glTexImage2D does, its rows
// padded to `alignment` bytes.
void texImage(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h,
              GLint border, GLenum format, GLenum type, const void *pixels,
              GLint alignment);
// Where `p` (object space) lands in window coordinates (depth 0 to 1) with
// the current matrices and viewport; false when it lies outside the view.
bool toWindow(const float p[3], float out[3]);
// Runs `upload` with WebGL's unpack alignment at `alignment`, then puts back
// the game's.
template <typename F> void withUnpackAlignment(GLint alignment, F upload);
// A call the layer cannot record while a display list is compiled: it runs
// at once, which a debug build refuses by stopping with its name.
void unrecordable(const char *call);

// --- the batch waiting to be drawn (webgl_batch.cpp) ---

// The most vertices a batch holds: WebGL 1 indexes with 16 bits.
const size_t kMostVertices = 65536;

// Vertices drawn together as triangles or lines. While `counting`, vertex i
// is the i-th corner and the batch is drawn without indices; once a group
// that shares vertices joins, every corner has its index.
struct batch {
  std::vector<vertex> vertices;
  std::vector<uint16_t> indices;
  bool counting = true;
  void clear();
  // How many corners it draws.
  size_t corners() const;
};
// Appends the whole groups of `per` corners among the first `count` of
// `geometry` that the batch has room for; returns how many corners it took.
size_t appendCorners(batch &b, const vertex *geometry, size_t count,
                     size_t per);
// Appends `vertices` once each and `count` indices into them (whole
// groups), or nothing, returning false, when the batch lacks room for them.
bool appendIndexed(batch &b, const std::vector<vertex> &vertices,
                   const uint32_t *indices, size_t count);
// Appends triangles given by index into `vertices`, every corner its own
// vertex with the normal and colour of its triangle's last corner and lit
// from that corner's place, as flat shading draws them: the whole triangles
// among the first `count` indices that the batch has room for. Returns how
// many indices it took.
size_t appendFlat(batch &b, const std::vector<vertex> &vertices,
                  const uint32_t *indices, size_t count);

// --- drawing (webgl_draw.cpp) ---

// Compiles the layer's programs and makes its buffers, once there is a
// context; every drawing call makes sure of it too.
void prepare();
// Adds assembled geometry to the waiting batch, drawing the waiting batch
// first when its state differs. Vertices are in object space: they are moved
// into eye space here when no program of the game's own is in use.
void submit(shape kind, const std::vector<vertex> &geometry);
// Adds triangles or lines given by index into `vertices` (object space;
// moved into eye space in place), each vertex uploaded once however many of
// them share it: `count` indices, whole groups. Only for geometry that flat
// shading leaves as it is, and at most kMostVertices vertices.
void submitIndexed(shape kind, std::vector<vertex> &vertices,
                   const uint32_t *indices, size_t count);
// Adds triangles given by index into `vertices` (object space; moved into
// eye space in place) under flat shading: each triangle takes its last
// vertex's normal and colour and is lit from that vertex's place, as
// assemble() gives them, while each vertex is moved into eye space once
// however many triangles share it.
void submitFlatIndexed(std::vector<vertex> &vertices, const uint32_t *indices,
                       size_t count);
// Adds geometry already in normalised device coordinates (glyphs), drawn
// with `texture` modulated by the vertex colour, lighting off.
void submitWindow(GLuint texture, const std::vector<vertex> &geometry);
// Draws `count` vertices from `first` of a buffer the layer made (a display
// list's), with the current state, after the waiting batch; `materials`, a
// buffer of vertexMaterial beside it, lights each vertex with its own.
void drawBuffer(GLuint buffer, shape kind, int first, int count,
                GLuint materials = 0);
// Draws the waiting batch, if any. Calls that act on WebGL at once (clears,
// blending, the viewport, uploads) call it first, and so does the end of a
// frame; state the batch is drawn with is compared when geometry joins it.
void flush();
// Draws the waiting batch if it is textured with `texture`.
void flushUsing(GLuint texture);
// Uploads vertices into a new static buffer.
GLuint makeBuffer(const void *data, size_t bytes);
void deleteBuffer(GLuint buffer);
// Makes `program` WebGL's current one (the layer's draws switch programs).
void makeCurrent(GLuint program);
// Binds `texture` to WebGL's texture unit, unless it is bound already.
void bindTexture(GLuint texture);

// The game's GLSL 1.20 source of a `kind` shader as GLSL ES 1.00 for WebGL:
// no version line, GL's built-in attributes and uniforms named as the
// layer's own, the line numbers kept.
std::string rewriteShader(GLenum kind, const std::string &source);

// --- display lists (webgl_lists.cpp) ---

// While a list is compiled (GL_COMPILE, the only mode the layer takes), the
// calls of the layer record themselves instead of running.
using recordedCall = void (*)(const float *args);
// True when the call was recorded and the caller should return without
// running it now. A call that only sets a value (keyed by its first two
// arguments) is left out when the list has set that value already. A call
// of more arguments than a record holds is refused, with a message, and
// runs at once.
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

// --- a lost context comes back (webgl_restore.cpp) ---
// The browser may take WebGL's context away (a phone switching apps, a GPU
// reset) and give it back empty. The layer keeps what it takes to make
// again every object the game made and then makes them, as they were and
// under the names the game holds; the game never hears of it.

// One image of a texture as the game loaded it, its rows packed tight.
struct keptImage {
  GLint level = 0;
  GLint internal = 0;
  GLenum format = 0, type = 0;
  GLsizei width = 0, height = 0;
  std::vector<unsigned char> pixels; // empty: loaded without pixels
};
// A texture's images (one a level: loading a level again replaces it) and
// parameters (one a name).
struct keptTexture {
  std::vector<keptImage> images;
  std::vector<std::pair<GLenum, GLint>> parameters;
};
// The bytes a pixel of `format` and `type` takes; 0 for a kind the layer
// does not keep (the image is then made again without its pixels).
size_t pixelBytes(GLenum format, GLenum type);
// Keeps an image as it goes to WebGL: `pixels` with rows padded to
// `alignment` bytes.
void keepImage(GLuint texture, GLint level, GLint internal, GLsizei w,
               GLsizei h, GLenum format, GLenum type, const void *pixels,
               GLint alignment);
void keepParameter(GLuint texture, GLenum name, GLint value);
// What is kept of `texture`, or nullptr.
const keptTexture *kept(GLuint texture);
// The bytes the kept images hold, all textures together.
size_t keptBytes();
// The game's shaders (their source as WebGL gets it) and programs.
void keepShader(GLuint shader, GLenum kind, const std::string &source);
void keepAttached(GLuint program, GLuint shader);
void keepLinked(GLuint program);
// Makes everything again on a restored context: the state, the textures,
// the game's shaders and programs, and the layer's own objects.
void restoreContext();

// Each part's share of a restore. The layer's programs and buffers are
// forgotten (made again on first use); a program of the game's own is
// linked again under its name.
void forgetDrawObjects();
void relink(GLuint program);
void forgetListBuffers();
void forgetGlyphs();
// WebGL's own state as the game set it (enables, blending, clear colour,
// viewport, pixel storage).
void reapplyState();

} // namespace webgl

#include "platform/web/webgl_backend.h"

template <typename F>
void webgl::withUnpackAlignment(GLint alignment, F upload) {
  const GLint game = unpackAlignment();
  if (alignment != game)
    gpu::pixelStore(GL_UNPACK_ALIGNMENT, alignment);
  upload();
  if (alignment != game)
    gpu::pixelStore(GL_UNPACK_ALIGNMENT, game);
}
