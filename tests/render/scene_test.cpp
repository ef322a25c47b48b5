// The game frame: culling, the camera over the clamped hero, the drawing
// order of the scene, the water with and without the shader program, and the
// frame-rate counter.
#include <GL/glew.h>

#include <GL/freeglut.h>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "assets/shader.h"
#include "combat/playerstate.h"
#include "effects/beam.h"
#include "effects/projectiles.h"
#include "render/scene.h"
#include "render_fixture.h"
#include "shell/globals.h"
#include "world/world.h"

namespace {

std::vector<std::string> drawLog;

// The GL state a character or effect found when it was asked to draw.
struct drawSeen {
  bool lit = false;
  float diffuse[4] = {0, 0, 0, 0};
  GLdouble modelview[16];

  void record() {
    lit = glIsEnabled(GL_LIGHTING);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  }
  // Eye-space position of the GL point (x, y, z).
  void eye(double x, double y, double z, double out[3]) const {
    const GLdouble *m = modelview;
    for (int i = 0; i < 3; ++i)
      out[i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i];
  }
};

class probeCharacter : public playerstate {
public:
  probeCharacter(const char *name, vec2 at) : playerstate(0), name(name) {
    position = at;
    health = 100;
    energy = 200;
  }
  void draw() override {
    drawLog.push_back(name);
    seen.record();
  }
  std::string name;
  drawSeen seen;
};

class probeSmite : public smite_s {
public:
  probeSmite() : smite_s(0, 0, 0) {}
  void draw() override { drawLog.push_back("smite"); }
};

class probeBeam : public beam {
public:
  explicit probeBeam(playerstate *caster) : beam(caster) {}
  void draw() override {
    drawLog.push_back("beam");
    seen.record();
  }
  drawSeen seen;
};

class probeShot : public rapidfire {
public:
  explicit probeShot(const char *name) : rapidfire(0, 0, 0, 0, 0), name(name) {}
  void draw() override { drawLog.push_back(name); }
  // Shots are drawn as a run; this one flushes the run and draws itself, as
  // effects without a batched form do.
  void drawInto(effectBatch &batch) override { particle::drawInto(batch); }
  std::string name;
};

class SceneTest : public RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    delete hero;
    hero = probe = new probeCharacter("hero", vec2(0, 0));
    gWorld->hero = hero;
    gWorld->start(0);
    drawLog.clear();
    savedShaders = shadersAvailable;
    shadersAvailable = false;
    savedGround = groundTexture;
    groundTexture = 0;
    glEnable(GL_DEPTH_TEST);
    // The camera offsets start-up sets.
    camEyeOffsetX = camTargetOffsetX = 0;
    camEyeHeight = 5;
    camEyeOffsetZ = 3.5f;
    camTargetHeight = camTargetOffsetZ = 0;
  }
  void TearDown() override {
    for (playerstate *e : enemyList)
      delete e;
    enemyList.clear();
    for (rapidfire *s : gWorld->shots)
      delete s;
    gWorld->shots.clear();
    delete gWorld->smite;
    gWorld->smite = nullptr;
    gWorld->smiteActive = false;
    delete gWorld->beam;
    gWorld->beam = nullptr;
    releaseWater();
    shadersAvailable = savedShaders;
    groundTexture = savedGround;
    RenderTest::TearDown();
  }

  probeCharacter *addEnemy(const char *name, vec2 at) {
    probeCharacter *e = new probeCharacter(name, at);
    enemyList.push_back(e);
    return e;
  }

  // A flat quad for the water plane, 4 by 2 in its own units: 32 by 16 once
  // scaled, lying beyond the far edge of the ground.
  void makeWater() {
    static float vertices[16] = {-2, 0, -1, 1, 2,  0, -1, 1,
                                 2,  0, 1,  1, -2, 0, 1,  1};
    static int32_t indices[4] = {0, 1, 2, 3};
    static objFace face;
    face.type = GL_QUADS;
    face.numElems = 4;
    face.material[0] = '\0';
    face.vertIndices = face.texIndices = face.normIndices = indices;
    waterMesh.numVertices = 4;
    waterMesh.numTexCoords = waterMesh.numNormals = 0;
    waterMesh.numFaces = 1;
    waterMesh.hasTexCoords = waterMesh.hasNormals = 0;
    waterMesh.vertices = vertices;
    waterMesh.texCoords = waterMesh.normals = nullptr;
    waterMesh.faces = &face;
  }
  void releaseWater() { waterMesh = objMesh{}; }

  probeCharacter *probe = nullptr;
  bool savedShaders = false;
  unsigned int savedGround = 0;
};

struct cullCase {
  const char *what;
  double dx, dy; // from the hero
  bool culled;
};

