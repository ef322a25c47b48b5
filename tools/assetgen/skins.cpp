// The two skins, painted region by region in the coordinates the bodies use:
// u runs around a part (0.75 is its front, 0.25 its back), v from its top end
// to its bottom end.
#include <cmath>
#include <functional>

#include "figures.h"

namespace {

using painter = std::function<rgb(float u, float v, float noise)>;

void paintRegion(image &img, skinRegion region, const painter &f,
                 uint32_t seed) {
  pixelRect r = skinRect(region);
  // The inner area excludes 2 pixels on each side. Margin pixels get u or v beyond 0..1, which are
  // clamped, so the border repeats the edge colours. For a rect 36 pixels wide, w is 32 and the
  // first inner pixel gets u = 0.5/32.
  float w = float(r.x1 - r.x0 - 4), h = float(r.y1 - r.y0 - 4);
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      float u = (x + 0.5f - r.x0 - 2) / w, v = (y + 0.5f - r.y0 - 2) / h;
      // Noise is sampled in image pixels over 8 with a period of 32 cells, which is 256 pixels.
      // The pattern tiles across the whole texture and runs on unbroken from one region's pixels
      // to the next.
      float n = tileFractal(x / 8.0f, y / 8.0f, 32, 3, seed);
      img.at(x, y) = f(clamp01(u), clamp01(v), n);
    }
}

// Distance around the part from its front, in turns (0 .. 0.5).
float fromFront(float u) {
  float d = std::fabs(u - 0.75f);
  // Wraps the distance around the part: u = 0.1 gives d = 0.65 and so 0.35, while u = 0.25 gives
  // 0.5, the back.
  return d > 0.5f ? 1 - d : d;
}

rgb shade(rgb c, float n, float amount = 0.25f) {
  // With n at 0.5 the factor is 1. amount sets how far n moves it: with amount 0.25 the factor
  // runs from 0.875 at n = 0 to 1.125 at n = 1.
  return scale(c, 1 - amount / 2 + amount * n);
}

// Inside the ellipse of radii (ru, rv) around (cu, cv) in part coordinates.
bool near(float u, float v, float cu, float cv, float ru, float rv) {
  float du = (u - cu) / ru, dv = (v - cv) / rv;
  return du * du + dv * dv < 1;
}

