// The in-game overlay and the two menu screens, drawn into the real back
// buffer and read back.
#include <GL/glew.h>

#include <GL/freeglut.h>
#include <SDL/SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/audio.h"
#include "combat/enemyai.h"
#include "combat/playerstate.h"
#include "render/hud.h"
#include "render/scene.h"
#include "render_fixture.h"
#include "shell/gametick.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "support/audio_device.h"
#include "support/files.h"
#include "support/mini_data.h"
#include "world/world.h"
#include "world_cleanup.h"

namespace {

// Overlay pixel (x, y), origin top-left, as window coordinates (bottom-left).
int windowY(double overlayY) { return static_cast<int>(600 - overlayY); }

struct expectedText {
  std::string text;
  float x, y; // overlay pixels
  float r, g, b;
};

// Every text of a frame, in drawing order: the first bitmap of each text
// stands at the text's raster position, the rest follow, one per character.
void expectTexts(const std::vector<bitmapMark> &marks,
                 const std::vector<expectedText> &texts) {
  size_t i = 0;
  for (const expectedText &t : texts) {
    SCOPED_TRACE(t.text);
    ASSERT_LT(i, marks.size());
    const bitmapMark &m = marks[i];
    EXPECT_NEAR(m.x, t.x, 0.01);
    EXPECT_NEAR(m.y, 600 - t.y, 0.01);
    EXPECT_NEAR(m.z, 0.45, 0.001); // z 0.1 in front of the quads at z 0
    EXPECT_NEAR(m.r, t.r, 0.01);
    EXPECT_NEAR(m.g, t.g, 0.01);
    EXPECT_NEAR(m.b, t.b, 0.01);
    i += t.text.size();
  }
  EXPECT_EQ(i, marks.size()) << "characters drawn beyond the expected texts";
}

std::vector<expectedText> aliveTexts(const std::string &health,
                                     const std::string &fpsText) {
  const float H = 600;
  return {
      {"(a)", 50, H - 240, 1, 1, 1},
      {"(s)", 50, H - 300, 1, 1, 1},
      {"(d)", 50, H - 360, 1, 1, 1},
      {"(f)", 50, H - 420, 1, 1, 1},
      {"(g)", 50, H - 480, 1, 1, 1},
      {"(Left Click)", 10, H - 110, 0, 0, 0},
      {"Health: " + health, 160, 600.0f / 11, 0, 0, 0},
      {"Kills: 7", 400, 600.0f / 11, 0, 0, 0},
      {fpsText, 560, 600.0f / 11, 0, 0, 0},
  };
}

class HudTest : public RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    savedPanel = abilityPanelTexture;
    savedPalm = palmTexture;
    abilityPanelTexture = quadrantTexture(panelA, panelB, panelC, panelD);
    palmTexture = solidTexture(palm);
    hero->kills = 7;
    const uint8_t slots[5] = {4, 3, 2, 1, 0};
    std::memcpy(hero->abilities, slots, sizeof slots);
  }
  void TearDown() override {
    glDeleteTextures(1, &abilityPanelTexture);
    glDeleteTextures(1, &palmTexture);
    abilityPanelTexture = savedPanel;
    palmTexture = savedPalm;
    RenderTest::TearDown();
  }
  // A game frame's overlay: drawn with the depth test on, into a cleared
  // depth buffer, as the display does.
  void drawOverlay() {
    glClearColor(0.2f, 0.6f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    drawHud();
  }

  const colour panelA{200, 0, 0}, panelB{0, 200, 0}, panelC{0, 0, 200},
      panelD{200, 200, 0}, palm{120, 80, 40};
  unsigned int savedPanel = 0, savedPalm = 0;
};

TEST_F(HudTest, TextsOfALivingHeroStandWhereTheLayoutPutsThem) {
  fps = 12.5f;
  std::vector<bitmapMark> marks = captureBitmaps([] { drawHud(); });
  // "%f" gives six decimals.
  expectTexts(marks, aliveTexts("100", "FPS: 12.500000"));
}