// The window reaches 16 ahead of the hero, 8 behind and 14 to each side,
// all bounds included.
TEST_F(SceneTest, EnemiesOutsideTheWindowAroundTheHeroAreNotDrawn) {
  const cullCase cases[] = {
      {"15 ahead", 0, 15, false},
      {"16 ahead", 0, 16, false},
      {"16.01 ahead", 0, 16.01, true},
      {"8 behind", 0, -8, false},
      {"9 behind", 0, -9, true},
      {"14 aside", 14, 0, false},
      {"14.5 aside", 14.5, 0, true},
      {"14.5 other side", -14.5, 0, true},
      {"beside, ahead", -13.9, 15.9, false},
  };
  hero->position = vec2(3, -2);
  std::vector<probeCharacter *> enemies;
  for (const cullCase &c : cases)
    enemies.push_back(addEnemy(c.what, vec2(3 + c.dx, -2 + c.dy)));

  glEnable(GL_LIGHTING);
  drawEnemies();
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

  std::vector<std::string> expected;
  for (size_t i = 0; i < enemies.size(); ++i) {
    const cullCase &c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(isCulled(enemies[i]->position), c.culled);
    if (c.culled)
      continue;
    expected.push_back(c.what);
    // Drawn lit, in the white material.
    EXPECT_TRUE(enemies[i]->seen.lit);
    for (float d : enemies[i]->seen.diffuse)
      EXPECT_FLOAT_EQ(d, 1.0f);
  }
  EXPECT_EQ(drawLog, expected);
}

struct clampCase {
  double x, y, clampedX, clampedY;
};

// The hero is put back on the ground square before the camera is placed, so
// the camera looks at the clamped position.
TEST_F(SceneTest, HeroOffTheGroundIsClampedBeforeTheCameraIsPlaced) {
  const clampCase cases[] = {
      {60, 0, 50, 0},     {-60, 70, -50, 50}, {12, -51, 12, -50},
      {50, -50, 50, -50}, {-3.5, 7, -3.5, 7},
  };
  for (const clampCase &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    hero->position = vec2(c.x, c.y);
    drawLog.clear();
    drawGameScene();
    EXPECT_DOUBLE_EQ(hero->position.x, c.clampedX);
    EXPECT_DOUBLE_EQ(hero->position.y, c.clampedY);
    ASSERT_EQ(drawLog, std::vector<std::string>{"hero"});
    // The camera: 5 above and 3.5 behind the hero, looking at its feet.
    double feet[3];
    probe->seen.eye(c.clampedX, 0, -c.clampedY, feet);
    // GL keeps its matrices in single precision.
    EXPECT_NEAR(feet[0], 0, 1e-4);
    EXPECT_NEAR(feet[1], 0, 1e-4);
    EXPECT_NEAR(feet[2], -std::sqrt(5.0 * 5.0 + 3.5 * 3.5), 1e-4);
    // Screen up is away from the viewer: a point further along -z (larger
    // ground y) is higher on the screen.
    double ahead[3];
    probe->seen.eye(c.clampedX, 0, -c.clampedY - 1, ahead);
    EXPECT_GT(ahead[1], 0);
  }
}

TEST_F(SceneTest, SceneIsDrawnInOrderWithTheSmiteTwice) {
  probeCharacter *enemy = addEnemy("enemy", vec2(1, 1));
  gWorld->smite = new probeSmite();
  gWorld->smiteActive = true;
  probeBeam *b = new probeBeam(hero);
  gWorld->beam = b;
  gWorld->beamFrames = 0;
  gWorld->shots.push_back(new probeShot("shot 1"));
  gWorld->shots.push_back(new probeShot("shot 2"));

  glEnable(GL_LIGHTING);
  drawGameScene();
  EXPECT_EQ(drawLog, (std::vector<std::string>{"enemy", "hero", "smite", "beam",
                                               "smite", "shot 1", "shot 2"}));
  // The beam is drawn unlit, lifted a hundredth above the ground.
  EXPECT_FALSE(b->seen.lit);
  double lifted[3], camera[3];
  b->seen.eye(0, 0, 0, lifted);
  enemy->seen.eye(0, 0.01, 0, camera);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(lifted[i], camera[i], 1e-5);

  // Without a smite in progress and with the beam off, neither is drawn.
  gWorld->smiteActive = false;
  gWorld->beamFrames = -1;
  drawLog.clear();
  drawGameScene();
  EXPECT_EQ(drawLog,
            (std::vector<std::string>{"enemy", "hero", "shot 1", "shot 2"}));
}

TEST_F(SceneTest, FrameLeavesTheMatricesAsItFoundThem) {
  GLdouble before[16], after[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, before);
  drawGameScene();
  glGetDoublev(GL_MODELVIEW_MATRIX, after);
  for (int i = 0; i < 16; ++i)
    EXPECT_DOUBLE_EQ(after[i], before[i]);
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1);
}

// The overlay is drawn first; the scene only fills what it left empty.
TEST_F(SceneTest, OverlayStaysInFrontOfTheScene) {
  drawGameScene();
  EXPECT_TRUE(pixelIs(720, 100, 0.5f, 0, 0)); // health bar
  EXPECT_TRUE(pixelIs(760, 100, 0, 0, 0.5f)); // energy bar
  // The untextured ground, white, everywhere else.
  EXPECT_TRUE(pixelIs(400, 300, 1, 1, 1));
}

