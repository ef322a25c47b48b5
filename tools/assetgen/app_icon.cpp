// The desktop icon: a palm island under the sun, on a rounded tile of sky and
// sea. Drawn on a 256-unit design grid and rendered at each size separately,
// so the small sizes get crisp edges rather than a scaled-down picture.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "output.h"
#include "textures.h"

namespace {

// Signed distance of the tile: a square with rounded corners, 12 units in.
float sdTile(float x, float y) {
  return sdBox(x, y, 128, 128, 116 - 36, 116 - 36) - 36;
}

// An ellipse's distance, close enough for a one-pixel soft edge.
float sdEllipse(float x, float y, float cx, float cy, float rx, float ry) {
  return sdCircle((x - cx) / rx * ry, y - cy, 0, 0, ry);
}

// The island under the sun over sky and sea, in design units (256 across),
// painted at k pixels a unit; `drop` moves the whole scene that many units
// down, so a taller picture gets more sky above it.
void paintIsland(image &img, float k, float drop) {
  // Sky above the horizon, sea below, both deepening away from it.
  const float horizon = 150 + drop, bottom = img.h / k;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      float v = (y + 0.5f) / k;
      img.at(x, y) = v < horizon
                         ? mix(hex(0x3FA9F5), hex(0xBFE8FF), v / horizon)
                         : mix(hex(0x1CB5B0), hex(0x0A4E8C),
                               (v - horizon) / (bottom - horizon));
    }
  // Every shape is stated in design units and painted in pixels.
  auto paint = [&](rgb c, auto sdf, float a = 1) {
    paintShape(
        img, c, [&](float x, float y) { return sdf(x / k, y / k - drop) * k; },
        a);
  };
  paint(hex(0xFFE27A),
        [](float x, float y) { return sdCircle(x, y, 184, 70, 30); });
  paint(
      hex(0xFFFFFF),
      [](float x, float y) { return sdSegment(x, y, 40, 170, 82, 170, 2.5f); },
      0.5f);
  paint(hex(0xF2D38B),
        [](float x, float y) { return sdEllipse(x, y, 128, 186, 88, 26); });
  paint(hex(0xD9B368),
        [](float x, float y) { return sdEllipse(x, y, 138, 194, 64, 12); });
  // A gently curved trunk; the fronds spread from its crown.
  const float trunk[][2] = {{112, 188}, {104, 160}, {102, 132}, {108, 104}};
  for (int i = 0; i < 3; ++i)
    paint(hex(0x8A5A2B), [&](float x, float y) {
      return sdSegment(x, y, trunk[i][0], trunk[i][1], trunk[i + 1][0],
                       trunk[i + 1][1], 7 - i);
    });
  const float cx = 108, cy = 102;
  const float fronds[][2] = {{-62, 4}, {-44, -30}, {-6, -44}, {34, -32},
                             {60, 2},  {24, 26},   {-30, 26}};
  for (const auto &f : fronds)
    paint(hex(0x2E8B3A), [&](float x, float y) {
      // A leaf: thick near the crown, thin at its tip.
      float t = std::hypot(x - cx, y - cy) / std::hypot(f[0], f[1]);
      return sdSegment(x, y, cx, cy, cx + f[0], cy + f[1], 9 - 6 * t);
    });
}

image paintIcon(int size, std::vector<float> &alpha) {
  const float k = size / 256.0f; // pixels per design unit
  image img(size, size);
  paintIsland(img, k, 0);
  alpha.assign(size_t(size) * size, 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      alpha[size_t(y) * size + x] =
          clamp01(0.5f - sdTile((x + 0.5f) / k, (y + 0.5f) / k) * k);
  return img;
}

// The installer's welcome and finish page picture (NSIS's 164 x 314): the
// icon's island, without its tile, low in a tall sky with a few clouds, and
// swell lines on the sea below it.
image paintInstallerPicture() {
  image img(164, 314);
  const float k = 164 / 256.0f, drop = 190;
  paintIsland(img, k, drop);
  auto paint = [&](rgb c, auto sdf, float a = 1) {
    paintShape(
        img, c, [&](float x, float y) { return sdf(x / k, y / k) * k; }, a);
  };
  // Clouds: a few overlapping puffs each, soft against the sky.
  const float clouds[][3] = {{60, 70, 1}, {190, 150, 0.8f}, {90, 230, 0.6f}};
  for (const auto &c : clouds)
    paint(
        hex(0xFFFFFF),
        [&](float x, float y) {
          float s = c[2];
          return std::min(
              {sdEllipse(x, y, c[0], c[1], 40 * s, 12 * s),
               sdCircle(x, y, c[0] - 14 * s, c[1] - 8 * s, 14 * s),
               sdCircle(x, y, c[0] + 10 * s, c[1] - 12 * s, 18 * s)});
        },
        0.85f);
  // Swell lines under the island, fainter with depth.
  const float swell[][3] = {
      {30, 420, 70}, {150, 435, 90}, {60, 460, 120}, {170, 478, 60}};
  for (const auto &w : swell)
    paint(
        hex(0xFFFFFF),
        [&](float x, float y) {
          return sdSegment(x, y, w[0], w[1], w[0] + w[2], w[1], 2);
        },
        0.35f - (w[1] - 420) / 400);
  return img;
}

} // namespace

namespace {

uint32_t byteOf(float v) { return uint32_t(std::lround(clamp01(v) * 255)); }

} // namespace

void writeAppIcon(const std::string &dir) {
  for (int size : {48, 64, 128, 256}) {
    std::string apps = dir + fmt("/hicolor/%dx%d/apps", size, size);
    makeDirs(apps);
    std::vector<float> alpha;
    image img = paintIcon(size, alpha);
    writePng(apps + "/atoll.png", img, alpha);
  }
}

void writeProgramIcons(const std::string &dir) {
  makeDirs(dir);
  // Windows' icon group wants every size its shell draws, 16 to 256; the
  // browser page's manifest wants 192 and 512 to install the page.
  for (int size : {16, 24, 32, 48, 64, 128, 256, 192, 512}) {
    std::vector<float> alpha;
    image img = paintIcon(size, alpha);
    writePng(dir + fmt("/atoll-%d.png", size), img, alpha);
  }
  // X11's _NET_WM_ICON: for each size its width, its height, then its pixels
  // as 0xAARRGGBB, top row first (Xlib hands format-32 data over as longs).
  std::string out = "// Written by atoll_assetgen: the window icon as X11's "
                    "_NET_WM_ICON wants it.\n";
  for (int size : {32, 48, 64}) {
    std::vector<float> alpha;
    image img = paintIcon(size, alpha);
    out += fmt("%d, %d,\n", size, size);
    for (size_t i = 0; i < img.px.size(); ++i) {
      const rgb &p = img.px[i];
      uint32_t argb = byteOf(alpha[i]) << 24 | byteOf(p.r) << 16 |
                      byteOf(p.g) << 8 | byteOf(p.b);
      out += fmt("0x%08x,%s", unsigned(argb), i % 8 == 7 ? "\n" : " ");
    }
  }
  writeFile(dir + "/window_icon.inc", out);
  writeBmp(dir + "/installer.bmp", paintInstallerPicture());
}