TEST_F(HudTest, ADeadHeroGetsYouDiedInRedAndTheMusicStops) {
  AudioDevice device;
  TempDir dir;
  // Any sound does as music here: it loops until halted.
  std::string wav = miniDataFiles().at("music/explosion.wav");
  Mix_Music *music = Mix_LoadMUS(dir.write("beach.wav", wav).c_str());
  ASSERT_NE(music, nullptr) << Mix_GetError();
  ASSERT_EQ(Mix_PlayMusic(music, -1), 0);

  hero->health = 1;
  drawHud();
  EXPECT_EQ(Mix_PlayingMusic(), 1) << "a living hero keeps the music";

  hero->health = 0;
  std::vector<bitmapMark> marks = captureBitmaps([] { drawHud(); });
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  std::vector<expectedText> texts = aliveTexts("0", "FPS: 0.000000");
  texts.insert(texts.begin(), {"YOU DIED", 385, 300, 1, 0, 0});
  expectTexts(marks, texts);

  drawHud(); // the halt repeats harmlessly on every frame
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  Mix_FreeMusic(music);
}

// What a test that runs the game's step leaves: the enemies, the effects and
// the game time.
struct StepCleanup {
  ~StepCleanup() {
    for (playerstate *e : enemyList)
      delete e;
    enemyList.clear();
    deleteWorldEffects(*gWorld);
    gameTime = 0;
  }
};

// The band of the window where the counters stand (overlay y 25 to 70), as
// RGB bytes, bottom row first.
const int kBandY = 530, kBandHeight = 46;
std::vector<unsigned char> counterBand() {
  std::vector<unsigned char> px(800 * kBandHeight * 3);
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, kBandY, 800, kBandHeight, GL_RGB, GL_UNSIGNED_BYTE,
               px.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return px;
}

// Whether columns x0 to x1 - 1 of two bands hold the same pixels.
bool sameColumns(const std::vector<unsigned char> &a,
                 const std::vector<unsigned char> &b, int x0, int x1) {
  for (int y = 0; y < kBandHeight; ++y) {
    size_t from = (static_cast<size_t>(y) * 800 + x0) * 3;
    size_t to = from + static_cast<size_t>(x1 - x0) * 3;
    if (!std::equal(a.begin() + from, a.begin() + to, b.begin() + from))
      return false;
  }
  return true;
}

// Red pixels of the overlay in the box where "YOU DIED" stands (its first
// glyph at overlay (385, 300), 24-pixel Times Roman rising from there).
int redPixelsWhereYouDiedStands() {
  const int x0 = 380, y0 = 296, w = 130, h = 30;
  std::vector<float> px(static_cast<size_t>(w) * h * 3);
  glFinish();
  glReadBuffer(GL_BACK);
  glReadPixels(x0, y0, w, h, GL_RGB, GL_FLOAT, px.data());
  int red = 0;
  for (size_t i = 0; i < px.size(); i += 3)
    red += px[i] > 0.9f && px[i + 1] < 0.1f && px[i + 2] < 0.1f;
  return red;
}

// The way a game is lost: a ranged enemy five units away shoots through the
// game's own step, each shot that reaches the hero takes one health, and
// once none is left the overlay says "YOU DIED" in red.
TEST_F(HudTest, EnemyFireThroughTheStepKillsTheHeroAndYouDiedIsDrawn) {
  AudioDevice device; // the dead hero's overlay halts the music
  StepCleanup cleanupAfter;
  gWorld->start(0);
  gWorld->gridUpdate(hero, 1);
  rangedAI *shooter = new rangedAI();
  initCharacter(shooter, 10, 200, 0, vec2(0, 5), vec2(M_PI, 0));
  enemyList.push_back(shooter);

  drawOverlay();
  EXPECT_EQ(redPixelsWhereYouDiedStands(), 0) << "alive: no such text";

  // At most one hit a shot, a shot every sixth step: 100 health takes at
  // least 600 steps; 20000 steps (10 minutes of game time) mean it never
  // dies.
  int steps = 0, last = hero->health, rises = 0;
  while (hero->health != 0 && steps < 20000) {
    gameStep();
    ++steps;
    rises += hero->health > last;
    last = hero->health;
  }
  ASSERT_EQ(hero->health, 0) << "after " << steps << " steps";
  EXPECT_GE(steps, 600);
  EXPECT_EQ(rises, 0) << "health only ever falls";
  EXPECT_EQ(shooter->health, 10) << "its own shots never hurt it";

  drawOverlay();
  EXPECT_GT(redPixelsWhereYouDiedStands(), 100);
}

