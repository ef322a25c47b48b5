// Every effect draws in a real GL context without errors and with its
// matrices balanced; a few pictures are checked pixel by pixel, and the sprite
// effects' transforms and colours through GL feedback.
// glew.h (through gl_context.h) must come before any other GL header.
#include "gl_context.h"

#include <GL/freeglut.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "combat/playerstate.h"
#include "effects/beam.h"
#include "effects/impacts.h"
#include "effects/projectiles.h"
#include "render/environment.h"

namespace {

class EffectDraw : public GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped())
      return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -0.75, 0.75, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  void TearDown() override {
    if (IsSkipped())
      return;
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
  }
};

GLint modelviewDepth() {
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  return depth;
}

} // namespace

TEST_F(EffectDraw, EveryEffectDrawsWithoutGlErrors) {
  srand(1);
  playerstate hero(0);
  explosion_s blast(0.0, 0.0);
  smite_s pillar(0.0, 0.0, 0);
  struct row {
    const char *name;
    std::function<particle *()> make;
    int updates; // before drawing
  };
  const row rows[] = {
      {"fireball", [] { return new fireball_s(0, 0, 0.3, 0, 0); }, 20},
      {"shot", [] { return new rapidfire(0, 0, 0.6, 0, 0); }, 3},
      {"spent shot", [] { return new rapidfire(0, 0, 0.6, 0, 0); }, 34},
      {"splinter", [&] { return new splinter(blast); }, 2},
      {"blast", [] { return new explosion_s(0, 0); }, 2},
      {"flame", [&] { return new explosion_p(blast); }, 0},
      {"sand", [&] { return new sand(blast); }, 0},
      {"blood", [] { return new blood(vec3(0, 0, 0)); }, 3},
      {"mote", [&] { return new regen(&hero); }, 4},
      {"beam", [&] { return new beam(&hero); }, 1},
      {"smite", [] { return new smite_s(0, 0, 0); }, 4},
      {"smite mote", [&] { return new smite_p(pillar); }, 1},
  };
  for (const row &r : rows) {
    std::unique_ptr<particle> p(r.make());
    for (int k = 0; k < r.updates; k++)
      p->update();
    GLint depth = modelviewDepth();
    glEnable(GL_LIGHTING);
    p->draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << r.name;
    EXPECT_EQ(modelviewDepth(), depth) << r.name << ": push and pop balance";
  }
}

TEST_F(EffectDraw, UnlitEffectsSwitchLightingBackOn) {
  srand(1);
  explosion_s blast(0.0, 0.0);
  struct row {
    const char *name;
    std::function<particle *()> make;
  };
  const row rows[] = {
      {"fireball", [] { return new fireball_s(0, 0, 0, 0, 0); }},
      {"flame", [&] { return new explosion_p(blast); }},
      {"sand", [&] { return new sand(blast); }},
      {"blood", [] { return new blood(vec3(0, 0, 0)); }},
      {"smite", [] { return new smite_s(0, 0, 0); }},
  };
  for (const row &r : rows) {
    std::unique_ptr<particle> p(r.make());
    glDisable(GL_LIGHTING);
    p->draw();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << r.name;
  }
}

TEST_F(EffectDraw, FireballIsAPointUntilItsFirstUpdateThenGrows) {
  srand(2);
  fireball_s fb(0.0, 0.0, 0.0, 0.0, 0);
  // Only the ball is looked at: its sparks are made fully transparent.
  auto drawBallOnly = [&] {
    for (fireball_p *s : fb.sparks)
      s->color[3] = 0.0f;
    fb.draw();
  };
  drawBallOnly();
  EXPECT_TRUE(colourNear(readPixel(400, 340), 0, 0, 0));

  for (int k = 0; k < 15; k++)
    fb.update();
  glClear(GL_COLOR_BUFFER_BIT);
  drawBallOnly(); // radius 0.15 now, drawn unlit in its own colour
  // It floats at height 0.1; a unit is 400 pixels, so the radius is 60.
  const int cx = 400, cy = 300 + 40;
  EXPECT_TRUE(colourNear(readPixel(cx, cy), 1.0f, 0.5f, 0.0f));
  EXPECT_TRUE(colourNear(readPixel(cx + 55, cy), 1.0f, 0.5f, 0.0f));
  EXPECT_TRUE(colourNear(readPixel(cx + 65, cy), 0, 0, 0));

  for (int k = 15; k < 50; k++)
    fb.update();
  glClear(GL_COLOR_BUFFER_BIT);
  drawBallOnly(); // burnt out
  EXPECT_TRUE(colourNear(readPixel(cx, cy), 0, 0, 0));
}

