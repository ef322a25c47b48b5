#include "effects/spheres.h"

// glew.h (through gl_context.h) must come before any other GL header.
#include "gl_context.h"

#include <GL/freeglut.h>

#include "effects/batch.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

const int kSide = 240; // the centre square read back, in pixels

class SphereCache : public GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -0.75, 0.75, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(30, 1, 0, 0); // tilt so that the poles and stacks show
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
  }
  void TearDown() override {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glLoadIdentity();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  // The centre of the frame after clearing and running `paint`.
  std::vector<unsigned char> frame(const std::function<void()> &paint) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    paint();
    glFinish();
    std::vector<unsigned char> px(kSide * kSide * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(400 - kSide / 2, 300 - kSide / 2, kSide, kSide, GL_RGBA,
                 GL_UNSIGNED_BYTE, px.data());
    return px;
  }

  static int maxDifference(const std::vector<unsigned char> &a,
                           const std::vector<unsigned char> &b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); i++)
      worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
  }

  static int litPixels(const std::vector<unsigned char> &a) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4)
      n += (a[i] | a[i + 1] | a[i + 2]) != 0;
    return n;
  }
};

} // namespace

TEST_F(SphereCache, DrawsTheSamePixelsAsGlut) {
  struct row {
    const char *name;
    bool lit;
    bool wire;
    double radius;
    int slices, stacks;
  };
  const row rows[] = {
      {"unlit solid", false, false, 0.5, 10, 10},
      // Lighting shows whether the scaled normals were put right.
      {"lit solid", true, false, 0.5, 10, 10},
      {"lit small solid", true, false, 0.2, 5, 5},
      {"wire", false, true, 0.6, 10, 10},
  };
  for (const row &r : rows) {
    if (r.lit) {
      glEnable(GL_LIGHTING);
      glEnable(GL_LIGHT0);
    } else {
      glDisable(GL_LIGHTING);
      glColor3f(1.0f, 0.5f, 0.0f);
    }
    auto reference = frame([&] {
      if (r.wire)
        glutWireSphere(r.radius, r.slices, r.stacks);
      else
        glutSolidSphere(r.radius, r.slices, r.stacks);
    });
    auto cached = frame([&] {
      if (r.wire)
        drawWireSphere(r.radius, r.slices, r.stacks);
      else
        drawSolidSphere(r.radius, r.slices, r.stacks);
    });
    EXPECT_GT(litPixels(reference), 100) << r.name;
    EXPECT_LE(maxDifference(reference, cached), 2) << r.name;
    EXPECT_EQ(glIsEnabled(GL_NORMALIZE), GL_FALSE)
        << r.name << ": lighting state is restored";
  }
}

TEST_F(SphereCache, RadiusZeroDrawsNothing) {
  glColor3f(1.0f, 1.0f, 1.0f);
  EXPECT_EQ(litPixels(frame([] { drawSolidSphere(0.0, 10, 10); })), 0);
  EXPECT_EQ(litPixels(frame([] { drawWireSphere(0.0, 10, 10); })), 0);
}

TEST_F(SphereCache, CompilesEachShapeOnceAndNeverTakesTheFixedListNames) {
  glColor3f(1.0f, 1.0f, 1.0f);
  // A shape no effect uses, so that this test makes its list.
  auto reference = frame([] { glutSolidSphere(0.4, 13, 11); });
  auto first = frame([] { drawSolidSphere(0.4, 13, 11); });
  EXPECT_LE(maxDifference(reference, first), 2);

  // Later draws take no new list name (the driver may or may not hand out
  // the probe's name again, but never one beyond the next).
  GLuint probe = glGenLists(1);
  glDeleteLists(probe, 1);
  frame([] { drawSolidSphere(0.3, 13, 11); });
  GLuint again = glGenLists(1);
  glDeleteLists(again, 1);
  EXPECT_LE(again, probe + 1);

  // The game compiles lists 1 to 6 with fixed numbers, possibly after the
  // first sphere was drawn; that must not replace any sphere.
  for (GLuint n = 1; n <= 6; n++) {
    glNewList(n, GL_COMPILE);
    glEndList();
  }
  auto after = frame([] { drawSolidSphere(0.4, 13, 11); });
  EXPECT_LE(maxDifference(reference, after), 2);
  for (auto draw : {drawSolidSphere, drawWireSphere})
    EXPECT_GT(litPixels(frame([&] { draw(0.5, 10, 10); })), 100);
  glDeleteLists(1, 6);
}

// Translucent spheres overlapping in depth, drawn one by one with GLUT and as
// one run of a batch: the run must give the same picture, since it keeps
// every triangle and its order (which decides what blends over what).
TEST_F(SphereCache, ABatchOfSpheresDrawsTheSamePixelsAsGlut) {
  struct piece {
    double x, y, z, sx, sy, radius;
    int slices, stacks;
    float rgba[4];
  };
  const piece pieces[] = {
      {-0.1, 0.0, 0.0, 1.0, 1.0, 0.4, 10, 10, {1.0f, 0.9f, 0.0f, 0.5f}},
      {0.15, 0.05, 0.2, 1.5, 0.5, 0.3, 10, 10, {1.0f, 0.2f, 0.1f, 0.25f}},
      {0.0, -0.1, -0.1, 2.0, 2.0, 0.1, 5, 5, {0.9f, 0.0f, 0.0f, 1.0f}},
  };
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  auto reference = frame([&] {
    for (const piece &p : pieces) {
      glColor4fv(p.rgba);
      glPushMatrix();
      glTranslated(p.x, p.y, p.z);
      glScaled(p.sx, p.sy, p.sx);
      glutSolidSphere(p.radius, p.slices, p.stacks);
      glPopMatrix();
    }
  });
  glEnable(GL_LIGHTING); // the run draws unlit and leaves lighting on
  auto batched = frame([&] {
    effectBatch batch;
    for (const piece &p : pieces)
      batch.sphere(xform().translate(p.x, p.y, p.z).scale(p.sx, p.sy, p.sx),
                   p.radius, p.slices, p.stacks, p.rgba);
  });
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  glDisable(GL_BLEND);
  EXPECT_GT(litPixels(reference), 1000);
  int differing = 0;
  for (size_t i = 0; i < reference.size(); i += 4)
    for (size_t c = 0; c < 3; c++)
      if (std::abs(reference[i + c] - batched[i + c]) > 2) {
        differing++;
        break;
      }
  // Only where two surfaces meet at the same depth may rounding pick the
  // other one.
  EXPECT_LE(differing, kSide * kSide / 1000);
}