// The counters read their values, character by character: each counter's
// part of the overlay, read back, against the text it should read drawn by
// GLUT alone at the raster position the overlay used (the same bitmaps at
// the same place give the same pixels, and a wrong digit changes them). The
// kills are made by the game's step, which counts the dead enemies it
// removes.
TEST_F(HudTest, CountersShowTheHealthKillsAndFrameRateTheyCount) {
  StepCleanup cleanupAfter;
  gWorld->start(0);
  gWorld->gridUpdate(hero, 1);
  const struct {
    int health, kills;
    float fps;
    const char *texts[3]; // health, kills, frame rate
  } cases[] = {
      {87, 3, 12.5f, {"Health: 87", "Kills: 3", "FPS: 12.500000"}},
      {100, 0, 60.0f, {"Health: 100", "Kills: 0", "FPS: 60.000000"}},
      {5, 12, 0.25f, {"Health: 5", "Kills: 12", "FPS: 0.250000"}},
      {64, 21, 1234.5f, {"Health: 64", "Kills: 21", "FPS: 1234.500000"}},
  };
  // Where each counter starts (overlay x) and the column where the next
  // one's part begins.
  const float starts[3] = {160, 400, 560};
  const int ends[3] = {395, 555, 800};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.texts[0] + std::string(", ") + c.texts[1]);
    hero->kills = 0;
    for (int k = 0; k < c.kills; ++k) {
      meleeAI *dead = new meleeAI();
      initCharacter(dead, 0, 200, 0, vec2(30, 30), vec2(0, 0));
      enemyList.push_back(dead);
    }
    gameStep();
    ASSERT_EQ(hero->kills, c.kills) << "the step counts the dead it removes";
    hero->health = static_cast<uint8_t>(c.health);
    fps = c.fps;

    std::vector<bitmapMark> marks = captureBitmaps([] { drawHud(); });
    drawOverlay();
    std::vector<unsigned char> shown = counterBand();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0, 0, 0);
    for (int t = 0; t < 3; ++t) {
      auto first = std::find_if(marks.begin(), marks.end(), [&](const auto &m) {
        return std::fabs(m.x - starts[t]) < 0.01f &&
               std::fabs(m.y - (600 - 600.0f / 11)) < 0.01f;
      });
      ASSERT_NE(first, marks.end()) << "no text starts at x " << starts[t];
      glWindowPos3f(first->x, first->y, first->z);
      glutBitmapString(GLUT_BITMAP_TIMES_ROMAN_24,
                       reinterpret_cast<const unsigned char *>(c.texts[t]));
    }
    std::vector<unsigned char> expected = counterBand();
    for (int t = 0; t < 3; ++t)
      EXPECT_TRUE(sameColumns(shown, expected, static_cast<int>(starts[t]) - 5,
                              ends[t]))
          << "the counter at x " << starts[t] << " does not read \""
          << c.texts[t] << "\"";
  }
}

struct barCase {
  const char *what;
  int health, energy;
  struct probe {
    double x, y; // overlay pixels
    enum { red, blue, black, panel } shows;
  } probes[4];
};

