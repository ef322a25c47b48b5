// What scenery objects draw where, read back from a real framebuffer.
#include <gtest/gtest.h>

#include "support/gl_context.h"
#include "world/scenery.h"

namespace {
// Draws with an orthographic camera at 100 pixels per unit: seen from above
// (window x = GL x, window y = -GL z) or from the front (window x = GL x,
// window y = height + 1).
class SceneryDraw : public GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    glViewport(0, 0, 800, 600);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    for (int l = 0; l < 8; ++l)
      glDisable(GL_LIGHT0 + l);
    // Without lights a lit surface takes the global ambient times its
    // ambient material: white, so the texture shows its own colour.
    const float ambient[4] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void TearDown() override {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  void viewFromAbove() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 8, 0, 6, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90, 1, 0, 0);
  }
  void viewFromFront() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 8, -1, 5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  bool lit(int x, int y) {
    rgba p = readPixel(x, y);
    return !colourNear(p, 0, 0, 0);
  }
};
} // namespace

TEST_F(SceneryDraw, ACrateIsAUnitBoxStandingOnItsGroundPosition) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const unsigned char teal[4 * 3] = {50, 150, 230, 50, 150, 230,
                                     50, 150, 230, 50, 150, 230};
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE,
               teal);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);

  goCrate crate(texture);
  crate.position = vec2(3, 4);

  // From above: x 2.5..3.5 and z -4.5..-3.5 cover pixels 250..350 by
  // 350..450.
  viewFromAbove();
  crate.draw();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(
      colourNear(readPixel(300, 400), 50 / 255.f, 150 / 255.f, 230 / 255.f));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  struct {
    int x, y;
    bool inside;
  } above[] = {{255, 400, true},  {345, 400, true},  {300, 355, true},
               {300, 445, true},  {245, 400, false}, {355, 400, false},
               {300, 345, false}, {300, 455, false}};
  for (const auto &p : above)
    EXPECT_EQ(lit(p.x, p.y), p.inside) << "above " << p.x << ", " << p.y;

  // From the front: height 0..1 covers pixel rows 100..200.
  glClear(GL_COLOR_BUFFER_BIT);
  viewFromFront();
  crate.draw();
  struct {
    int x, y;
    bool inside;
  } front[] = {{300, 150, true}, {255, 105, true},  {345, 195, true},
               {300, 95, false}, {300, 205, false}, {245, 150, false},
               {355, 150, false}};
  for (const auto &p : front)
    EXPECT_EQ(lit(p.x, p.y), p.inside) << "front " << p.x << ", " << p.y;

  glDeleteTextures(1, &texture);
}

TEST_F(SceneryDraw, MeshKindsCallTheirListTurnedByTheirAngle) {
  // The kind's list is a thin bar from 0.5 to 2 along +x, drawn in the
  // current colour. At ground (3, 3) an unturned bar covers pixel (450, 300);
  // turned by 45 degrees about the vertical its far part lies at (406, 406).
  struct {
    const char *what;
    std::function<objectstate *()> make;
    GLuint list;
    bool turned;
    float r, g, b; // the palm tree draws in white
  } cases[] = {
      {"hut", [] { return new Hut(0, nullptr); }, 3, false, 1, 0, 0},
      {"palm tree", [] { return new palmTree(0, nullptr); }, 2, false, 1, 1, 1},
      {"rock", [] { return new rock2(0, 45, nullptr); }, 5, true, 1, 0, 0},
      {"vegetation", [] { return new veg(0, 45, nullptr); }, 6, true, 1, 0, 0},
      {"unturned rock", [] { return new rock2(0, 0, nullptr); }, 5, false, 1, 0,
       0},
  };
  viewFromAbove();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Only this kind's list exists, so a wrong list number draws nothing.
    glNewList(c.list, GL_COMPILE);
    glBegin(GL_QUADS);
    glVertex3f(0.5f, 0, 0.1f);
    glVertex3f(2.0f, 0, 0.1f);
    glVertex3f(2.0f, 0, -0.1f);
    glVertex3f(0.5f, 0, -0.1f);
    glEnd();
    glEndList();
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 0, 0);
    objectstate *obj = c.make();
    obj->position = vec2(3, 3);
    obj->draw();
    delete obj;
    glDeleteLists(c.list, 1);
    const rgba straight = readPixel(450, 300);
    const rgba turned = readPixel(406, 406);
    const rgba &on = c.turned ? turned : straight;
    const rgba &off = c.turned ? straight : turned;
    EXPECT_TRUE(colourNear(on, c.r, c.g, c.b));
    EXPECT_TRUE(colourNear(off, 0, 0, 0));
  }
  glColor3f(1, 1, 1);
}
