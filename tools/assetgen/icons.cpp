// The six ability icons. Each is painted as it should look on screen and then
// laid out for quads that run the texture's s axis down the screen (the HUD
// and the ability-choice screen both do). Every icon has a bevelled frame lit
// from above: brightest at the top, then left, right, and darkest at the
// bottom, which also makes its orientation easy to check.
#include <algorithm>
#include <cmath>
#include <functional>

#include "textures.h"

namespace {

const int kIcon = 64;
const int kBevel = 5;

// The icon's face: its colour, lighter toward the upper middle.
image iconBase(rgb bg) {
  image img(kIcon, kIcon, bg);
  for (int y = 0; y < kIcon; ++y)
    for (int x = 0; x < kIcon; ++x) {
      float d = std::hypot(x - 32.0f, y - 26.0f) / 45.0f;
      img.at(x, y) = scale(bg, 1.25f - 0.5f * d);
    }
  return img;
}

// The frame, painted last so no symbol covers it.
image framed(image img, rgb bg) {
  for (int y = 0; y < kIcon; ++y)
    for (int x = 0; x < kIcon; ++x) {
      int top = y, bottom = kIcon - 1 - y, left = x, right = kIcon - 1 - x;
      int m = std::min(std::min(top, bottom), std::min(left, right));
      if (m >= kBevel)
        continue;
      rgb edge;
      if (m == top)
        edge = mix(bg, hex(0xFFFFFF), 0.75f);
      else if (m == bottom)
        edge = mix(bg, hex(0x000000), 0.7f);
      else if (m == left)
        edge = mix(bg, hex(0xFFFFFF), 0.4f);
      else
        edge = mix(bg, hex(0x000000), 0.35f);
      img.at(x, y) = edge;
    }
  return img;
}

using sdf = std::function<float(float, float)>;

// A shape with a soft dark halo, so the symbol stands out from its face.
void symbol(image &img, rgb c, const sdf &f) {
  paintShape(
      img, hex(0x000000), [&](float x, float y) { return f(x, y) - 2.5f; },
      0.45f);
  paintShape(img, c, f);
}

image fireball() {
  const rgb bg = hex(0x5A160A);
  image img = iconBase(bg);
  auto flame = [](float grow) {
    return [grow](float x, float y) {
      float ball = sdCircle(x, y, 38, 26, 13 + grow);
      float tail =
          sdPolygon(x, y, {28 - grow, 18 - grow, 46 + grow, 36 + grow, 10, 56});
      return std::min(ball, tail);
    };
  };
  symbol(img, hex(0xE8400A), flame(3));
  paintShape(img, hex(0xFF9A10), flame(0));
  paintShape(img, hex(0xFFE060), [](float x, float y) {
    return std::min(sdCircle(x, y, 38, 26, 8.5f),
                    sdPolygon(x, y, {32, 22, 42, 32, 20, 46}));
  });
  paintShape(img, hex(0xFFFFE0),
             [](float x, float y) { return sdCircle(x, y, 39, 25, 4.5f); });
  return framed(img, bg);
}

image rapid() {
  const rgb bg = hex(0x10204E);
  image img = iconBase(bg);
  for (int i = 0; i < 3; ++i) {
    float cx = 18 + i * 14.0f, tipY = 12 + (i % 2) * 10.0f;
    auto bolt = [=](float x, float y) {
      float body = sdBox(x, y, cx, tipY + 16, 3.2f, 9);
      float tip =
          sdPolygon(x, y, {cx - 3.2f, tipY + 7, cx, tipY, cx + 3.2f, tipY + 7});
      return std::min(body, tip);
    };
    paintShape(
        img, hex(0x40E0FF),
        [=](float x, float y) {
          return sdSegment(x, y, cx, tipY + 24, cx, tipY + 34, 1.2f);
        },
        0.7f);
    symbol(img, hex(0x60E8FF), bolt);
    paintShape(img, hex(0xFFFFFF), [=](float x, float y) {
      return sdBox(x, y, cx, tipY + 14, 1.2f, 7);
    });
  }
  return framed(img, bg);
}

image crate() {
  const rgb bg = hex(0x2E6EAE);
  image img = iconBase(bg);
  rgb wood = hex(0xB77A3A), dark = hex(0x5A3616);
  symbol(img, wood,
         [](float x, float y) { return sdBox(x, y, 32, 34, 17, 17); });
  for (float y : {25.0f, 34.0f, 43.0f})
    paintShape(img, dark, [=](float x, float py) {
      return sdBox(x, py, 32, y + 4.5f, 16, 0.5f);
    });
  auto frame = [](float x, float y) {
    float outer = sdBox(x, y, 32, 34, 17, 17);
    float inner = sdBox(x, y, 32, 34, 13, 13);
    float ring = std::max(outer, -inner);
    float brace = sdSegment(x, y, 20, 46, 44, 22, 2.2f);
    return std::min(ring, brace);
  };
  paintShape(img, hex(0x8A5424), frame);
  paintShape(img, dark,
             [&](float x, float y) { return std::fabs(frame(x, y)) - 0.4f; });
  return framed(img, bg);
}

image regen() {
  const rgb bg = hex(0x0E4A22);
  image img = iconBase(bg);
  paintShape(
      img, hex(0x7CFF90),
      [](float x, float y) {
        return std::fabs(sdCircle(x, y, 32, 32, 21)) - 2;
      },
      0.8f);
  auto plus = [](float x, float y) {
    return std::min(sdBox(x, y, 32, 32, 5.5f, 15),
                    sdBox(x, y, 32, 32, 15, 5.5f)) -
           1.5f;
  };
  symbol(img, hex(0x38E060), plus);
  paintShape(img, hex(0xE8FFE8),
             [&](float x, float y) { return plus(x, y) + 3; });
  for (int i = 0; i < 3; ++i) {
    float sx = 14 + i * 17.0f, sy = 12 + (i % 2) * 40.0f;
    paintShape(img, hex(0xCFFFD8), [=](float x, float y) {
      return std::min(sdBox(x, y, sx, sy, 0.7f, 3),
                      sdBox(x, y, sx, sy, 3, 0.7f));
    });
  }
  return framed(img, bg);
}

image smite() {
  const rgb bg = hex(0x341458);
  image img = iconBase(bg);
  auto boltShape = [](float x, float y) {
    return sdPolygon(x, y,
                     {38, 6, 18, 35, 30, 35, 22, 58, 46, 26, 33, 26, 42, 6});
  };
  paintShape(
      img, hex(0xC080FF), [&](float x, float y) { return boltShape(x, y) - 4; },
      0.5f);
  symbol(img, hex(0xFFE040), boltShape);
  paintShape(img, hex(0xFFFFFF),
             [&](float x, float y) { return boltShape(x, y) + 3.5f; });
  return framed(img, bg);
}

image spread() {
  const rgb bg = hex(0x243038);
  image img = iconBase(bg);
  const float ox = 32, oy = 50;
  for (int i = -3; i <= 3; ++i) {
    float a = i * 0.3f; // the seven shots of the fan
    float ex = ox + 32 * std::sin(a), ey = oy - 32 * std::cos(a);
    symbol(img, hex(0xFFB040), [=](float x, float y) {
      return sdSegment(x, y, ox + 10 * std::sin(a), oy - 10 * std::cos(a), ex,
                       ey, 1.3f);
    });
    paintShape(img, hex(0xFFF0C0),
               [=](float x, float y) { return sdCircle(x, y, ex, ey, 3.3f); });
  }
  paintShape(img, hex(0xFF6A20),
             [=](float x, float y) { return sdCircle(x, y, ox, oy, 5); });
  return framed(img, bg);
}

} // namespace

void writeIconTextures(const std::string &dir) {
  writeBmp(dir + "/fireball.bmp", toColumnMajor(fireball()));
  writeBmp(dir + "/rapid1.bmp", toColumnMajor(rapid()));
  writeBmp(dir + "/crate1.bmp", toColumnMajor(crate()));
  writeBmp(dir + "/regen.bmp", toColumnMajor(regen()));
  writeBmp(dir + "/smite.bmp", toColumnMajor(smite()));
  writeBmp(dir + "/spread.bmp", toColumnMajor(spread()));
}
