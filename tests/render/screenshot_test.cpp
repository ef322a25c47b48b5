// Pictures of the menu, the ability-choice screen and a game frame, drawn
// from the game's own data as start-up loads it, kept in
// <build>/screenshots for people to look at. The checks here are coarse; the
// exact layout is tested elsewhere.
#include <GL/glew.h>

#include <cstdlib>
#include <filesystem>

#include "assets/shader.h"
#include "audio/audio.h"
#include "combat/abilities.h"
#include "combat/playerstate.h"
#include "render/hud.h"
#include "render/scene.h"
#include "render_fixture.h"
#include "shell/gametick.h"
#include "shell/globals.h"
#include "shell/newgame.h"
#include "shell/startup.h"
#include "support/audio_device.h"
#include "support/console.h"
#include "support/files.h"
#include "support/mini_data.h"
#include "world/world.h"
#include "world_cleanup.h"

namespace {

// True when the window shows more than one colour along its middle row.
bool pictureHasDetail() {
  rgba first = readPixel(0, 300);
  for (int x = 0; x < 800; x += 7)
    if (!colourNear(readPixel(x, 300), first.r, first.g, first.b, 0.02f))
      return true;
  return false;
}

// Everything main loads before the menu shows, from the current folder.
void loadLikeStartUp() {
  gWorld->width = 800;
  gWorld->height = 600;
  camEyeOffsetX = camTargetOffsetX = 0;
  camEyeHeight = 5;
  camEyeOffsetZ = 3.5f;
  camTargetHeight = camTargetOffsetZ = 0;
  loadAttacks();
  loadStartupData();
  reshape(800, 600);
}

class Screenshots : public GlTest {
protected:
  void TearDown() override {
    releaseGame();
    shadersAvailable = false;
    menuScreen = menuChoice = chosenCount = attackCursor = 0;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
  }
};

TEST_F(Screenshots, MenuChoiceScreenAndGameFrame) {
  namespace fs = std::filesystem;
  const bool generated = fs::exists(fs::path(ATOLL_DATA_DIR) / "model");
  TempDir mini;
  if (!generated)
    writeMiniData(mini.path());
  ChangeDir cd(generated ? std::string(ATOLL_DATA_DIR) : mini.path());
  AudioDevice device;
  gWorld = new world();
  {
    ConsoleCapture quiet; // start-up's progress lines
    loadLikeStartUp();
  }

  glDisable(GL_DEPTH_TEST);
  glColor3f(1, 1, 1);
  menuScreen = 0;
  menuChoice = 0;
  ASSERT_TRUE(drawMenuPicture());
  EXPECT_TRUE(pictureHasDetail());
  EXPECT_NE(saveScreenshot("menu"), "");

  menuScreen = 1;
  chosenCount = 2;
  chosenAttacks[0] = 0;
  chosenAttacks[1] = 4;
  attackCursor = 1;
  ASSERT_TRUE(drawMenuPicture());
  EXPECT_TRUE(pictureHasDetail());
  EXPECT_NE(saveScreenshot("choice"), "");

  if (!generated)
    GTEST_SKIP() << "the game frame needs the generated models in "
                 << ATOLL_DATA_DIR;
  for (int k = 0; k < 5; ++k)
    chosenAttacks[k] = k;
  chosenCount = 5;
  {
    ConsoleCapture quiet;
    newGame();
    // Walk a little, throw a fireball and let a few ticks pass.
    gWorld->hero->motion = vec2(0.3, 0.003);
    for (int i = 0; i < 20; ++i)
      gameStep();
    gWorld->attacks[0].use(400, 300);
    for (int i = 0; i < 5; ++i)
      gameStep();
  }
  fps = 60;
  drawGameScene();
  EXPECT_TRUE(pictureHasDetail());
  EXPECT_TRUE(pixelIs(720, 100, 0.5f, 0, 0)) << "the full health bar";
  EXPECT_NE(saveScreenshot("game"), "");
}

} // namespace