image heroSkin() {
  // The grey fill stays only on pixels that no region covers.
  image img(256, 256, hex(0x808080));
  rgb skin = hex(0xE2A877), hair = hex(0x3B2414), shirt = hex(0xC8322A),
      shorts = hex(0x2E5A9A), leather = hex(0x6B4022);
  paintRegion(
      img, regionHead,
      [&](float u, float v, float n) {
        float front = fromFront(u);
        // Hair covers a wavy top band (v below 0.36 ± 0.06), the sides beyond 0.17 turns down to
        // 0.62, and the back beyond 0.3 turns down to 0.7.
        bool hairHere = v < 0.36f + 0.06f * std::sin(u * 40) ||
                        (front > 0.17f && v < 0.62f) ||
                        (front > 0.3f && v < 0.7f);
        if (hairHere)
          return shade(hair, n, 0.5f);
        rgb c = shade(skin, n, 0.12f);
        // Each later test overwrites the earlier one, so the eye white is painted first, then the
        // iris inside it, then the brow above at v 0.425, for eyes at u = 0.75 ± 0.055.
        for (float s : {-1.0f, 1.0f}) {
          float eu = 0.75f + s * 0.055f;
          if (near(u, v, eu, 0.5f, 0.032f, 0.05f))
            c = hex(0xFFFFFF);
          if (near(u, v, eu, 0.505f, 0.016f, 0.035f))
            c = hex(0x2A4A8A);
          if (near(u, v, eu, 0.425f, 0.04f, 0.012f))
            c = hair;
        }
        if (near(u, v, 0.75f, 0.6f, 0.018f, 0.05f))
          c = scale(skin, 0.82f); // nose shadow
        if (near(u, v, 0.75f, 0.7f, 0.05f, 0.016f))
          c = hex(0x8A3A2A);
        if (front > 0.2f && front < 0.24f && v > 0.45f && v < 0.62f)
          c = scale(skin, 0.85f); // ears
        return c;
      },
      3);
  paintRegion(
      img, regionTorso,
      [&](float u, float v, float n) {
        // Torso bands from the bottom: shorts below v 0.78, the belt from 0.72 to 0.78 with a
        // buckle at the front, and bare skin above 0.08.
        if (v > 0.78f)
          return shade(shorts, n);
        if (v > 0.72f) {
          if (fromFront(u) < 0.03f)
            return hex(0xE0C040); // buckle
          return shade(leather, n);
        }
        if (v < 0.08f)
          return shade(skin, n, 0.1f);
        // A shoulder strap for the sword, across the chest.
        float strap = std::fabs((u - 0.5f) - (v - 0.1f) * 0.55f);
        if (strap < 0.035f)
          return shade(leather, n);
        rgb c = shade(shirt, n);
        // Each tenth of v has its first 15 percent darkened.
        if (std::fmod(v * 10, 1.0f) < 0.15f)
          c = scale(c, 0.85f); // folds
        if (fromFront(u) < 0.012f && v < 0.35f)
          c = hex(0x7A1A14); // collar opening
        return c;
      },
      5);
  paintRegion(
      img, regionUpperArm,
      [&](float, float v, float n) {
        return v < 0.38f ? shade(shirt, n) : shade(skin, n, 0.1f);
      },
      7);
  for (skinRegion r : {regionForearm, regionHand, regionNeck})
    paintRegion(
        img, r,
        [&](float, float v, float n) {
          // The lambda captures r by reference, which holds because paintRegion uses it before the
          // loop moves on. All three regions share seed 9.
          if (r == regionForearm && v > 0.8f)
            return shade(leather, n); // wrist guard
          return shade(skin, n, 0.12f);
        },
        9);
  paintRegion(
      img, regionThigh,
      [&](float, float v, float n) {
        return v < 0.55f ? shade(shorts, n) : shade(skin, n, 0.12f);
      },
      11);
  paintRegion(
      img, regionCalf,
      [&](float, float v, float n) {
        return v > 0.82f ? shade(leather, n) : shade(skin, n, 0.12f);
      },
      13);
  paintRegion(
      img, regionFoot,
      [&](float, float, float n) { return shade(leather, n, 0.4f); }, 15);
  paintRegion(
      img, regionWeapon,
      [&](float u, float v, float n) {
        // A triangle wave with two periods around: ridge*2 is 1 at u = 0 and 0.5 and 0 at u = 0.25
        // and 0.75, so the steel is brightest along two edges.
        float ridge = std::fabs(std::fmod(u * 2, 1.0f) - 0.5f);
        rgb steel = mix(hex(0xB8C4D0), hex(0xF4F8FF), ridge * 2);
        return shade(steel, n, 0.1f + 0.05f * v);
      },
      17);
  paintRegion(
      img, regionGrip,
      [&](float, float v, float n) {
        if (v > 0.5f || v < 0.1f)
          return shade(hex(0xE0B040), n); // brass guard and pommel
        // Twenty bands per unit of v alternate shaded and darkened leather, like a wrapped grip.
        return std::fmod(v * 20, 1.0f) < 0.5f ? shade(leather, n)
                                              : scale(leather, 0.7f);
      },
      19);
  return img;
}