// The bars fill the bottom 200 pixels when full and slide down by 2 pixels
// per health point and 1 per energy point; black fills what they leave.
TEST_F(HudTest, BarsShowHealthAndEnergyWithBlackOverTheEmptiedPart) {
  const barCase cases[] = {
      {"fresh hero",
       100,
       200,
       {{720, 500, barCase::probe::red},
        {760, 500, barCase::probe::blue},
        {720, 405, barCase::probe::red},
        {740, 390, barCase::probe::panel}}},
      {"health 50",
       50,
       200,
       {{720, 450, barCase::probe::black},
        {720, 405, barCase::probe::black},
        {720, 550, barCase::probe::red},
        {760, 450, barCase::probe::blue}}},
      {"energy 100",
       100,
       100,
       {{760, 450, barCase::probe::black},
        {760, 550, barCase::probe::blue},
        {720, 450, barCase::probe::red},
        {700, 390, barCase::probe::panel}}},
      {"health 0: the red bar is entirely below the window",
       0,
       200,
       {{720, 405, barCase::probe::black},
        {720, 595, barCase::probe::black},
        {760, 595, barCase::probe::blue},
        {740, 500, barCase::probe::panel}}},
  };
  for (const barCase &c : cases) {
    SCOPED_TRACE(c.what);
    hero->health = static_cast<uint8_t>(c.health);
    hero->energy = static_cast<uint8_t>(c.energy);
    drawOverlay();
    for (const barCase::probe &p : c.probes) {
      int x = static_cast<int>(p.x), y = windowY(p.y);
      switch (p.shows) {
      case barCase::probe::red:
        EXPECT_TRUE(pixelIs(x, y, 0.5f, 0, 0));
        break;
      case barCase::probe::blue:
        EXPECT_TRUE(pixelIs(x, y, 0, 0, 0.5f));
        break;
      case barCase::probe::black:
        EXPECT_TRUE(pixelIs(x, y, 0, 0, 0));
        break;
      case barCase::probe::panel:
        EXPECT_TRUE(pixelIs(x, y, palm));
        break;
      }
    }
  }
}

TEST_F(HudTest, AbilityIconsClickIconAndPanelShowTheirTextures) {
  drawOverlay();
  // Slot k's icon left of its key hint, rows 60 apart.
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(
        pixelIs(25, windowY(360 - 60 * k), kAttackColours[hero->abilities[k]]));
  }
  // The click icon is attack 3's, over a grey disc of radius 70.
  EXPECT_TRUE(pixelIs(60, windowY(580), kAttackColours[3]));
  EXPECT_TRUE(pixelIs(100, windowY(560), 0.7f, 0.7f, 0.7f));
  // The panel's texture: s runs down the screen, t to the right.
  EXPECT_TRUE(pixelIs(10, windowY(80), panelA));
  EXPECT_TRUE(pixelIs(10, windowY(400), panelB));
  EXPECT_TRUE(pixelIs(60, windowY(80), panelC));
  EXPECT_TRUE(pixelIs(60, windowY(400), panelD));
  // Nothing elsewhere: the scene will show through there.
  EXPECT_TRUE(pixelIs(400, 300, 0.2f, 0.6f, 0.2f));
}

// Whatever drew before (the choice screen, the last frame's effects) may have
// left texturing on; the untextured parts must not take that texture.
TEST_F(HudTest, UntexturedPartsIgnoreATextureLeftOnBefore) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, palmTexture);
  hero->health = 50;
  drawOverlay();
  EXPECT_TRUE(pixelIs(100, windowY(560), 0.7f, 0.7f, 0.7f)); // the disc
  EXPECT_TRUE(pixelIs(720, windowY(550), 0.5f, 0, 0));       // the bars
  EXPECT_TRUE(pixelIs(720, windowY(450), 0, 0, 0));
  // The hint "(a)" keeps its white: the brightest pixel of its box.
  float brightest[3] = {0, 0, 0};
  std::vector<float> box(3 * 30 * 14);
  glReadPixels(50, windowY(360), 30, 14, GL_RGB, GL_FLOAT, box.data());
  for (size_t i = 0; i < box.size(); i += 3)
    if (box[i] + box[i + 1] + box[i + 2] >
        brightest[0] + brightest[1] + brightest[2])
      std::copy(&box[i], &box[i] + 3, brightest);
  EXPECT_NEAR(brightest[0], 1, 0.02);
  EXPECT_NEAR(brightest[1], 1, 0.02);
  EXPECT_NEAR(brightest[2], 1, 0.02);
}

