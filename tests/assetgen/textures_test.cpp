// Generated textures: 24-bit BMPs of the intended power-of-two sizes that the
// game's reader loads without falling back, with icons and menus that show
// upright through the quads that draw them.
#include <GL/glew.h> // before any other GL header

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "../../tools/assetgen/menu_layout.h"
#include "assets/texture.h"
#include "console.h"
#include "files.h"
#include "generated.h"
#include "gl_context.h"

namespace {

uint32_t le32(const std::string &b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(const std::string &b, size_t at) {
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

struct textureCase {
  const char *name;
  int width, height;
};

const textureCase kTextures[] = {
    {"crate", 128, 128},     {"images", 128, 128},     {"water", 128, 128},
    {"wood3", 256, 64},      {"wood34", 1024, 512},    {"palm", 128, 64},
    {"hut", 256, 256},       {"rock", 128, 128},       {"rock2", 128, 128},
    {"menu_new", 1024, 512}, {"menu_quit", 1024, 512}, {"herotext", 256, 256},
    {"cmtexture", 256, 256}, {"fireball", 64, 64},     {"rapid1", 64, 64},
    {"crate1", 64, 64},      {"regen", 64, 64},        {"smite", 64, 64},
    {"spread", 64, 64},      {"oops", 64, 64}};

std::string texturePath(const char *name) {
  return dataFile(std::string("textures/") + name + ".bmp");
}

float luminance(const rgba &c) {
  return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// Loads a generated texture through the game's reader, failing the test on
// any error line or fallback.
GLuint load(const char *name, int repeat) {
  ConsoleCapture console;
  GLuint tex = loadTexture(texturePath(name).c_str(), repeat);
  console.stop();
  EXPECT_EQ(console.err().find("ERROR"), std::string::npos) << console.err();
  EXPECT_EQ(console.err().find("safety"), std::string::npos) << console.err();
  return tex;
}

void drawTexturedQuad(GLuint tex, const float corners[4][5]) {
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, tex);
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2f(corners[i][0], corners[i][1]);
    glVertex3f(corners[i][2], corners[i][3], corners[i][4]);
  }
  glEnd();
  glDisable(GL_TEXTURE_2D);
}

// The main-menu projection: 80 degrees, the stretched aspect 1, eye space.
void menuProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(80, 1, 0.5, 24);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

// Window pixel (origin bottom-left) of an eye-space point.
void project(double x, double y, double z, int &wx, int &wy) {
  GLdouble mv[16], pr[16], ox, oy, oz;
  GLint vp[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  glGetIntegerv(GL_VIEWPORT, vp);
  gluProject(x, y, z, mv, pr, vp, &ox, &oy, &oz);
  wx = int(ox);
  wy = int(oy);
}

// Brightness of the four bevel edges of an icon drawn centred at window
// (cx, cy) with half sizes hx, hy in pixels: top, left, right, bottom.
struct bevel {
  float top, left, right, bottom;
};
bevel readBevel(int cx, int cy, int hx, int hy, int inset) {
  return {luminance(readPixel(cx, cy + hy - inset)),
          luminance(readPixel(cx - hx + inset, cy)),
          luminance(readPixel(cx + hx - inset, cy)),
          luminance(readPixel(cx, cy - hy + inset))};
}

void expectUpright(const bevel &b, const char *name, const char *where) {
  EXPECT_GT(b.top, b.left) << name << " on the " << where;
  EXPECT_GT(b.left, b.right) << name << " on the " << where;
  EXPECT_GT(b.right, b.bottom) << name << " on the " << where;
}

const char *kIcons[] = {"fireball", "rapid1", "crate1",
                        "regen",    "smite",  "spread"};

class GeneratedTextures : public GlTest {};

} // namespace

TEST(GeneratedBmp, EveryTextureIsAPackedPowerOfTwo24BitBmp) {
  for (const textureCase &c : kTextures) {
    SCOPED_TRACE(c.name);
    std::string b = readFile(texturePath(c.name));
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(le32(b, 10), 54u); // pixels right after the headers
    EXPECT_EQ(le32(b, 14), 40u);
    EXPECT_EQ(int32_t(le32(b, 18)), c.width);
    EXPECT_EQ(int32_t(le32(b, 22)), c.height); // positive: bottom row first
    EXPECT_EQ(le16(b, 26), 1);
    EXPECT_EQ(le16(b, 28), 24);
    EXPECT_EQ(le32(b, 30), 0u); // uncompressed
    EXPECT_EQ(b.size(), 54u + size_t(c.width) * c.height * 3);
    EXPECT_EQ(le32(b, 2), b.size());
    // The file's own size, whatever the table says: GL 1.x textures need
    // powers of two.
    const uint32_t w = le32(b, 18), h = le32(b, 22);
    EXPECT_TRUE(w != 0 && (w & (w - 1)) == 0) << w;
    EXPECT_TRUE(h != 0 && (h & (h - 1)) == 0) << h;
  }
}

TEST_F(GeneratedTextures, LoadThroughTheGameReaderAtFullSize) {
  for (const textureCase &c : kTextures) {
    SCOPED_TRACE(c.name);
    GLuint tex = load(c.name, 1);
    ASSERT_NE(tex, 0u);
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    glDeleteTextures(1, &tex);
  }
}

TEST_F(GeneratedTextures, IconsAreUprightInTheHud) {
  // The HUD's quad: s runs down the screen, t to the right (y-down pixels).
  for (const char *name : kIcons) {
    GLuint tex = load(name, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 800, 0, 600);
    glScalef(1, -1, 1);
    glTranslatef(0, -600, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glClear(GL_COLOR_BUFFER_BIT);
    glTranslatef(400, 300, 0);
    const float k = 4; // the 50-pixel icon drawn four times larger
    const float quad[4][5] = {{0, 0, -25 * k, -25 * k, 0},
                              {1, 0, -25 * k, 25 * k, 0},
                              {1, 1, 25 * k, 25 * k, 0},
                              {0, 1, 25 * k, -25 * k, 0}};
    drawTexturedQuad(tex, quad);
    expectUpright(readBevel(400, 300, 100, 100, 6), name, "HUD");
    glDeleteTextures(1, &tex);
  }
}

TEST_F(GeneratedTextures, IconsAreUprightOnTheChoiceScreen) {
  // The choice screen's quad: turned by -90 degrees about z, main-menu
  // texture corners.
  for (const char *name : kIcons) {
    GLuint tex = load(name, 1);
    menuProjection();
    glRotatef(-90, 0, 0, 1);
    const float h = 1; // size 4, so the icon fills a good part of the window
    const float quad[4][5] = {{0, 1, -h, h, -3.1f},
                              {0, 0, -h, -h, -3.1f},
                              {1, 0, h, -h, -3.1f},
                              {1, 1, h, h, -3.1f}};
    drawTexturedQuad(tex, quad);
    int x0, y0, x1, y1;
    project(-h, -h, -3.1, x0, y0);
    project(h, h, -3.1, x1, y1);
    int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    int hx = std::abs(x1 - x0) / 2, hy = std::abs(y1 - y0) / 2;
    expectUpright(readBevel(cx, cy, hx, hy, 8), name, "choice screen");
    glDeleteTextures(1, &tex);
  }
}

TEST_F(GeneratedTextures, MainMenuHighlightsTheChoiceItNames) {
  struct {
    const char *name;
    int highlighted;
  } menus[] = {{"menu_new", 0}, {"menu_quit", 1}};
  for (const auto &m : menus) {
    GLuint tex = load(m.name, 0);
    menuProjection();
    const float quad[4][5] = {{0, 1, -2, 1.5f, -3},
                              {0, 0, -2, -1.5f, -3},
                              {1, 0, 2, -1.5f, -3},
                              {1, 1, 2, 1.5f, -3}};
    drawTexturedQuad(tex, quad);
    for (int choice = 0; choice < 2; ++choice) {
      // Picture row (from the top) to the quad's eye-space y.
      float row = kMenuChoiceCentreY[choice] + kMenuSampleOffsetY;
      int wx, wy;
      project(0, 1.5 - 3.0 * row / 512, -3, wx, wy);
      bool lit = colourNear(readPixel(wx, wy), kMenuHighlight.r,
                            kMenuHighlight.g, kMenuHighlight.b, 0.1f);
      EXPECT_EQ(lit, choice == m.highlighted) << m.name << " choice " << choice;
    }
    // The sun stands in the top right corner of the picture: the picture is
    // neither mirrored nor upside down.
    int sx, sy;
    project(-2 + 4 * 880.0 / 1024, 1.5 - 3 * 80.0 / 512, -3, sx, sy);
    rgba sun = readPixel(sx, sy);
    EXPECT_GT(sun.r, 0.9f);
    EXPECT_GT(sun.g, 0.85f);
    EXPECT_LT(sun.b, 0.8f);
    glDeleteTextures(1, &tex);
  }
}

namespace {

uint32_t be32(const std::string &b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
         uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}

// The desktop icon: an 8-bit RGBA PNG of each size, read back by ImageMagick:
// a rounded tile, so the corners are see-through and the middle is solid.
TEST(AppIcon, EachSizeIsAnRgbaPngWithClearCornersAndASolidMiddle) {
  for (int size : {48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    std::string rel = "icons/hicolor/" + std::to_string(size) + "x" +
                      std::to_string(size) + "/apps/atoll.png";
    std::string png = readFile(dataFile(rel));
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(be32(png, 16), uint32_t(size));
    EXPECT_EQ(be32(png, 20), uint32_t(size));
    EXPECT_EQ(png[24], 8); // bits per channel
    EXPECT_EQ(png[25], 6); // RGBA
    std::string alpha =
        commandOutput("identify -format '%[fx:p{0,0}.a] %[fx:p{w-1,h-1}.a] "
                      "%[fx:p{w/2,h/2}.a]' '" +
                      dataFile(rel) + "' 2>&1");
    EXPECT_EQ(alpha, "0 0 1");
  }
}

} // namespace
