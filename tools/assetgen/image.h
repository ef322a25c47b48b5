// A small RGB canvas for painting textures, and the helpers every painter
// shares: colours, blending, shapes with smooth edges. Rows are stored top row
// first, the way the picture is meant to look.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "noise.h"

struct rgb {
  float r = 0, g = 0, b = 0;
};

rgb mix(rgb a, rgb b, float t);
rgb scale(rgb c, float k);
rgb hex(uint32_t code); // 0xRRGGBB

struct image {
  int w = 0, h = 0;
  std::vector<rgb> px; // w * h, top row first

  image(int width, int height, rgb fill = {});
  rgb &at(int x, int y) { return px[size_t(y) * w + x]; }
  const rgb &at(int x, int y) const { return px[size_t(y) * w + x]; }
  // Blends `c` over the pixel with coverage `a` (0..1); outside is ignored.
  void blend(int x, int y, rgb c, float a);
};

// Paints `c` where the signed distance `sdf(x, y)` (in pixels, negative
// inside) is below zero, with a one-pixel soft edge. The callable gets pixel
// centre coordinates.
template <class F> void paintShape(image &img, rgb c, F sdf, float alpha = 1) {
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      float d = sdf(x + 0.5f, y + 0.5f);
      float a = clamp01(0.5f - d) * alpha;
      if (a > 0)
        img.blend(x, y, c, a);
    }
}

float sdCircle(float x, float y, float cx, float cy, float r);
float sdBox(float x, float y, float cx, float cy, float hw, float hh);
float sdSegment(float x, float y, float ax, float ay, float bx, float by,
                float r);
// A convex or concave polygon (even-odd rule), distance to its outline.
float sdPolygon(float x, float y, const std::vector<float> &xy);

// The picture turned so that, on a quad that runs the texture's s axis down
// the screen and its t axis to the right, it shows as `screen` shows here.
image toColumnMajor(const image &screen);

// Writes a 24-bit uncompressed BMP: 54-byte header, bottom row first, BGR.
// The width must be a multiple of 4 so rows need no padding.
void writeBmp(const std::string &path, const image &img);

// Writes an 8-bit RGBA PNG; `alpha` holds each pixel's opacity (0..1), in the
// order of `img.px`.
void writePng(const std::string &path, const image &img,
              const std::vector<float> &alpha);