TEST_F(HudTest, OverlayLeavesMatricesAndLightingForTheScene) {
  GLdouble projection[16], after[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glDisable(GL_LIGHTING);
  drawOverlay();
  glGetDoublev(GL_PROJECTION_MATRIX, after);
  for (int i = 0; i < 16; ++i)
    EXPECT_DOUBLE_EQ(after[i], projection[i]);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// --------------------------------------------------------------- menus

class MenuTest : public RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    saved[0] = menuNewTexture;
    saved[1] = menuQuitTexture;
    saved[2] = chooseScreenTexture;
    menuNewTexture = quadrantTexture(newA, newB, newC, newD);
    menuQuitTexture = solidTexture(quit);
    chooseScreenTexture = solidTexture(wood);
  }
  void TearDown() override {
    glDeleteTextures(1, &menuNewTexture);
    glDeleteTextures(1, &menuQuitTexture);
    glDeleteTextures(1, &chooseScreenTexture);
    menuNewTexture = saved[0];
    menuQuitTexture = saved[1];
    chooseScreenTexture = saved[2];
    glDisable(GL_TEXTURE_2D);
    RenderTest::TearDown();
  }
  // Window position of the eye-space point (x, y, z) under the menus'
  // perspective projection.
  static void project(double x, double y, double z, int &wx, int &wy) {
    GLdouble model[16], proj[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble X, Y, Z;
    gluProject(x, y, z, model, proj, viewport, &X, &Y, &Z);
    wx = static_cast<int>(std::floor(X));
    wy = static_cast<int>(std::floor(Y));
  }
  ::testing::AssertionResult eyePointIs(double x, double y, double z,
                                        colour c) {
    int wx, wy;
    project(x, y, z, wx, wy);
    return pixelIs(wx, wy, c);
  }

  const colour newA{250, 0, 0}, newB{0, 250, 0}, newC{0, 0, 250},
      newD{250, 250, 250}, quit{90, 40, 10}, wood{160, 110, 60};
  unsigned int saved[3] = {0, 0, 0};
};

TEST_F(MenuTest, MainMenuShowsTheNewGamePictureUntilDownIsPressed) {
  ASSERT_TRUE(drawMenuPicture());
  // The picture stands upright: texture row 0 at the bottom.
  EXPECT_TRUE(eyePointIs(-1, 0.75, -3, newC));
  EXPECT_TRUE(eyePointIs(1, 0.75, -3, newD));
  EXPECT_TRUE(eyePointIs(-1, -0.75, -3, newA));
  EXPECT_TRUE(eyePointIs(1, -0.75, -3, newB));
  // Around it, the clear colour.
  EXPECT_TRUE(pixelIs(40, 300, 0.5f, 0.5f, 0.5f));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

  specialKeys(GLUT_KEY_DOWN, 0, 0);
  EXPECT_EQ(menuChoice, 1);
  ASSERT_TRUE(drawMenuPicture());
  EXPECT_TRUE(eyePointIs(-1, 0.75, -3, quit));
  EXPECT_TRUE(eyePointIs(1, -0.75, -3, quit));

  specialKeys(GLUT_KEY_UP, 0, 0);
  ASSERT_TRUE(drawMenuPicture());
  EXPECT_TRUE(eyePointIs(-1, 0.75, -3, newC));
}

TEST_F(MenuTest, ChoiceScreenShowsChosenIconsTheCursorIconAndEmptySlots) {
  const colour c00{250, 0, 0}, c10{0, 250, 0}, c01{0, 0, 250},
      c11{250, 250, 250};
  unsigned int turned = quadrantTexture(c00, c10, c01, c11);
  gWorld->attacks[1].texture = turned;
  menuScreen = 1;
  chosenCount = 2;
  chosenAttacks[0] = 1;
  chosenAttacks[1] = 3;
  attackCursor = 4;
  glColor3f(1, 1, 1);
  ASSERT_TRUE(drawMenuPicture());

  const double y = -1, z = -3.1;
  // Slot 0, chosen: attack 1's icon turned by 90 degrees, so that s runs
  // down the screen and t to the right.
  const double x0 = slotIconX[0];
  EXPECT_TRUE(eyePointIs(x0 - 0.15, y + 0.15, z, c00));
  EXPECT_TRUE(eyePointIs(x0 + 0.15, y + 0.15, z, c01));
  EXPECT_TRUE(eyePointIs(x0 - 0.15, y - 0.15, z, c10));
  EXPECT_TRUE(eyePointIs(x0 + 0.15, y - 0.15, z, c11));
  // Slot 1, chosen: attack 3.
  EXPECT_TRUE(eyePointIs(slotIconX[1], y, z, kAttackColours[3]));
  // Slot 2, being chosen: the cursor's attack inside a frame 0.05 wide in
  // the current colour.
  EXPECT_TRUE(eyePointIs(slotIconX[2], y, z, kAttackColours[4]));
  EXPECT_TRUE(eyePointIs(slotIconX[2] + 0.275, y, z, {255, 255, 255}));
  EXPECT_TRUE(eyePointIs(slotIconX[2], y - 0.275, z, {255, 255, 255}));
  EXPECT_TRUE(eyePointIs(slotIconX[2] + 0.35, y, z, wood));
  // Slots 3 and 4: nothing but the background.
  EXPECT_TRUE(eyePointIs(slotIconX[3], y, z, wood));
  EXPECT_TRUE(eyePointIs(slotIconX[4], y, z, wood));
  // No frame around the chosen slots.
  EXPECT_TRUE(eyePointIs(slotIconX[1] + 0.275, y, z, wood));
  glDeleteTextures(1, &turned);
}

TEST_F(MenuTest, FirstSlotShowsTheCursorIconBeforeAnyChoice) {
  menuScreen = 1;
  attackCursor = 2;
  glColor3f(1, 1, 1);
  ASSERT_TRUE(drawMenuPicture());
  EXPECT_TRUE(eyePointIs(slotIconX[0], -1, -3.1, kAttackColours[2]));
  EXPECT_TRUE(eyePointIs(slotIconX[0] + 0.275, -1, -3.1, {255, 255, 255}));
  for (int k = 1; k < 5; ++k)
    EXPECT_TRUE(eyePointIs(slotIconX[k], -1, -3.1, wood));
}

// The display callback as GLUT sees it, counting its calls.
int menuFrames = 0;
void countedDisplay() {
  ++menuFrames;
  display();
}

// The frames GLUT's main loop draws in `passes` turns of its work. Other test
// processes open windows on the same virtual display, so a stray expose may
// add one frame now and then; a menu that redraws without pause draws one
// every turn.
int framesDrawnBy(int passes) {
  const int before = menuFrames;
  for (int k = 0; k < passes; ++k)
    glutMainLoopEvent();
  return menuFrames - before;
}

// A menu is drawn when a key, a reshape or an expose asks for a frame, and
// then rests: drawing it asks for no further frame, so the main loop does
// not spin a core redrawing the same picture.
TEST_F(MenuTest, IsDrawnOnlyWhenSomethingAsksForAFrame) {
  glutDisplayFunc(countedDisplay);
  // Let the window system deliver what it still had for the window.
  for (int k = 0; k < 20; ++k) {
    glutMainLoopEvent();
    usleep(5000);
  }
  glutPostRedisplay(); // what a reshape or an expose leads to
  const int first = framesDrawnBy(10);
  EXPECT_GE(first, 1);
  EXPECT_LE(first, 2);

  struct step {
    const char *what;
    void (*press)();
    int frames;
  };
  const step steps[] = {
      {"down", [] { specialKeys(GLUT_KEY_DOWN, 0, 0); }, 1},
      {"up", [] { specialKeys(GLUT_KEY_UP, 0, 0); }, 1},
      {"a key the menu ignores", [] { menuKeyboard('x', 0, 0); }, 0},
      {"enter", [] { menuKeyboard(13, 0, 0); }, 1},
      {"up on the choice screen", [] { specialKeys(GLUT_KEY_UP, 0, 0); }, 1},
      {"left", [] { specialKeys(GLUT_KEY_LEFT, 0, 0); }, 1},
  };
  for (const step &s : steps) {
    s.press();
    const int frames = framesDrawnBy(10);
    EXPECT_GE(frames, s.frames) << s.what;
    EXPECT_LE(frames, s.frames + 1) << s.what;
  }
  EXPECT_EQ(menuScreen, 1);
  glutDisplayFunc([] {});
}

TEST_F(MenuTest, OtherMenuScreenValuesDrawNothing) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  menuScreen = 2;
  EXPECT_FALSE(drawMenuPicture());
  EXPECT_TRUE(pixelIs(400, 300, 0, 0, 0));
}

} // namespace
