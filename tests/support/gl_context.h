// One real GL context per test process (freeglut window under Xvfb, GLEW
// initialised). Tests that draw derive from GlTest or call ensureGlContext().
#pragma once
#include <GL/glew.h>
#include <gtest/gtest.h>

// Creates the hidden-by-Xvfb 800x600 window and its context the first time it
// is called; later calls only make sure the context is current.
void ensureGlContext();

// Reads one RGBA pixel of the back buffer (after glFinish) at window
// coordinates with the origin at the bottom left, as GL counts them.
struct rgba {
  float r, g, b, a;
};
rgba readPixel(int x, int y);
// True when each channel of `got` lies within `tol` of the expected colour.
bool colourNear(const rgba &got, float r, float g, float b, float tol = 0.05f);

class GlTest : public ::testing::Test {
protected:
  void SetUp() override { ensureGlContext(); }
};
