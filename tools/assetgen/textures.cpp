#include "textures.h"

#include <algorithm>
#include <cmath>

#include "text.h"

void strokeLine(image &img, float ax, float ay, float bx, float by, float width,
                rgb c, float alpha, bool wrapX) {
  int x0 = int(std::floor(std::min(ax, bx) - width - 1));
  int x1 = int(std::ceil(std::max(ax, bx) + width + 1));
  int y0 = std::max(0, int(std::floor(std::min(ay, by) - width - 1)));
  int y1 = std::min(img.h - 1, int(std::ceil(std::max(ay, by) + width + 1)));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float d = sdSegment(x + 0.5f, y + 0.5f, ax, ay, bx, by, width / 2);
      float a = clamp01(0.5f - d) * alpha;
      if (a <= 0)
        continue;
      int tx = x;
      if (wrapX)
        tx = ((x % img.w) + img.w) % img.w;
      img.blend(tx, y, c, a);
    }
}

void paintPlanks(image &img, int plankHeight, rgb base, uint32_t seed) {
  for (int y = 0; y < img.h; ++y) {
    int plank = y / plankHeight;
    float tone = 0.85f + 0.3f * hashUnit(uint32_t(plank), seed);
    int inPlank = y % plankHeight;
    for (int x = 0; x < img.w; ++x) {
      // Grain: stretched noise along x, periodic across the image width.
      float g = tileFractal(x / 32.0f, y / 2.0f, img.w / 32, 3,
                            seed + uint32_t(plank) * 7);
      float ring = 0.5f + 0.5f * std::sin(y * 0.9f + g * 9.0f);
      rgb c = scale(base, tone * (0.8f + 0.25f * ring + 0.1f * g));
      if (inPlank == 0 || inPlank == plankHeight - 1)
        c = scale(base, 0.35f); // the dark gap between two planks
      else if (inPlank == 1)
        c = scale(c, 1.15f); // lit upper edge
      img.at(x, y) = c;
    }
  }
}

namespace {

// A planked crate face: frame boards around the edge, a diagonal brace and
// nail heads, so it reads as a wooden box at any distance.
image crateFace() {
  const int n = 128;
  image img(n, n);
  paintPlanks(img, 32, hex(0xB07A3C), 11);
  rgb frame = hex(0x8A5A2B);
  auto board = [&](float ax, float ay, float bx, float by) {
    strokeLine(img, ax, ay, bx, by, 16, scale(frame, 0.45f));
    strokeLine(img, ax, ay, bx, by, 13, frame);
    strokeLine(img, ax, ay - 4, bx, by - 4, 2, scale(frame, 1.3f), 0.6f);
  };
  board(14, 110, 114, 18);
  board(0, 8, 128, 8);
  board(0, 120, 128, 120);
  board(8, 0, 8, 128);
  board(120, 0, 120, 128);
  for (float x : {8.0f, 120.0f})
    for (float y : {8.0f, 120.0f})
      paintShape(img, hex(0x3A3A3A), [&](float px, float py) {
        return sdCircle(px, py, x, y, 2.6f);
      });
  return img;
}

// Tiling sand: fine grain, soft ripples and a few darker specks.
image sand() {
  const int n = 128;
  image img(n, n);
  rgb light = hex(0xF0DDAE), dark = hex(0xD9BD84);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float big = tileFractal(x / 16.0f, y / 16.0f, 8, 3, 21);
      float ripple =
          std::sin(6.2831853f * (3.0f * y / n + 1.0f * x / n) + big * 5.0f);
      float grain = hashUnit(uint32_t(x), uint32_t(y), 5);
      rgb c = mix(dark, light,
                  clamp01(0.45f + 0.5f * (big - 0.5f) + 0.07f * ripple));
      c = scale(c, 0.93f + 0.12f * grain);
      if (grain > 0.985f)
        c = scale(c, 0.7f);
      img.at(x, y) = c;
    }
  return img;
}

image water() {
  const int n = 128;
  image img(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float f = tileFractal(x / 16.0f, y / 16.0f, 8, 3, 33);
      float caustic = std::pow(1 - std::fabs(2 * f - 1), 6.0f);
      img.at(x, y) = mix(hex(0x0E5E8C), hex(0x9FE6F0),
                         clamp01(0.25f * f + caustic * 0.7f));
    }
  return img;
}

// Vertical wooden boards behind the ability icons (painted as seen on screen).
image abilityPanel() {
  image screen(64, 256);
  image planks(256, 64);
  paintPlanks(planks, 32, hex(0x7A5230), 41);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 64; ++x)
      screen.at(x, y) = planks.at(y, x); // grain runs down the screen
  return toColumnMajor(screen);
}

// Palm leaves behind the health and energy bars (painted as seen on screen).
image leafPanel() {
  image screen(64, 128, hex(0x1E4A1C));
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 64; ++x)
      screen.at(x, y) =
          scale(screen.at(x, y),
                0.75f + 0.5f * tileFractal(x / 8.0f, y / 8.0f, 8, 2, 51));
  for (int leaf = 0; leaf < 9; ++leaf) {
    float cx = 64 * hashUnit(leaf, 1, 52), cy = 128 * hashUnit(leaf, 2, 52);
    float ang = 6.2831853f * hashUnit(leaf, 3, 52);
    float len = 34 + 18 * hashUnit(leaf, 4, 52);
    float dx = std::cos(ang), dy = std::sin(ang);
    rgb green = mix(hex(0x3E8E2E), hex(0x7CC04A), hashUnit(leaf, 5, 52));
    for (int k = 1; k < 14; ++k) {
      float t = k / 14.0f;
      float px = cx + dx * len * t, py = cy + dy * len * t;
      float side = 11 * std::sin(3.14159f * t) + 2;
      for (int s : {-1, 1}) {
        float ex = px + (dx * 0.5f - dy * s) * side;
        float ey = py + (dy * 0.5f + dx * s) * side;
        strokeLine(screen, px, py, ex, ey, 2.2f,
                   scale(green, 0.92f + 0.1f * s));
      }
    }
    strokeLine(screen, cx, cy, cx + dx * len, cy + dy * len, 1.6f,
               hex(0xC8D890));
  }
  return toColumnMajor(screen);
}

