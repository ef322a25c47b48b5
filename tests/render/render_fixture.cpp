#include "render_fixture.h"

#include <GL/freeglut.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "combat/playerstate.h"
#include "shell/globals.h"
#include "shell/startup.h"
#include "world/world.h"

const colour kAttackColours[6] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                  {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};

unsigned int quadrantTexture(colour c00, colour c10, colour c01, colour c11) {
  const colour texels[4] = {c00, c10, c01, c11};
  unsigned char bytes[12];
  for (int i = 0; i < 4; ++i) {
    bytes[3 * i] = texels[i].r;
    bytes[3 * i + 1] = texels[i].g;
    bytes[3 * i + 2] = texels[i].b;
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE,
               bytes);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  return name;
}

unsigned int solidTexture(colour c) { return quadrantTexture(c, c, c, c); }

::testing::AssertionResult pixelIs(int x, int y, float r, float g, float b,
                                   float tol) {
  rgba p = readPixel(x, y);
  if (colourNear(p, r, g, b, tol))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << x << ", " << y << ") is (" << p.r << ", " << p.g
         << ", " << p.b << "), expected (" << r << ", " << g << ", " << b
         << ")";
}

::testing::AssertionResult pixelIs(int x, int y, colour c, float tol) {
  return pixelIs(x, y, c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, tol);
}

std::vector<bitmapMark> captureBitmaps(const std::function<void()> &draw) {
  std::vector<GLfloat> buffer(1 << 20);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR,
                   buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  GLint used = glRenderMode(GL_RENDER);
  EXPECT_GE(used, 0) << "feedback buffer overflow";

  // GL_3D_COLOR in RGBA mode: x, y, z and four colour values per vertex.
  const int vertex = 7;
  std::vector<bitmapMark> marks;
  for (GLint i = 0; i < used;) {
    GLenum token = static_cast<GLenum>(buffer[i++]);
    switch (token) {
    case GL_BITMAP_TOKEN: {
      const GLfloat *v = &buffer[i];
      marks.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
      i += vertex;
      break;
    }
    case GL_POINT_TOKEN:
    case GL_DRAW_PIXEL_TOKEN:
    case GL_COPY_PIXEL_TOKEN:
      i += vertex;
      break;
    case GL_LINE_TOKEN:
    case GL_LINE_RESET_TOKEN:
      i += 2 * vertex;
      break;
    case GL_POLYGON_TOKEN: {
      GLint n = static_cast<GLint>(buffer[i++]);
      i += n * vertex;
      break;
    }
    case GL_PASS_THROUGH_TOKEN:
      i += 1;
      break;
    default:
      ADD_FAILURE() << "unexpected feedback token " << token;
      return marks;
    }
  }
  return marks;
}

std::string saveScreenshot(const std::string &name) {
  namespace fs = std::filesystem;
  const int w = 800, h = 600;
  std::vector<unsigned char> pixels(w * h * 3);
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);

  fs::path dir = fs::path(ATOLL_DATA_DIR).parent_path() / "screenshots";
  fs::create_directories(dir);
  std::string ppm = (dir / (name + ".ppm")).string();
  std::string png = (dir / (name + ".png")).string();
  FILE *f = fopen(ppm.c_str(), "wb");
  if (f == nullptr)
    return "";
  fprintf(f, "P6\n%d %d\n255\n", w, h);
  // GL rows run bottom-up, image rows top-down.
  for (int y = h - 1; y >= 0; --y)
    fwrite(&pixels[static_cast<size_t>(y) * w * 3], 1, w * 3, f);
  fclose(f);
  std::string command =
      "convert '" + ppm + "' '" + png + "' && rm '" + ppm + "'";
  return std::system(command.c_str()) == 0 ? png : ppm;
}

void RenderTest::SetUp() {
  GlTest::SetUp();
  gWorld = new world();
  gWorld->width = 800;
  gWorld->height = 600;
  for (int i = 0; i < 6; ++i) {
    attackTextures[i] = solidTexture(kAttackColours[i]);
    gWorld->attacks.push_back(attack(attackTextures[i], 0, 0));
  }
  hero = new playerstate(0);
  hero->health = 100;
  hero->energy = 200;
  gWorld->hero = hero;
  reshape(800, 600);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  fps = 0;
  menuScreen = 0;
  menuChoice = 0;
  chosenCount = 0;
  attackCursor = 0;
}

void RenderTest::TearDown() {
  delete hero;
  gWorld->hero = nullptr;
  delete gWorld;
  gWorld = nullptr;
  glDeleteTextures(6, attackTextures);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
}
