// Start-up to the first menu frame: the game's own start-up, as main runs it,
// then the main loop until the first display of the main menu has swapped and
// finished; then it exits. scripts/bench times it beside bare_glut. Run it in
// the data folder, as the game.
#include <GL/freeglut.h>
#include <SDL/SDL.h>
#include <cstdlib>

#include "render/scene.h"
#include "shell/startup.h"

namespace {
void firstFrame() {
  display();
  glFinish();
  std::exit(0);
}
} // namespace

int main(int argc, char **argv) {
  SDL_Init(SDL_INIT_NOPARACHUTE); // as the game's main
  startUp(argc, argv);
  glutDisplayFunc(firstFrame);
  glutMainLoop();
  return 0;
}
