// heavy_play in the browser, for scripts/bench web: the same start-up, seed
// and script as the native probe, one step of the game and one frame in
// every animation frame the browser gives, as fast as it gives them. The
// page counts the frames and their draw calls.
#include <emscripten.h>

#include "game_start.h"
#include "heavy_script.h"
#include "render/scene.h"
#include "shell/gametick.h"

// The native probe never enters the main loop, so the game's GLUT timers
// and redisplay requests never fire there; in the browser they would, and
// step and draw the game a second time. The probe steps and draws it alone.
extern "C" void glutTimerFunc(unsigned, void (*)(int), int) {}
extern "C" void glutPostRedisplay() {}

namespace {

int step = 0;

void frame() {
  heavyScript(step++);
  gameStep();
  display();
}

} // namespace

int main(int argc, char **argv) {
  startBenchGame(argc, argv, 15);
  emscripten_set_main_loop(frame, 0, 1);
}
