#include "noise.h"

#include <cmath>

uint32_t hash32(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^
               (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

float hashUnit(uint32_t a, uint32_t b, uint32_t c) {
  return (hash32(a, b, c) >> 8) * (1.0f / 16777216.0f);
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

float smoothstep(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

float tileNoise(float x, float y, int period, uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  float tx = x - fx, ty = y - fy;
  auto cell = [&](int cx, int cy) {
    int wx = ((cx % period) + period) % period;
    int wy = ((cy % period) + period) % period;
    return hashUnit(uint32_t(wx), uint32_t(wy), seed);
  };
  float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  float a = cell(ix, iy), b = cell(ix + 1, iy);
  float c = cell(ix, iy + 1), d = cell(ix + 1, iy + 1);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float tileFractal(float x, float y, int period, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    float k = float(1 << o);
    sum += amp * tileNoise(x * k, y * k, period << o, seed + uint32_t(o) * 101);
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}
