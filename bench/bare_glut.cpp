// The reference for the start-up and memory figures of scripts/bench: the
// least a freeglut program on this machine does to show a picture. It opens
// the game's window (800 x 600, double-buffered RGBA with depth), draws one
// frame (a clear) and exits once it is on screen; with `--idle SECONDS` it
// stays in the main loop that long after the first frame instead.
#include <GL/freeglut.h>
#include <cstdlib>
#include <string_view>

namespace {

bool exitAfterFirstFrame = true;

void firstFrame() {
  glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glutSwapBuffers();
  glFinish();
  if (exitAfterFirstFrame)
    std::exit(0);
}

void quit(int) { std::exit(0); }

} // namespace

int main(int argc, char **argv) {
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(800, 600);
  glutInitWindowPosition(0, 0);
  glutCreateWindow("bare");
  glutDisplayFunc(firstFrame);
  if (argc == 3 && std::string_view(argv[1]) == "--idle") {
    exitAfterFirstFrame = false;
    glutTimerFunc(static_cast<unsigned>(std::atof(argv[2]) * 1000), quit, 0);
  }
  glutMainLoop();
  return 0;
}