// Near the far edge of the ground, the top of the picture shows the water.
TEST_F(SceneTest, WaterWithoutShadersIsPlainBlue) {
  makeWater();
  hero->position = vec2(0, 45);
  glEnable(GL_LIGHTING);
  drawGameScene();
  EXPECT_TRUE(pixelIs(330, 590, 0, 0, 1));
  EXPECT_TRUE(pixelIs(760, 590, 0, 0, 1));
  EXPECT_TRUE(pixelIs(400, 300, 1, 1, 1)) << "the ground below it";
}

TEST_F(SceneTest, WaterUsesTheShaderProgramWithGameTimeAndSwitchesBack) {
  ASSERT_NE(glCreateShader, nullptr);
  const char *vertexSource = "#version 120\n"
                             "uniform float wTime;\n"
                             "varying float t;\n"
                             "void main() {\n"
                             "  t = wTime;\n"
                             "  gl_Position = ftransform();\n"
                             "}\n";
  const char *fragmentSource =
      "#version 120\n"
      "varying float t;\n"
      "void main() {\n"
      "  gl_FragColor = vec4(t / 60.0, 1.0, 0.0, 1.0);\n"
      "}\n";
  GLuint program = glCreateProgram();
  for (auto [kind, source] : {std::pair{GL_VERTEX_SHADER, vertexSource},
                              std::pair{GL_FRAGMENT_SHADER, fragmentSource}}) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
  }
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  ASSERT_EQ(linked, GL_TRUE);

  GLuint savedProgram = shaderProgram;
  uint32_t savedTime = gameTime;
  shaderProgram = program;
  shadersAvailable = true;
  gameTime = 1000; // wTime 30
  makeWater();
  hero->position = vec2(0, 45);
  drawGameScene();

  GLfloat wTime = 0;
  glGetUniformfv(program, glGetUniformLocation(program, "wTime"), &wTime);
  EXPECT_FLOAT_EQ(wTime, static_cast<float>(1000 * 0.03));
  GLint current = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, 0);
  EXPECT_TRUE(pixelIs(330, 590, 0.5f, 1, 0));
  EXPECT_TRUE(pixelIs(400, 300, 1, 1, 1)) << "the ground keeps fixed function";

  shaderProgram = savedProgram;
  gameTime = savedTime;
  glDeleteProgram(program);
}

// fps = frames * 1000 / ms, recomputed once more than a second has passed
// since the last update; every display call counts, menus included. The test
// holds the clock, so the edge is exact: 1000 ms is not more than a second.
TEST_F(SceneTest, FrameRateIsRecomputedOnceASecondHasPassed) {
  gWorld->running = 0;
  menuScreen = 0;
  fps = 0;
  fpsFrames = 0;
  // The test's clock starts an hour past GLUT's, so the menu frame, whose
  // display call reads GLUT's clock, is counted without ending a second.
  const int t0 = glutGet(GLUT_ELAPSED_TIME) + 3600 * 1000;
  fpsLastTime = t0;
  display(); // a menu frame

  const double first = 5 * 1000.0 / 1001;
  struct Step {
    int at_ms; // the frame's time, from t0
    double fps;
    int frames, last_ms; // the count and the last recomputation after it
  } steps[] = {
      {500, 0, 2, 0},
      {999, 0, 3, 0},
      {1000, 0, 4, 0},
      {1001, first, 0, 1001},
      {1500, first, 1, 1001},
      {2001, first, 2, 1001}, // the next second counts from the update
      {2002, 3 * 1000.0 / 1001, 0, 2002},
  };
  for (const Step &s : steps) {
    updateFrameRate(t0 + s.at_ms);
    EXPECT_FLOAT_EQ(fps, static_cast<float>(s.fps)) << s.at_ms << " ms";
    EXPECT_EQ(fpsFrames, s.frames) << s.at_ms << " ms";
    EXPECT_EQ(fpsLastTime, t0 + s.last_ms) << s.at_ms << " ms";
  }
}

// The counter starts at 0 ms: the first rate appears on the first frame more
// than a second after GLUT started.
TEST_F(SceneTest, FirstFrameRateComesAfterTheFirstSecond) {
  fps = 0;
  fpsFrames = 0;
  fpsLastTime = 0;
  // Eleven frames in the program's first second, up to and including its
  // last millisecond, leave the rate unset; the twelfth, just past it, sets it.
  for (int now = 0; now <= 1000; now += 100) {
    updateFrameRate(now);
    EXPECT_EQ(fps, 0.0f) << "at " << now << " ms";
  }
  updateFrameRate(1001);
  EXPECT_EQ(fpsLastTime, 1001);
  EXPECT_EQ(fps, static_cast<float>(12 * 1000.0 / 1001));
}

} // namespace
