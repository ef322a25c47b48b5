#include "gl_context.h"

#include <GL/freeglut.h>
#include <cmath>
#include <cstdlib>

#ifdef __EMSCRIPTEN__
// The browser build's unit suites run under Node.js: no window, no context.
// The tests that draw skip before they get here.
bool windowAvailable() { return false; }

void ensureGlContext() { ADD_FAILURE() << "no window under Node.js"; }

rgba readPixel(int, int) {
  ADD_FAILURE() << "no window under Node.js";
  return rgba{0, 0, 0, 0};
}
#else
bool windowAvailable() { return true; }

static int glWindow = 0;

static void noDisplay() {}

void ensureGlContext() {
  if (glWindow != 0) {
    glutSetWindow(glWindow);
    return;
  }
  int argc = 1;
  char name[] = "atoll-test";
  char *argv[] = {name, nullptr};
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(800, 600);
  glutInitWindowPosition(0, 0);
  glWindow = glutCreateWindow("Atoll test");
  glutDisplayFunc(noDisplay);
  if (glewInit() != GLEW_OK) {
    ADD_FAILURE() << "glewInit failed";
  }
  glViewport(0, 0, 800, 600);
}

rgba readPixel(int x, int y) {
  glFinish();
  GLfloat p[4] = {0, 0, 0, 0};
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, p);
  return rgba{p[0], p[1], p[2], p[3]};
}

#endif

bool colourNear(const rgba &got, float r, float g, float b, float tol) {
  return std::fabs(got.r - r) <= tol && std::fabs(got.g - g) <= tol &&
         std::fabs(got.b - b) <= tol;
}