// Thatch above, a dark band for the doorway, mud-and-stick walls below. Each
// band tiles horizontally; the hut model maps its parts into the bands.
image hut() {
  const int n = 256;
  image img(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float f = tileFractal(x / 16.0f, y / 16.0f, 16, 3, 61);
      if (y < 120)
        img.at(x, y) = scale(hex(0xB8914A), 0.75f + 0.4f * f);
      else if (y < 136)
        img.at(x, y) = scale(hex(0x24160C), 0.8f + 0.3f * f);
      else
        img.at(x, y) = scale(hex(0x9C6B40), 0.8f + 0.35f * f);
    }
  for (int i = 0; i < 900; ++i) {
    float x = n * hashUnit(i, 1, 62), y = 4 + 108 * hashUnit(i, 2, 62);
    float len = 10 + 14 * hashUnit(i, 3, 62);
    float slope = 0.25f * (hashUnit(i, 4, 62) - 0.5f);
    rgb c = mix(hex(0x7A5A26), hex(0xF0D080), hashUnit(i, 5, 62));
    strokeLine(img, x, y, x + slope * len, y + len, 1.3f, c, 0.85f, true);
  }
  for (int i = 0; i < 16; ++i) {
    float x = i * 16.0f + 8 + 3 * (hashUnit(i, 7, 63) - 0.5f);
    strokeLine(img, x, 138, x, 254, 5.5f, hex(0x4E3218), 1, true);
    strokeLine(img, x - 1, 138, x - 1, 254, 1.5f, hex(0x9A7048), 0.8f, true);
  }
  for (float y : {160.0f, 228.0f})
    strokeLine(img, -4, y, n + 4, y, 4, hex(0x5A3A1C), 1, true);
  return img;
}

image rock(rgb base, rgb accent, float accentAmount, uint32_t seed) {
  const int n = 128;
  image img(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float f = tileFractal(x / 16.0f, y / 16.0f, 8, 4, seed);
      float g = tileFractal(x / 32.0f, y / 32.0f, 4, 2, seed + 9);
      float speck = hashUnit(uint32_t(x), uint32_t(y), seed);
      rgb c = scale(base, 0.6f + 0.7f * f + 0.1f * speck);
      c = mix(c, accent, accentAmount * smoothstep(0.55f, 0.75f, g));
      float crack = std::fabs(f - 0.5f);
      if (crack < 0.012f)
        c = scale(c, 0.55f);
      img.at(x, y) = c;
    }
  return img;
}

// The wooden board behind the ability choice, with carved instructions; it is
// shown on the same quad as the main menu.
image choiceBoard() {
  image img(1024, 512);
  paintPlanks(img, 64, hex(0x8B5E34), 71);
  textStyle title;
  title.height = 58;
  title.widthScale = 1.13f;
  title.colour = hex(0xFFE9A8);
  title.outline = 4;
  title.outlineColour = hex(0x3A2210);
  title.shadow = 5;
  drawTextCentred(img, "CHOOSE FIVE ABILITIES", 512, 110, title);
  textStyle hint = title;
  hint.height = 30;
  hint.outline = 3;
  hint.shadow = 3;
  hint.colour = hex(0xFFFFFF);
  drawTextCentred(img, "Up / Down: change     Enter: take     Left: undo", 512,
                  190, hint);
  // Dark recesses where the five slots sit (quad x -1.4 .. 1.4 of -2 .. 2,
  // y -1 of -1.5 .. 1.5).
  for (int k = 0; k < 5; ++k) {
    float cx = 512 + (k - 2) * 0.7f / 4 * 1024, cy = 2.5f / 3 * 512;
    paintShape(
        img, hex(0x2A1808),
        [&](float x, float y) { return sdBox(x, y, cx, cy, 80, 54) - 6; },
        0.8f);
    paintShape(
        img, hex(0xE0B060),
        [&](float x, float y) {
          return std::fabs(sdBox(x, y, cx, cy, 80, 54) - 6) - 1.5f;
        },
        0.7f);
  }
  return img;
}

// Unmistakable placeholder: magenta and black squares with a question mark.
image oops() {
  image img(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      img.at(x, y) = ((x / 8 + y / 8) % 2) ? hex(0xFF00FF) : hex(0x000000);
  textStyle st;
  st.height = 52;
  st.colour = hex(0xFFFF00);
  st.outline = 3;
  drawTextCentred(img, "?", 32, 52, st);
  return img;
}

} // namespace

void writeSceneryTextures(const std::string &dir) {
  writeBmp(dir + "/crate.bmp", crateFace());
  writeBmp(dir + "/images.bmp", sand());
  writeBmp(dir + "/water.bmp", water());
  writeBmp(dir + "/wood3.bmp", abilityPanel());
  writeBmp(dir + "/palm.bmp", leafPanel());
  writeBmp(dir + "/hut.bmp", hut());
  writeBmp(dir + "/rock.bmp", rock(hex(0x8C8A86), hex(0x6F6A60), 0.4f, 81));
  writeBmp(dir + "/rock2.bmp", rock(hex(0x8A7C6A), hex(0x5E7A3A), 0.55f, 91));
  writeBmp(dir + "/wood34.bmp", choiceBoard());
  writeBmp(dir + "/oops.bmp", oops());
}
