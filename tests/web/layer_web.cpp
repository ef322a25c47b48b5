// The browser's GL layer on a real WebGL context, for what only a context
// shows: the order in which the layer's waiting batch and WebGL's own state
// changes reach the GPU. Each case prints "<case>: ok" or "<case>: FAILED
// ..." on standard output; the program ends with status 0 when all passed.
// The browser end-to-end test starts it in place of the game.
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

namespace {

const int kWidth = 800, kHeight = 600;

// The canvas's pixel at (x, y), window coordinates.
void pixel(int x, int y, unsigned char out[4]) {
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

bool near(const unsigned char got[4], int r, int g, int b) {
  return std::abs(got[0] - r) <= 2 && std::abs(got[1] - g) <= 2 &&
         std::abs(got[2] - b) <= 2;
}

// A texture of two texels, red then blue, drawn over the whole canvas with
// GL_NEAREST, then switched to GL_LINEAR before anything asks for the
// picture: the quad was drawn before the switch, so the pixel left of the
// middle is red. Drawn after it, it is a mix of red and blue.
bool textureParameterWaitsForTheBatch() {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  const unsigned char texels[8] = {255, 0, 0, 0, 0, 255, 0, 0};
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 1, 0, GL_RGB, GL_UNSIGNED_BYTE,
               texels);
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(-1, 1);
  glEnd();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  unsigned char got[4];
  pixel(kWidth / 2 - 1, kHeight / 2, got);
  glDisable(GL_TEXTURE_2D);
  const bool ok = near(got, 255, 0, 0);
  std::printf("a texture parameter waits for the batch drawn before it: %s",
              ok ? "ok\n" : "FAILED");
  if (!ok)
    std::printf(" (the pixel is %d %d %d, not red)\n", got[0], got[1], got[2]);
  return ok;
}

} // namespace

int main(int argc, char **argv) {
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(kWidth, kHeight);
  glutCreateWindow("Atoll");
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  bool ok = textureParameterWaitsForTheBatch();
  std::fflush(stdout);
  std::exit(ok ? 0 : 1);
}
