// A lost context made again. What the game made goes to WebGL through the
// layer, which keeps a copy of what a context cannot be asked for again:
// each texture's images and parameters, each shader's source, each
// program's shaders. Display lists keep their geometry themselves. On a
// restore everything is made again in one place, as the game left it.
#include "platform/web/webgl.h"

#include <GL/glut.h>
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace webgl {

namespace {

struct keptShader {
  GLenum kind = 0;
  std::string source;
};

struct restoreStore {
  std::map<GLuint, keptTexture> textures;
  std::map<GLuint, keptShader> shaders;
  std::map<GLuint, std::vector<GLuint>> attached;
  std::set<GLuint> linked;
};

restoreStore &K() {
  static restoreStore s;
  return s;
}

} // namespace

size_t pixelBytes(GLenum format, GLenum type) {
  if (type == GL_UNSIGNED_SHORT_5_6_5 || type == GL_UNSIGNED_SHORT_4_4_4_4 ||
      type == GL_UNSIGNED_SHORT_5_5_5_1)
    return 2;
  if (type != GL_UNSIGNED_BYTE)
    return 0;
  switch (format) {
  case GL_ALPHA:
  case GL_LUMINANCE:
    return 1;
  case GL_LUMINANCE_ALPHA:
    return 2;
  case GL_RGB:
    return 3;
  case GL_RGBA:
    return 4;
  default:
    return 0;
  }
}

void keepImage(GLuint texture, GLint level, GLint internal, GLsizei w,
               GLsizei h, GLenum format, GLenum type, const void *pixels,
               GLint alignment) {
  if (texture == 0 || w < 0 || h < 0)
    return;
  std::vector<keptImage> &images = K().textures[texture].images;
  auto found =
      std::find_if(images.begin(), images.end(),
                   [level](const keptImage &i) { return i.level == level; });
  keptImage &image = found != images.end() ? *found : images.emplace_back();
  image.level = level;
  image.internal = internal;
  image.format = format;
  image.type = type;
  image.width = w;
  image.height = h;
  const size_t per = pixelBytes(format, type);
  if (pixels == nullptr || per == 0) {
    std::vector<unsigned char>().swap(image.pixels);
    return;
  }
  const size_t row = static_cast<size_t>(w) * per;
  const size_t align = alignment > 0 ? static_cast<size_t>(alignment) : 1;
  const size_t stride = (row + align - 1) / align * align;
  // Loaded again at the same size, the copy's memory is used again.
  image.pixels.resize(row * static_cast<size_t>(h));
  const unsigned char *from = static_cast<const unsigned char *>(pixels);
  for (GLsizei y = 0; y < h; ++y)
    std::memcpy(image.pixels.data() + static_cast<size_t>(y) * row,
                from + static_cast<size_t>(y) * stride, row);
}

void keepParameter(GLuint texture, GLenum name, GLint value) {
  if (texture == 0)
    return;
  std::vector<std::pair<GLenum, GLint>> &p = K().textures[texture].parameters;
  auto found = std::find_if(p.begin(), p.end(),
                            [name](const auto &v) { return v.first == name; });
  if (found != p.end())
    found->second = value;
  else
    p.emplace_back(name, value);
}

const keptTexture *kept(GLuint texture) {
  auto found = K().textures.find(texture);
  return found != K().textures.end() ? &found->second : nullptr;
}

size_t keptBytes() {
  size_t bytes = 0;
  for (const auto &[name, t] : K().textures)
    for (const keptImage &i : t.images)
      bytes += i.pixels.size();
  return bytes;
}

void keepShader(GLuint shader, GLenum kind, const std::string &source) {
  K().shaders[shader] = {kind, source};
}

void keepAttached(GLuint program, GLuint shader) {
  std::vector<GLuint> &shaders = K().attached[program];
  if (std::find(shaders.begin(), shaders.end(), shader) == shaders.end())
    shaders.push_back(shader);
}

void keepLinked(GLuint program) { K().linked.insert(program); }

void restoreContext() {
  restoreStore &k = K();
  gpu::renewExtensions();
  // The layer's objects go first: their old names must not be mistaken for
  // live ones while the rest is made.
  forgetDrawObjects();
  forgetListBuffers();
  forgetGlyphs();
  // The pixel storage first: the textures are loaded under it.
  reapplyState();
  for (const auto &[name, t] : k.textures) {
    gpu::renew(gpu::table::textures, name);
    bindTexture(name);
    for (const keptImage &i : t.images)
      withUnpackAlignment(1, [&] {
        gpu::texImage2D(GL_TEXTURE_2D, i.level, i.internal, i.width, i.height,
                        0, i.format, i.type,
                        i.pixels.empty() ? nullptr : i.pixels.data());
      });
    for (const auto &[parameter, value] : t.parameters)
      gpu::texParameter(GL_TEXTURE_2D, parameter, value);
  }
  bindTexture(0);
  for (const auto &[name, shader] : k.shaders) {
    gpu::renew(gpu::table::shaders, name, shader.kind);
    gpu::shaderSource(name, shader.source.c_str());
    gpu::compileShader(name);
  }
  for (GLuint program : k.linked) {
    gpu::renew(gpu::table::programs, program);
    for (GLuint shader : k.attached[program])
      gpu::attachShader(program, shader);
    relink(program);
  }
  prepare();
  // The canvas is blank: drawn again, as a desktop window is once shown
  // again. A game frame would come by itself; the menu is drawn only when
  // it changes.
  glutPostRedisplay();
}

} // namespace webgl

// The browser gave the context back: called from the canvas's
// webglcontextrestored event, between two frames.
extern "C" EMSCRIPTEN_KEEPALIVE void atoll_webgl_restored() {
  if (!webgl::gpu::contextLost())
    webgl::restoreContext();
}
