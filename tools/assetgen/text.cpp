#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

const char *fontPath() {
  static const char *path =
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  struct stat st;
  if (stat(path, &st) != 0)
    throw std::runtime_error(std::string("font not found: ") + path +
                             " (install fonts-dejavu-core)");
  return path;
}

namespace {

// One FreeType library and face per call: fonts are opened a handful of
// times per run, so caching would only add state.
struct face {
  FT_Library lib = nullptr;
  FT_Face f = nullptr;
  explicit face(const textStyle &style) {
    if (FT_Init_FreeType(&lib))
      throw std::runtime_error("FreeType cannot start");
    if (FT_New_Face(lib, fontPath(), 0, &f))
      throw std::runtime_error("FreeType cannot open the font");
    FT_Set_Pixel_Sizes(f, FT_UInt(std::lround(style.height * style.widthScale)),
                       FT_UInt(std::lround(style.height)));
  }
  ~face() {
    FT_Done_Face(f);
    FT_Done_FreeType(lib);
  }
};

// Glyph coverage laid out on a small alpha canvas, with its origin.
struct coverage {
  int w = 0, h = 0;
  float originX = 0, baseline = 0; // where the pen started
  std::vector<float> a;
};

coverage layout(const std::string &text, const textStyle &style, int pad) {
  face fc(style);
  // First pass: pen advance and vertical extent.
  float pen = 0;
  int top = 0, bottom = 0;
  for (unsigned char ch : text) {
    if (FT_Load_Char(fc.f, ch, FT_LOAD_DEFAULT))
      continue;
    pen += fc.f->glyph->advance.x / 64.0f;
  }
  top = int(fc.f->size->metrics.ascender / 64) + 2;
  bottom = int(-fc.f->size->metrics.descender / 64) + 2;
  coverage c;
  c.w = int(std::ceil(pen)) + 2 * pad + 4;
  c.h = top + bottom + 2 * pad;
  c.originX = float(pad + 2);
  c.baseline = float(pad + top);
  c.a.assign(size_t(c.w) * c.h, 0.0f);
  pen = c.originX;
  for (unsigned char ch : text) {
    if (FT_Load_Char(fc.f, ch, FT_LOAD_RENDER))
      continue;
    FT_GlyphSlot g = fc.f->glyph;
    int gx = int(std::lround(pen)) + g->bitmap_left;
    int gy = int(c.baseline) - g->bitmap_top;
    for (unsigned r = 0; r < g->bitmap.rows; ++r)
      for (unsigned q = 0; q < g->bitmap.width; ++q) {
        int x = gx + int(q), y = gy + int(r);
        if (x < 0 || y < 0 || x >= c.w || y >= c.h)
          continue;
        float v = g->bitmap.buffer[r * g->bitmap.pitch + q] / 255.0f;
        float &dst = c.a[size_t(y) * c.w + x];
        dst = std::max(dst, v);
      }
    pen += g->advance.x / 64.0f;
  }
  return c;
}

// Coverage grown by `radius` pixels (a disc-shaped dilation).
std::vector<float> dilate(const coverage &c, float radius) {
  std::vector<float> out(c.a.size(), 0.0f);
  int r = int(std::ceil(radius));
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      float best = 0;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          int sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= c.w || sy >= c.h)
            continue;
          float d = std::sqrt(float(dx * dx + dy * dy));
          float w = clamp01(radius + 0.5f - d);
          best = std::max(best, c.a[size_t(sy) * c.w + sx] * w);
        }
      out[size_t(y) * c.w + x] = best;
    }
  return out;
}

void stamp(image &img, const coverage &c, const std::vector<float> &a, int ox,
           int oy, rgb colour) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      float v = a[size_t(y) * c.w + x];
      if (v > 0)
        img.blend(ox + x, oy + y, colour, v);
    }
}

} // namespace

float textWidth(const std::string &text, const textStyle &style) {
  face fc(style);
  float pen = 0;
  for (unsigned char ch : text)
    if (!FT_Load_Char(fc.f, ch, FT_LOAD_DEFAULT))
      pen += fc.f->glyph->advance.x / 64.0f;
  return pen;
}

void drawText(image &img, const std::string &text, float x, float baseline,
              const textStyle &style) {
  int pad = int(std::ceil(style.outline + style.shadow)) + 1;
  coverage c = layout(text, style, pad);
  int ox = int(std::lround(x - c.originX));
  int oy = int(std::lround(baseline - c.baseline));
  if (style.shadow > 0) {
    std::vector<float> sh = style.outline > 0 ? dilate(c, style.outline) : c.a;
    int d = int(std::lround(style.shadow));
    for (float &v : sh)
      v *= 0.6f;
    stamp(img, c, sh, ox + d, oy + d, {0, 0, 0});
  }
  if (style.outline > 0)
    stamp(img, c, dilate(c, style.outline), ox, oy, style.outlineColour);
  stamp(img, c, c.a, ox, oy, style.colour);
}

void drawTextCentred(image &img, const std::string &text, float cx,
                     float baseline, const textStyle &style) {
  drawText(img, text, cx - textWidth(text, style) / 2, baseline, style);
}
