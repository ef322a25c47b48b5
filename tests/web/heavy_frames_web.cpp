// The reference-frame replay (tests/support/heavy_replay) drawn by the
// browser build: at each scene the frame is drawn onto the canvas and left
// there, and the page is told (Module.sceneDrawn, the scene's name); the
// browser test takes the canvas's picture, compares it with the picture the
// Linux game drew, and lets the replay go on (Module.sceneTaken). After the
// last scene the program ends with status 0.
#include <GL/freeglut.h>
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>

#include "heavy_replay.h"

// The replay steps the game itself, as the Linux test does outside GLUT's
// main loop; in the browser the game's GLUT timers and redisplay requests
// would fire too, and step and draw it a second time.
extern "C" void glutTimerFunc(unsigned, void (*)(int), int) {}
extern "C" void glutPostRedisplay() {}

// The reference pictures were drawn by the Linux game, whose rand() is
// glibc's; the browser's C library draws other numbers, and the replay would
// play another fight. The replay draws glibc's numbers here: r[0] is the
// seed, r[1..30] follow by r[i] = 16807 r[i-1] mod (2^31 - 1), r[31..33]
// repeat r[0..2], then r[i] = r[i-3] + r[i-31] (mod 2^32); the k-th draw is
// r[k + 344] shifted right by one.
namespace glibc {
const int kKeep = 34; // r[i-31] and r[i-3] are all a step needs
uint32_t r[kKeep];
long i = 0;

uint32_t &at(long n) { return r[n % kKeep]; }

void seed(unsigned s) {
  int32_t v = s == 0 ? 1 : static_cast<int32_t>(s);
  at(0) = static_cast<uint32_t>(v);
  for (i = 1; i < 31; ++i) {
    // Schrage's method keeps 16807 * v inside 32 bits.
    const int32_t hi = v / 127773, lo = v % 127773;
    v = 16807 * lo - 2836 * hi;
    if (v < 0)
      v += 2147483647;
    at(i) = static_cast<uint32_t>(v);
  }
  for (; i < 34; ++i)
    at(i) = at(i - 31);
  for (; i < 344; ++i)
    at(i) = at(i - 3) + at(i - 31);
}

int next() {
  at(i) = at(i - 3) + at(i - 31);
  return static_cast<int>(at(i++) >> 1);
}
} // namespace glibc

extern "C" void srand(unsigned s) { glibc::seed(s); }
extern "C" int rand() { return glibc::next(); }

namespace {

int scene = 0;
bool shown = false;

void frame() {
  if (shown) {
    if (!EM_ASM_INT({ return Module.sceneTaken ? 1 : 0; }))
      return;
    EM_ASM({ Module.sceneTaken = false; });
    shown = false;
    ++scene;
  }
  if (scene == kHeavySceneCount) {
    endHeavyReplay();
    std::exit(0);
  }
  replayUntil(kHeavyScenes[scene].tick);
  displayReplayFrame();
  EM_ASM({ Module.sceneDrawn = UTF8ToString($0); }, kHeavyScenes[scene].name);
  shown = true;
}

} // namespace

int main(int argc, char **argv) {
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(800, 600);
  glutCreateWindow("Atoll");
  if (!startHeavyReplay())
    std::exit(1);
  emscripten_set_main_loop(frame, 0, 1);
}
