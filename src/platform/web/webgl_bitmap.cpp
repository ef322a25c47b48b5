// The raster position and glBitmap, which the game's text needs: each
// bitmap (a glyph) is copied once into an atlas texture, and drawn as a
// textured square at the raster position in window coordinates, in the
// colour that was current when the raster position was set. Text of many
// glyphs is then one draw.
#include "platform/web/webgl.h"

#include <map>
#include <set>

namespace webgl {

namespace {

const int kAtlasSize = 512;

struct placed {
  GLuint texture;
  int x, y; // lower left corner in the atlas
};

struct rasterStore {
  bool valid = false;
  float window[3] = {0, 0, 0};
  float colour[4] = {1, 1, 1, 1};
  // The atlas being filled, shelf by shelf.
  GLuint atlas = 0;
  int shelfX = 0, shelfY = 0, shelfHeight = 0;
  std::map<const GLubyte *, placed> glyphs;
  std::vector<vertex> square;
};

rasterStore &R() {
  static rasterStore s;
  return s;
}

void newAtlas() {
  rasterStore &s = R();
  gpu::genTexture(&s.atlas);
  bindTexture(s.atlas);
  std::vector<unsigned char> clear(kAtlasSize * kAtlasSize * 2, 0);
  withUnpackAlignment(1, [&] {
    gpu::texImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, kAtlasSize,
                    kAtlasSize, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                    clear.data());
  });
  const GLint parameters[][2] = {{GL_TEXTURE_MIN_FILTER, GL_NEAREST},
                                 {GL_TEXTURE_MAG_FILTER, GL_NEAREST},
                                 {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                                 {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}};
  for (const auto &p : parameters)
    gpu::texParameter(GL_TEXTURE_2D, static_cast<GLenum>(p[0]), p[1]);
  s.shelfX = s.shelfY = s.shelfHeight = 0;
}

// Where the bitmap lies in an atlas, copied there on first use.
placed place(GLsizei w, GLsizei h, const GLubyte *bits) {
  rasterStore &s = R();
  auto found = s.glyphs.find(bits);
  if (found != s.glyphs.end())
    return found->second;
  if (s.atlas == 0)
    newAtlas();
  if (s.shelfX + w + 1 > kAtlasSize) {
    s.shelfX = 0;
    s.shelfY += s.shelfHeight + 1;
    s.shelfHeight = 0;
  }
  if (s.shelfY + h + 1 > kAtlasSize)
    newAtlas();
  placed p{s.atlas, s.shelfX, s.shelfY};
  s.shelfX += w + 1;
  if (h > s.shelfHeight)
    s.shelfHeight = h;
  // Rows run bottom to top, each padded to a whole byte, most significant
  // bit first: white where a bit is set, transparent elsewhere.
  const int rowBytes = (w + 7) / 8;
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool on = bits[y * rowBytes + x / 8] & (0x80 >> (x % 8));
      pixels[2 * (y * w + x)] = 255;
      pixels[2 * (y * w + x) + 1] = on ? 255 : 0;
    }
  bindTexture(p.texture);
  withUnpackAlignment(1, [&] {
    gpu::texSubImage2D(p.x, p.y, w, h, GL_LUMINANCE_ALPHA, pixels.data());
  });
  s.glyphs[bits] = p;
  return p;
}

} // namespace

void forgetGlyphs() {
  rasterStore &s = R();
  std::set<GLuint> atlases;
  for (const auto &[bits, p] : s.glyphs)
    atlases.insert(p.texture);
  atlases.insert(s.atlas);
  for (GLuint atlas : atlases)
    gpu::forget(gpu::table::textures, atlas);
  // Each glyph is copied into a new atlas when it is next drawn.
  s.glyphs.clear();
  s.atlas = 0;
}

} // namespace webgl

using namespace webgl;

extern "C" {

void glRasterPos3f(GLfloat x, GLfloat y, GLfloat z) {
  rasterStore &s = R();
  // A raster position outside the view is invalid, and bitmaps then draw
  // nothing.
  const float p[3] = {x, y, z};
  s.valid = toWindow(p, s.window);
  if (!s.valid)
    return;
  float normal[3], tex[2];
  currentAttributes(normal, tex, s.colour);
}

void glRasterPos2f(GLfloat x, GLfloat y) { glRasterPos3f(x, y, 0); }

void glBitmap(GLsizei w, GLsizei h, GLfloat xorig, GLfloat yorig, GLfloat xmove,
              GLfloat ymove, const GLubyte *bits) {
  rasterStore &s = R();
  if (!s.valid)
    return;
  if (w > 0 && h > 0 && bits != nullptr && w < kAtlasSize && h < kAtlasSize) {
    const placed p = place(w, h, bits);
    GLint vp[4];
    viewport(vp);
    if (vp[2] > 0 && vp[3] > 0) {
      // GL's window origin is the lower left corner; NDC from there.
      const float x0 = s.window[0] - xorig, y0 = s.window[1] - yorig;
      auto ndcX = [&](float x) { return (x - vp[0]) / vp[2] * 2 - 1; };
      auto ndcY = [&](float y) { return (y - vp[1]) / vp[3] * 2 - 1; };
      const float z = s.window[2] * 2 - 1;
      const float u0 = float(p.x) / kAtlasSize, v0 = float(p.y) / kAtlasSize;
      const float u1 = float(p.x + w) / kAtlasSize,
                  v1 = float(p.y + h) / kAtlasSize;
      const float corners[4][4] = {{ndcX(x0), ndcY(y0), u0, v0},
                                   {ndcX(x0 + w), ndcY(y0), u1, v0},
                                   {ndcX(x0 + w), ndcY(y0 + h), u1, v1},
                                   {ndcX(x0), ndcY(y0 + h), u0, v1}};
      s.square.clear();
      for (int k : {0, 1, 2, 0, 2, 3}) {
        vertex v{};
        v.pos[0] = corners[k][0];
        v.pos[1] = corners[k][1];
        v.pos[2] = z;
        v.tex[0] = corners[k][2];
        v.tex[1] = corners[k][3];
        for (int c = 0; c < 4; ++c)
          v.colour[c] = s.colour[c];
        v.normal[2] = 1;
        s.square.push_back(v);
      }
      submitWindow(p.texture, s.square);
    }
  }
  s.window[0] += xmove;
  s.window[1] += ymove;
}

} // extern "C"
