#include "heavy_replay.h"

#include <GL/glew.h>

#include <GL/freeglut.h>
#include <SDL/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "assets/animmodel.h"
#include "audio/audio.h"
#include "combat/abilities.h"
#include "combat/playerstate.h"
#include "effects/beam.h"
#include "render/scene.h"
#include "shell/gametick.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/startup.h"
#include "world/world.h"
#include "world_cleanup.h"

// The replay's busiest moments: two fireballs bursting together among a
// dozen enemies, a smite in the middle of an explosion, two explosions with
// the beam held, and the second smite with the beam.
const heavyScene kHeavyScenes[] = {
    {"explosions", 42},
    {"smite", 60},
    {"beam", 99},
    {"smite_beam", 102},
};
const int kHeavySceneCount = sizeof kHeavyScenes / sizeof kHeavyScenes[0];

namespace {

const unsigned kReplaySeed = 20240615;
const int kEnter = 13, kUpKey = 101;
const int kLeftButton = 0, kRightButton = 2, kPressed = 0, kReleased = 1;

int ticksRun = 0;

// The pointer of the script: it sweeps to and fro across the upper half of
// the window, so shots fan out over the enemies ahead and smites and crates
// land in view.
void pointerAt(int tick, int *x, int *y) {
  *x = 400 + static_cast<int>(220 * std::sin(tick * 0.15));
  *y = 150 + static_cast<int>(60 * std::cos(tick * 0.11));
}

// A ring of enemies ahead of the hero, inside the drawing window: the AI
// takes them over from their next update.
void gatherEnemiesInView() {
  const vec2 hero = gWorld->hero->position;
  const size_t n = enemyList.size() < 14 ? enemyList.size() : 14;
  for (size_t i = 0; i < n; ++i) {
    double a = static_cast<double>(i) / n * 6.2831853;
    double r = 3.0 + (i % 3);
    enemyList[i]->position =
        vec2(hero.x + r * std::sin(a), hero.y + 6.0 + r * 0.6 * std::cos(a));
  }
}

// The scripted input before game step `t`.
void inputBefore(int t) {
  int x, y;
  pointerAt(t, &x, &y);
  if (gWorld->beamHeld)
    mouseDrag(x, y);
  else
    mouseMove(x, y);
  gameKeyboard('c', x, y); // debug key: energy never runs out
  if (t == 2 || t == 30)
    gameKeyboard('d', 400 + (t == 2 ? -60 : 80), 170); // crates ahead
  if (t % 10 == 0)
    gameKeyboard('a', x, y); // fireball (cooldown 10)
  if (t % 3 == 1)
    gameKeyboard('s', x, y); // rapid shot (cooldown 3)
  if (t == 58 || t == 100)
    gameKeyboard('g', 400 + (t == 58 ? 40 : -90), 200); // smite
  if (t % 4 == 2)
    gameKeyboard('f', x, y); // heal, whenever the hero is hurt
  if (t == 20)
    mouseButton(kRightButton, kPressed, x, y); // walk ...
  if (t == 45)
    mouseButton(kRightButton, kReleased, x, y); // ... and stop
  if (t == 80)
    mouseButton(kLeftButton, kPressed, x, y); // hold the beam ...
  if (t == 110)
    mouseButton(kLeftButton, kReleased, x, y); // ... and let go
}

void resetGameGlobals() {
  gameTime = 0;
  palmIdCounter = crateIdCounter = hutIdCounter = rockIdCounter = 0;
  vegIdCounter = enemyIdCounter = 0;
  menuScreen = menuChoice = attackCursor = chosenCount = 0;
  for (int &c : chosenAttacks)
    c = 0;
  aimAngle = 0.0f;
  moveButtonDown = false;
  fps = 0.0f;
  fpsFrames = fpsLastTime = 0;
  camEyeOffsetX = camTargetOffsetX = 0.0f;
  camEyeHeight = 5.0f;
  camEyeOffsetZ = 3.5f;
  camTargetHeight = camTargetOffsetZ = 0.0f;
  ticksRun = 0;
}

// Holds the frame-rate counter: the next display call sees less than a second
// since the last update and leaves `fps` alone.
void holdFrameRate() {
  fps = kReplayFps;
  fpsFrames = 0;
  fpsLastTime = glutGet(GLUT_ELAPSED_TIME);
}

} // namespace

bool startHeavyReplay() {
  if (!std::filesystem::exists("model/hero.md5mesh"))
    return false;
  resetGameGlobals();
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0)
    initAudio();
  srand(kReplaySeed);

  // main's start-up, in its order.
  keepFrameMemory();
  gWorld = new world();
  gWorld->width = 800;
  gWorld->height = 600;
  glClearColor(1, 1, 1, 1);
  loadAttacks();
  loadStartupData();
  reshape(800, 600);

  // The menus: new game, then fireball, rapid shot, crate, heal and smite.
  menuKeyboard(kEnter, 0, 0);
  for (int k = 0; k < 5; ++k) {
    if (k > 0)
      specialKeys(kUpKey, 0, 0);
    menuKeyboard(kEnter, 0, 0); // the fifth starts the game
  }
  gatherEnemiesInView();
  return true;
}

void replayUntil(int tick) {
  for (; ticksRun < tick; ++ticksRun) {
    inputBefore(ticksRun);
    gameStep();
  }
}

int replayTick() { return ticksRun; }

void drawReplayFrame() {
  holdFrameRate();
  updateFrameRate();
  drawGameScene();
}

void displayReplayFrame() {
  holdFrameRate();
  display();
}

void endHeavyReplay() {
  releaseGame();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  resetGameGlobals();
}

rgbImage readFrame() {
  rgbImage image;
  image.width = 800;
  image.height = 600;
  const size_t row = static_cast<size_t>(image.width) * 3;
  std::vector<unsigned char> bottomUp(row * image.height);
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE,
               bottomUp.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // GL rows run bottom-up, image rows top-down.
  image.pixels.resize(bottomUp.size());
  for (int y = 0; y < image.height; ++y)
    std::copy_n(&bottomUp[(image.height - 1 - y) * row], row,
                &image.pixels[y * row]);
  return image;
}

std::string referenceFramePath(const heavyScene &scene) {
  return std::string(ATOLL_FIXTURE_DIR) + "/heavy_frames/" + scene.name +
         ".png";
}
