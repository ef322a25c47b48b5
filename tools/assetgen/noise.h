// Seeded hashing, tiling value noise and small scalar helpers.
#pragma once
#include <cstdint>

// Deterministic pseudo-random numbers from integer hashing: the same
// arguments always give the same value, which keeps the generated files
// byte-identical from run to run.
uint32_t hash32(uint32_t a, uint32_t b = 0, uint32_t c = 0);
float hashUnit(uint32_t a, uint32_t b = 0, uint32_t c = 0); // [0, 1)

// Smooth value noise that repeats every `period` cells on both axes, so
// textures built from it tile without a seam. (x, y) are in cells.
float tileNoise(float x, float y, int period, uint32_t seed);
// Sum of octaves of tileNoise; the base period doubles with each octave.
float tileFractal(float x, float y, int period, int octaves, uint32_t seed);

float clamp01(float v);
float smoothstep(float e0, float e1, float x);
