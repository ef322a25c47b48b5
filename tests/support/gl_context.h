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

// Under Node.js, where the browser build's unit suites run, there is no
// window and so no GL: the tests that draw skip there and the rest run. A
// fixture deriving from GlTest returns from its own SetUp and TearDown when
// IsSkipped().
bool windowAvailable();
#define SKIP_WITHOUT_WINDOW()                                                  \
  do {                                                                         \
    if (!windowAvailable())                                                    \
      GTEST_SKIP() << "it draws, and Node.js has no window; the browser "      \
                      "end-to-end test covers drawing";                        \
  } while (0)

class GlTest : public ::testing::Test {
protected:
  void SetUp() override {
    SKIP_WITHOUT_WINDOW();
    ensureGlContext();
  }
};
