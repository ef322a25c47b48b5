// The reshape callback's projection, read back from GL.
#include <GL/glew.h>
#include <cmath>
#include <gtest/gtest.h>

#include "gl_context.h"
#include "shell/globals.h"
#include "shell/startup.h"
#include "world/world.h"

namespace {

class ReshapeTest : public GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    gWorld = new world();
  }
  void TearDown() override {
    delete gWorld;
    gWorld = nullptr;
    glViewport(0, 0, 800, 600);
  }
  static void projection(double m[16]) {
    glGetDoublev(GL_PROJECTION_MATRIX, m);
  }
  // gluPerspective puts f / aspect at [0] and f at [5].
  // GL keeps the matrix in single precision, hence the tolerances below.
  static double aspectOf(const double m[16]) { return m[5] / m[0]; }
};

TEST_F(ReshapeTest, AspectIsTheWholeNumberQuotient) {
  const struct {
    int w, h;
    double aspect;
  } cases[] = {
      {800, 600, 1.0}, {1024, 600, 1.0}, {1300, 600, 2.0}, {1199, 600, 1.0}};
  for (const auto &c : cases) {
    reshape(c.w, c.h);
    double m[16];
    projection(m);
    EXPECT_NEAR(aspectOf(m), c.aspect, 1e-6) << c.w << "x" << c.h;
    // 80 degrees of vertical field of view.
    EXPECT_NEAR(m[5], 1.0 / std::tan(40.0 * M_PI / 180.0), 1e-6);
    EXPECT_EQ(gWorld->width, c.w);
    EXPECT_EQ(gWorld->height, c.h);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], c.w);
    EXPECT_EQ(vp[3], c.h);
  }
  GLint mode;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(ReshapeTest, ZeroHeightLeavesIdentityUntilAUsableSize) {
  reshape(800, 0);
  double m[16];
  projection(m);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0 : 0.0) << i;
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[3], 0);
  reshape(800, 600);
  projection(m);
  EXPECT_NEAR(aspectOf(m), 1.0, 1e-6);
}

TEST_F(ReshapeTest, TallWindowGetsItsTrueRatio) {
  // The whole-number quotient would be 0 and give no usable projection.
  reshape(600, 800);
  double m[16];
  projection(m);
  EXPECT_TRUE(std::isfinite(m[0]));
  EXPECT_NEAR(aspectOf(m), 0.75, 1e-6);
}

} // namespace