TEST_F(EffectDraw, SmitePillarWidensUntilLifeZero) {
  smite_s s(0.0, 0.0, 0);
  s.draw(); // life 2: no width yet
  EXPECT_TRUE(colourNear(readPixel(400, 300 + 40), 0, 0, 0));

  for (int k = 0; k < 4; k++)
    s.update();
  ASSERT_TRUE(s.active);
  glClear(GL_COLOR_BUFFER_BIT);
  s.draw(); // life 0: width 0.125, a faint white pillar rising from y = 0.1
  rgba inside = readPixel(400 + 20, 300 + 100);
  EXPECT_GT(inside.r, 0.2f);
  EXPECT_NEAR(inside.r, inside.b, 0.01f);
  EXPECT_TRUE(colourNear(readPixel(400 + 60, 300 + 100), 0, 0, 0));
}

namespace {

// The real sprite list, compiled for the test: the effects draw its three
// squares from their batches, and the fed-back corners and colours show
// whether each placed them with the whole modelview transform and the colour
// of the hand-made calls below.
struct SpriteProbe {
  SpriteProbe() {
    buildSpriteList();
    // Everything the effects place stays inside the view.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-20, 20, -20, 20, -20, 20);
    glMatrixMode(GL_MODELVIEW);
  }
  ~SpriteProbe() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glDeleteLists(spriteList, 1);
  }
};

// What `draw` feeds back: per corner, window x, y, z and RGBA.
std::vector<float> feedback(const std::function<void()> &draw) {
  std::vector<float> buffer(4096);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR,
                   buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  GLint n = glRenderMode(GL_RENDER);
  buffer.resize(n > 0 ? n : 0);
  return buffer;
}

} // namespace

// Each sprite effect places, turns, scales and colours its sprite in its own
// order; the same calls made by hand must feed back the same points.
TEST_F(EffectDraw, SpriteEffectsTransformAndColourInTheirOrder) {
  SpriteProbe probe;
  srand(4);
  playerstate hero(0);
  hero.position = vec2(1.5, -2.0);
  hero.reach = shape(1.0, 2.5, 0.1, 0.0, 1);
  hero.motion = vec2(0.8, 0.0);
  fireball_s fb(1.0, -1.0, 0.3, 0.1, 0);
  smite_s pillar(-2.0, 3.0, 0);
  splinter sp(vec3(0.5, 1.0, -0.5));
  rapidfire shot(0.5, 0.5, 0.3, -0.4, 0);
  regen mote(&hero);
  beam ray(&hero);
  smite_p rising(pillar);
  for (int k = 0; k < 3; k++) {
    fb.update();
    sp.update();
    shot.update();
    mote.update();
    ray.update();
    rising.update();
  }
  const fireball_p &spark = *fb.sparks[3];
  auto at = [](const particle &p) {
    glTranslated(p.position.x, p.position.y, p.position.z);
  };
  struct row {
    const char *name;
    particle *effect;
    std::function<void()> expected;
  };
  const row rows[] = {
      {"spark", fb.sparks[3],
       [&] {
         glColor4f(1, spark.color[1], spark.color[2], spark.color[3]);
         at(spark);
         glScaled(spark.life * 2, spark.life * 2, spark.life * 2);
         glCallList(spriteList);
       }},
      {"shot", &shot,
       [&] {
         glColor4f(1, shot.color[1], shot.color[2], shot.color[3]);
         at(shot);
         glRotated(std::atan2(shot.velocity.x, shot.velocity.z) * 180 / 3.1415,
                   0, 1, 0);
         glScaled(2, 2, 4);
         glCallList(spriteList);
       }},
      {"splinter", &sp,
       [&] {
         glColor4fv(sp.color);
         at(sp);
         glRotated(sp.yaw, 0, 1, 0);
         glRotated(sp.pitch, 1, 0, 0);
         glScaled(1, 1, 4);
         glCallList(spriteList);
       }},
      {"mote", &mote,
       [&] {
         glColor4fv(mote.color);
         at(mote);
         glRotated(mote.velocity.y, 0, 1, 0);
         double d = mote.life / 5.0;
         glTranslated(0, 0, d);
         glScaled(2.0 - d, 2.0 - d, 2.0 - d);
         glCallList(spriteList);
       }},
      {"beam", &ray,
       [&] {
         glColor4fv(ray.color);
         at(ray);
         glRotated(ray.heading * 180 / 3.1415 + 180, 0, 1, 0);
         for (int i = 0; i < 5; i++) {
           glTranslated(0, 0, 0.1);
           glCallList(spriteList);
         }
       }},
      {"smite mote", &rising,
       [&] {
         glColor4fv(rising.color);
         at(rising);
         glScaled(2, 4, 2);
         glCallList(spriteList);
       }},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    glLoadIdentity();
    std::vector<float> got = feedback([&] { r.effect->draw(); });
    std::vector<float> want = feedback([&] {
      glPushMatrix();
      r.expected();
      glPopMatrix();
    });
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++)
      EXPECT_NEAR(got[i], want[i], 1e-3) << "feedback value " << i;
    EXPECT_EQ(modelviewDepth(), 1) << "push and pop balance";
  }
}
