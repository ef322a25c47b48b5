// A small world for drawing tests: an 800x600 window with the game's
// projection, a fresh hero, and six attacks whose icons are solid colours.
#pragma once
#include <GL/glew.h>

#include <functional>
#include <string>
#include <vector>

#include "support/gl_context.h"

class playerstate;

struct colour {
  unsigned char r, g, b;
};

// A 2x2 texture with nearest filtering; texel (column, row) as given, row 0
// at t = 0.
unsigned int quadrantTexture(colour c00, colour c10, colour c01, colour c11);
unsigned int solidTexture(colour c);
// True when the pixel at window (x, y) (origin bottom-left) shows `c`.
::testing::AssertionResult pixelIs(int x, int y, colour c, float tol = 0.03f);
::testing::AssertionResult pixelIs(int x, int y, float r, float g, float b,
                                   float tol = 0.03f);

// One glBitmap call seen in feedback mode: the raster position in window
// coordinates and the raster colour.
struct bitmapMark {
  float x, y, z;
  float r, g, b, a;
};
// Runs `draw` in feedback mode and returns every bitmap it drew, in order.
std::vector<bitmapMark> captureBitmaps(const std::function<void()> &draw);

// Writes the back buffer as <build>/screenshots/<name>.png.
std::string saveScreenshot(const std::string &name);

extern const colour kAttackColours[6];

class RenderTest : public GlTest {
protected:
  void SetUp() override;
  void TearDown() override;

  playerstate *hero = nullptr;
  unsigned int attackTextures[6] = {0, 0, 0, 0, 0, 0};
};
