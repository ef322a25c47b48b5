// The fixed heavy-play replay shared by the reference-frame test and the frame
// benchmark: start-up as main does it, the menu choices and a new game from a
// fixed seed, then scripted input through the game's own callbacks (the
// ability keys, the energy key, the pointer, the beam button) between game
// steps. It fires fireballs into crates and open ground, smites, sprays shots
// into enemies and scenery (splinters, blood) and holds the beam, with a ring
// of enemies in view. The frames it draws depend on nothing but the data and
// the code: the frame-rate counter is held at a fixed value.
#pragma once
#include "png_image.h"

// The frames worth drawing: the picture after `tick` game steps.
struct heavyScene {
  const char *name;
  int tick;
};
extern const heavyScene kHeavyScenes[];
extern const int kHeavySceneCount;

// What the frame-rate counter shows in every replayed frame.
const float kReplayFps = 30.0f;

// Start-up and a new game from the current folder, which must hold the
// generated game data; false (and nothing done) when it does not. Needs the
// 800x600 GL context current. Resets the globals a game depends on first, so
// it may follow other tests in the same process.
bool startHeavyReplay();
// Plays the script on until `tick` game steps have run in all.
void replayUntil(int tick);
// Game steps run so far.
int replayTick();
// The frame the display callback draws, without the buffer swap, so that it
// can be read back.
void drawReplayFrame();
// The display callback itself (with its swap), the counter held as above.
void displayReplayFrame();
// Frees the game: enemies, effects, hero, models and the world.
void endHeavyReplay();

// The back buffer of the 800x600 window.
rgbImage readFrame();
// Where the reference pictures of the scenes are kept (PNG, in the source
// tree), and the share of pixels that may differ from them by more than
// kFrameLevels in some channel.
std::string referenceFramePath(const heavyScene &scene);
const int kFrameLevels = 8;
const double kFrameTolerance = 0.001;