image enemySkin() {
  image img(256, 256, hex(0x808080));
  rgb skin = hex(0x5E9A3C), dark = hex(0x34602A), paint = hex(0xF0E8D0),
      red = hex(0xC42A1E), wood = hex(0x7A4A22);
  // n shifts the mix from dark to the base green, with 0.3 added and the sum clamped to 0..1.
  auto greenSkin = [&](float n) { return mix(dark, skin, clamp01(0.3f + n)); };
  paintRegion(
      img, regionHead,
      [&](float u, float v, float n) {
        float front = fromFront(u);
        // A carved wooden mask over the face.
        if (front < 0.19f && v > 0.2f && v < 0.92f) {
          rgb c = shade(wood, n, 0.4f);
          if (std::fmod(v * 14 + front * 20, 1.0f) < 0.12f)
            c = scale(c, 0.75f);
          for (float s : {-1.0f, 1.0f}) {
            float eu = 0.75f + s * 0.07f;
            // The slant shifts v by the distance from each eye's centre times 0.6, mirrored by s,
            // so the eye shapes tilt in opposite directions.
            float slant = (u - eu) * s * 0.6f;
            if (near(u, v + slant, eu, 0.45f, 0.05f, 0.045f))
              c = hex(0x201008);
            if (near(u, v + slant, eu, 0.46f, 0.025f, 0.025f))
              c = hex(0xFFE030); // glowing eyes
          }
          if (v > 0.66f && v < 0.8f && front < 0.11f) {
            c = hex(0x201008);
            // Sixty stripes around u alternate teeth and gaps, and the band between v 0.71 and
            // 0.75 stays dark as the line of the closed mouth.
            if (std::fmod(u * 60, 1.0f) < 0.55f && (v < 0.71f || v > 0.75f))
              c = paint; // teeth
          }
          // Within the mask, the rim beyond 0.16 turns overrides every earlier colour.
          if (front > 0.16f)
            c = red; // painted rim
          return c;
        }
        rgb c = greenSkin(n);
        if (front > 0.3f && std::fmod(v * 6, 1.0f) < 0.3f)
          c = red; // war paint on the back of the head
        return c;
      },
      23);
  paintRegion(
      img, regionTorso,
      [&](float u, float v, float n) {
        rgb c = greenSkin(n);
        // The zigzag shifts the two painted stripes by 0 to 0.06 in v, with 12 points around the
        // body.
        float zig = std::fabs(std::fmod(u * 12, 1.0f) - 0.5f) * 0.12f;
        if (std::fabs(v - 0.45f - zig) < 0.025f ||
            std::fabs(v - 0.55f - zig) < 0.02f)
          c = paint;
        if (std::fabs(v - 0.17f) < 0.04f && std::fmod(u * 24, 1.0f) < 0.5f)
          c = paint; // bone necklace
        if (v > 0.8f)
          c = shade(hex(0x5A3A1A), n);
        return c;
      },
      25);
  for (skinRegion r : {regionUpperArm, regionForearm, regionHand, regionNeck,
                       regionThigh, regionCalf, regionFoot})
    paintRegion(
        img, r,
        [&](float, float v, float n) {
          rgb c = greenSkin(n);
          if ((r == regionUpperArm && std::fabs(v - 0.3f) < 0.06f) ||
              (r == regionCalf && std::fabs(v - 0.25f) < 0.07f))
            c = red;
          // The seed 27 + r gives each region in this loop its own noise.
          if (r == regionForearm && std::fabs(v - 0.75f) < 0.08f)
            c = paint;
          return c;
        },
        27 + r);
  paintRegion(
      img, regionWeapon,
      [&](float, float v, float n) {
        rgb c = shade(hex(0x4A2C14), n, 0.6f);
        if (std::fabs(std::fmod(v * 5, 1.0f) - 0.5f) < 0.06f)
          c = paint; // bone bands
        return c;
      },
      41);
  paintRegion(
      img, regionCrest,
      [&](float u, float v, float n) {
        rgb c = mix(hex(0xFF7A1A), red, clamp01(v + 0.3f * n));
        if (std::fmod(u * 16 + v * 3, 1.0f) < 0.15f)
          c = scale(c, 0.6f);
        return c;
      },
      43);
  paintRegion(
      img, regionSkirt,
      [&](float u, float v, float n) {
        // The hash uses which of 96 columns u falls in, so each strand keeps one colour along v,
        // and the first quarter of every column is darkened as a gap.
        float straw = hashUnit(uint32_t(u * 96), 7, 45);
        rgb c = mix(hex(0x8A9A30), hex(0xD8C860), straw);
        if (std::fmod(u * 96, 1.0f) < 0.25f)
          c = scale(c, 0.6f);
        return shade(c, n, 0.2f + 0.2f * v);
      },
      45);
  return img;
}

} // namespace

image paintSkin(figureKind kind) {
  // Any kind other than hero gets the enemy skin.
  return kind == figureKind::hero ? heroSkin() : enemySkin();
}
