#include "image.h"

#include <algorithm>
#include <cmath>
#include <png.h>
#include <stdexcept>

#include "output.h"

rgb mix(rgb a, rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

rgb scale(rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }

rgb hex(uint32_t code) {
  return {((code >> 16) & 255) / 255.0f, ((code >> 8) & 255) / 255.0f,
          (code & 255) / 255.0f};
}

image::image(int width, int height, rgb fill)
    : w(width), h(height), px(size_t(width) * height, fill) {}

void image::blend(int x, int y, rgb c, float a) {
  if (x < 0 || y < 0 || x >= w || y >= h)
    return;
  rgb &p = at(x, y);
  p = mix(p, c, clamp01(a));
}

float sdCircle(float x, float y, float cx, float cy, float r) {
  return std::hypot(x - cx, y - cy) - r;
}

float sdBox(float x, float y, float cx, float cy, float hw, float hh) {
  float dx = std::fabs(x - cx) - hw, dy = std::fabs(y - cy) - hh;
  float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
  return std::hypot(ox, oy) + std::min(std::max(dx, dy), 0.0f);
}

float sdSegment(float x, float y, float ax, float ay, float bx, float by,
                float r) {
  float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  float t = clamp01((px * dx + py * dy) / (dx * dx + dy * dy));
  return std::hypot(px - dx * t, py - dy * t) - r;
}

float sdPolygon(float x, float y, const std::vector<float> &xy) {
  size_t n = xy.size() / 2;
  float best = 1e30f;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    float ax = xy[2 * j], ay = xy[2 * j + 1], bx = xy[2 * i],
          by = xy[2 * i + 1];
    best = std::min(best, sdSegment(x, y, ax, ay, bx, by, 0));
    if ((by > y) != (ay > y) && x < (ax - bx) * (y - by) / (ay - by) + bx)
      inside = !inside;
  }
  return inside ? -best : best;
}

image toColumnMajor(const image &screen) {
  // Texel (s, t) lands at screen column t and screen row s; the first file
  // row (t = 0) is the bottom row of the stored picture.
  image out(screen.h, screen.w);
  for (int fileRow = 0; fileRow < out.h; ++fileRow)
    for (int col = 0; col < out.w; ++col)
      out.at(col, out.h - 1 - fileRow) = screen.at(fileRow, col);
  return out;
}

static void put16(std::string &s, uint32_t v) {
  s += char(v & 255);
  s += char((v >> 8) & 255);
}

static void put32(std::string &s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

void writeBmp(const std::string &path, const image &img) {
  if (img.w % 4 != 0)
    throw std::runtime_error("bmp width must be a multiple of 4: " + path);
  uint32_t pixelBytes = uint32_t(img.w) * img.h * 3;
  std::string s;
  s.reserve(54 + pixelBytes);
  s += "BM";
  put32(s, 54 + pixelBytes);
  put32(s, 0);
  put32(s, 54);
  put32(s, 40);
  put32(s, uint32_t(img.w));
  put32(s, uint32_t(img.h));
  put16(s, 1);
  put16(s, 24);
  put32(s, 0); // no compression
  put32(s, pixelBytes);
  put32(s, 2835); // 72 dpi
  put32(s, 2835);
  put32(s, 0);
  put32(s, 0);
  auto byte = [](float v) { return char(int(std::lround(clamp01(v) * 255))); };
  for (int y = img.h - 1; y >= 0; --y)
    for (int x = 0; x < img.w; ++x) {
      const rgb &p = img.at(x, y);
      s += byte(p.b);
      s += byte(p.g);
      s += byte(p.r);
    }
  writeFile(path, s);
}

void writePng(const std::string &path, const image &img,
              const std::vector<float> &alpha) {
  if (alpha.size() != img.px.size())
    throw std::runtime_error("png alpha does not match the image: " + path);
  std::vector<unsigned char> rgba;
  rgba.reserve(img.px.size() * 4);
  auto byte = [](float v) {
    return static_cast<unsigned char>(std::lround(clamp01(v) * 255));
  };
  for (size_t i = 0; i < img.px.size(); ++i) {
    const rgb &p = img.px[i];
    for (float v : {p.r, p.g, p.b, alpha[i]})
      rgba.push_back(byte(v));
  }
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(img.w);
  out.height = static_cast<png_uint_32>(img.h);
  out.format = PNG_FORMAT_RGBA;
  png_alloc_size_t bytes = 0;
  // The first call measures, the second encodes into memory.
  if (!png_image_write_to_memory(&out, nullptr, &bytes, 0, rgba.data(), 0,
                                 nullptr))
    throw std::runtime_error("png: " + std::string(out.message) + ": " + path);
  std::string encoded(bytes, '\0');
  if (!png_image_write_to_memory(&out, &encoded[0], &bytes, 0, rgba.data(), 0,
                                 nullptr))
    throw std::runtime_error("png: " + std::string(out.message) + ": " + path);
  encoded.resize(bytes);
  writeFile(path, encoded);
}
