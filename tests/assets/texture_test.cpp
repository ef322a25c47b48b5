// BMP textures: console lines, fallback to the safety texture, what GL
// receives, and the fatal exits.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "assets/texture.h"
#include "support/console.h"
#include "support/files.h"
#include "support/gl_context.h"
#include "support/mini_data.h"

namespace {

// Pixels as the file stores them (blue, green, red; rows of 6 bytes padded
// to 8), and as GL should get them after the swap.
const std::string oopsFilePixels("\x10\x20\x30\x40\x50\x60\0\0"
                                 "\x70\x80\x90\xa0\xb0\xc0\0\0",
                                 16);
const std::string oopsTexels("\x30\x20\x10\x60\x50\x40"
                             "\x90\x80\x70\xc0\xb0\xa0",
                             12);

// A data folder holding textures/oops.bmp (2x2), made current.
class TextureFolder {
public:
  TextureFolder() : cd_(dir_.path()) {
    dir_.write("textures/oops.bmp", bmpFile(2, 2, 24, oopsFilePixels));
  }
  void write(const std::string &rel, const std::string &bytes) {
    dir_.write(rel, bytes);
  }

private:
  TempDir dir_;
  ChangeDir cd_;
};

class TextureTest : public GlTest {
protected:
  TextureFolder folder;
};

// Level `level` of the bound texture as tightly packed RGB bytes.
std::string texels(GLuint name, int level = 0) {
  glBindTexture(GL_TEXTURE_2D, name);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
  std::string bytes(static_cast<size_t>(w * h * 3), '\0');
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, level, GL_RGB, GL_UNSIGNED_BYTE, &bytes[0]);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return bytes;
}

std::string headerLines(int w, int h, int bits) {
  std::ostringstream o;
  o << "biWidth: " << w << "\nbiHeight: " << h << "\nbiBitCount: " << bits
    << "\n";
  return o.str();
}

const std::string safetyLines =
    "Loading safety texture 'textures/oops.bmp'...\n" + headerLines(2, 2, 24);

TEST_F(TextureTest, MissingFileFallsBackToAWorkingSafetyTexture) {
  ConsoleCapture console;
  GLuint name = loadTexture("textures/none.bmp", 1);
  console.stop();
  EXPECT_EQ(console.err(), "Loading texture 'textures/none.bmp'...\n"
                           "ERROR: file does not exist.\n" +
                               safetyLines);
  EXPECT_EQ(console.out(), "");
  ASSERT_TRUE(glIsTexture(name));
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), name);
  EXPECT_EQ(texels(name), oopsTexels);
}

// Files that are there but unusable: their header lines, the reason, then
// the safety texture.
TEST_F(TextureTest, UnusableHeadersFallBackAfterTheirHeaderLines) {
  struct {
    int32_t width, height;
    uint16_t bits;
    const char *error;
  } cases[] = {
      {2, 2, 32, "ERROR: Bpp is not 24.\n"},
      {4, 4, 8, "ERROR: Bpp is not 24.\n"},
      {0, 2, 24, "ERROR: bad image size.\n"},
      {2, -2, 24, "ERROR: bad image size.\n"},
      {65536, 65536, 24, "ERROR: bad image size.\n"}, // block overflows int32
      {-2, -2, 24, "ERROR: bad image size.\n"},       // positive product
      {INT32_MIN, INT32_MIN, 24, "ERROR: bad image size.\n"},
      {INT32_MAX, INT32_MAX, 24, "ERROR: bad image size.\n"},
      // The block's limit is in bytes, three a pixel: pixel counts that fit
      // in 32 bits whose blocks do not, on both sides of the largest pixel
      // count 32 bits hold. One pixel fewer than 715827883 makes the largest
      // block that fits: see the fatal cases below.
      {30000, 30000, 24, "ERROR: bad image size.\n"},
      {715827883, 1, 24, "ERROR: bad image size.\n"},
      {1, 715827883, 24, "ERROR: bad image size.\n"},
      {INT32_MAX, 1, 24, "ERROR: bad image size.\n"},
      {65536, 32768, 24, "ERROR: bad image size.\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.error + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    folder.write("textures/bad.bmp",
                 bmpFile(c.width, c.height, c.bits, std::string(64, '\x11')));
    // A header the reader takes goes on to a read that ends the process:
    // it is reported here, by its size, instead.
    bmpImage image;
    std::ostringstream log;
    bmpResult read = readBmp("textures/bad.bmp", &image, log);
    std::free(image.pixels);
    if (read != (c.bits == 24 ? bmpBadSize : bmpNot24Bit)) {
      const char *const results[] = {"loaded",   "missing",    "not 24-bit",
                                     "bad size", "short read", "no memory"};
      ADD_FAILURE() << "the header is not refused: the reader says "
                    << results[read];
      continue;
    }
    ConsoleCapture console;
    GLuint name = loadTexture("textures/bad.bmp", 0);
    console.stop();
    EXPECT_EQ(console.err(), "Loading texture 'textures/bad.bmp'...\n" +
                                 headerLines(c.width, c.height, c.bits) +
                                 c.error + safetyLines);
    EXPECT_EQ(texels(name), oopsTexels);
  }
}

TEST_F(TextureTest, LoadsSwappedPixelsWithTheStatedParameters) {
  // 4x2, every pixel different; rows need no padding (4 * 3 = 12).
  std::string file, expected;
  for (int i = 0; i < 8; ++i) {
    unsigned char b = 10 + i, g = 100 + i, r = 200 + i;
    file += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
    expected +=
        {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
  }
  folder.write("textures/t.bmp", bmpFile(4, 2, 24, file));
  for (int repeat : {0, 1}) {
    ConsoleCapture console;
    GLuint name = loadTexture("textures/t.bmp", repeat);
    console.stop();
    EXPECT_EQ(console.err(),
              "Loading texture 'textures/t.bmp'...\n" + headerLines(4, 2, 24));
    EXPECT_EQ(texels(name), expected);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    // GL's default wrap is GL_REPEAT, so repeat 0 tiles too.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_REPEAT) << "repeat " << repeat;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_REPEAT) << "repeat " << repeat;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_MODULATE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST_F(TextureTest, PaddedRowsReachGlUnskewed) {
  // 2x2: each file row is 6 bytes of pixels and 2 of padding.
  const std::string file("\x01\x02\x03\x04\x05\x06\xee\xee"
                         "\x07\x08\x09\x0a\x0b\x0c\xee\xee",
                         16);
  folder.write("textures/pad.bmp", bmpFile(2, 2, 24, file));
  ConsoleCapture console;
  GLuint name = loadTexture("textures/pad.bmp", 1);
  console.stop();
  EXPECT_EQ(console.err(),
            "Loading texture 'textures/pad.bmp'...\n" + headerLines(2, 2, 24));
  const std::string texels2x2("\x03\x02\x01\x06\x05\x04"
                              "\x09\x08\x07\x0c\x0b\x0a",
                              12);
  EXPECT_EQ(texels(name), texels2x2);
}

// Writes `value` at byte `at` of `file`, little-endian.
void patch32(std::string &file, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    file[at + i] = static_cast<char>(value >> (8 * i));
}

// The decoding alone, pixel by pixel, on files as image tools write them.
TEST(BmpRead, PixelsComeFromTheirOffsetAndPaddedRows) {
  // 3x2, every pixel different: rows of 9 bytes, padded to 12 in the file.
  std::string rows, expected;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      unsigned char b = 10 + 3 * y + x, g = 100 + 3 * y + x,
                    r = 200 + 3 * y + x;
      rows +=
          {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
      expected +=
          {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
    }
    rows.append(3, '\xee');
  }
  std::string plain = bmpFile(3, 2, 24, rows);
  std::string big = bmpFile(3, 2, 24, rows, 124);
  std::string offsetPastEnd = plain, offsetInHeader = plain;
  patch32(offsetPastEnd, 10, static_cast<uint32_t>(plain.size()));
  patch32(offsetInHeader, 10, 20);
  struct {
    const char *what;
    std::string file;
    bmpResult result;
  } cases[] = {
      {"40-byte info header", plain, bmpLoaded},
      {"124-byte info header", big, bmpLoaded},
      {"no padding after the last row", plain.substr(0, plain.size() - 3),
       bmpLoaded},
      {"last row cut short", plain.substr(0, plain.size() - 4), bmpShortRead},
      {"offset at the end of the file", offsetPastEnd, bmpBadSize},
      {"offset inside the headers", offsetInHeader, bmpBadSize},
  };
  TempDir dir;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir.write("t.bmp", c.file);
    std::ostringstream log;
    bmpImage image;
    ASSERT_EQ(readBmp(path.c_str(), &image, log), c.result);
    EXPECT_EQ(log.str(), headerLines(3, 2, 24));
    if (c.result == bmpLoaded) {
      EXPECT_EQ(std::string(reinterpret_cast<char *>(image.pixels), 18),
                expected);
    } else {
      EXPECT_EQ(image.pixels, nullptr);
    }
    std::free(image.pixels);
  }
}

TEST_F(TextureTest, NonPowerOfTwoImagesAreScaled) {
  folder.write("textures/npot.bmp", solidBmp(12, 5, 30, 160, 90));
  ConsoleCapture console;
  GLuint name = loadTexture("textures/npot.bmp", 1);
  console.stop();
  EXPECT_EQ(console.err(), "Loading texture 'textures/npot.bmp'...\n" +
                               headerLines(12, 5, 24));
  std::string got = texels(name);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  EXPECT_TRUE(w > 0 && (w & (w - 1)) == 0) << w;
  EXPECT_TRUE(h > 0 && (h & (h - 1)) == 0) << h;
  // 12 * 3 is a whole number of words, so the scaled image stays one colour.
  ASSERT_FALSE(got.empty());
  for (size_t i = 0; i < got.size(); i += 3)
    ASSERT_EQ(got.substr(i, 3), std::string("\x1e\xa0\x5a", 3)) << i;
}

// The texture GLU's mipmap builder makes of the same pixels: what every
// texture was before images with power-of-two sides got level 0 alone.
GLuint gluTexture(const bmpImage &image) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image.width, image.height, GL_RGB,
                    GL_UNSIGNED_BYTE, image.pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  return name;
}

// The texture drawn on a quad of w x h pixels at the window's corner, read
// back: smaller than the image, so the minification filter decides.
std::string drawn(GLuint name, int w, int h) {
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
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
  glDisable(GL_TEXTURE_2D);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glFinish();
  std::string pixels(static_cast<size_t>(w * h * 3), '\0');
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, &pixels[0]);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glViewport(0, 0, 800, 600);
  return pixels;
}

// Every texture of the game keeps its picture: level 0 holds exactly what
// GLU's mipmap builder uploaded, and drawn smaller than the image (where a
// mipmap filter would reach for the smaller levels) it looks the same as the
// full chain, since minification samples level 0 alone. Images whose sides
// are not powers of two still get GLU's scaling (see above).
TEST_F(TextureTest, GameTexturesLookAsWithTheFullMipmapChain) {
  const std::string data = std::string(ATOLL_DATA_DIR) + "/textures/";
  const char *const files[] = {"crate.bmp",  "images.bmp", "wood3.bmp",
                               "palm.bmp",   "hut.bmp",    "menu_new.bmp",
                               "wood34.bmp", "smite.bmp",  "cmtexture.bmp"};
  int checked = 0;
  for (const char *file : files) {
    const std::string path = data + file;
    bmpImage image;
    std::ostringstream log;
    if (readBmp(path.c_str(), &image, log) != bmpLoaded)
      continue;
    ConsoleCapture console;
    GLuint loaded = loadTexture(path.c_str(), 1);
    console.stop();
    GLuint reference = gluTexture(image);
    EXPECT_EQ(texels(loaded), texels(reference)) << file;
    for (int scale : {1, 3}) {
      const int w = std::max(1, image.width / scale / 2);
      const int h = std::max(1, image.height / scale / 2);
      EXPECT_EQ(drawn(loaded, w, h), drawn(reference, w, h)) << file;
    }
    glDeleteTextures(1, &loaded);
    glDeleteTextures(1, &reference);
    std::free(image.pixels);
    ++checked;
  }
  if (checked == 0)
    GTEST_SKIP() << "no generated data in " << data;
}

TEST_F(TextureTest, EveryCallMakesANewTexture) {
  folder.write("textures/t.bmp", solidBmp(4, 4, 1, 2, 3));
  ConsoleCapture console;
  GLuint a = loadTexture("textures/t.bmp", 1);
  GLuint b = loadTexture("textures/t.bmp", 1);
  GLuint c = loadTexture("textures/none.bmp", 1);
  GLuint d = loadTexture("textures/none.bmp", 1);
  console.stop();
  EXPECT_NE(a, b);
  EXPECT_NE(c, d);
  EXPECT_EQ(texels(c), texels(d));
}

// The fatal cases end the process; they need no GL context, as they all
// happen before the upload.
TEST(TextureDeathTest, FatalErrorsEndTheProcessWithTheirStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct {
    const char *what;
    bool oops;           // write the good safety texture
    std::string texture; // textures/t.bmp, if not empty
    std::string safety;  // textures/oops.bmp instead, if not empty
    int status;          // the value handed to exit
    const char *message;
  } cases[] = {
      {"pixel block cut short", true, bmpFile(2, 2, 24, std::string(11, 'x')),
       "", -5, "ERROR: can not read texture\\.$"},
      {"header cut short", true, std::string(30, 'x'), "", -5,
       "ERROR: can not read texture\\.$"},
      // The largest block 32 bits hold passes the size guard; the file is
      // too short for it.
      {"the largest block in a short file", true,
       bmpFile(715827882, 1, 24, std::string(64, 'x')), "", -5,
       "biWidth: 715827882\nbiHeight: 1\nbiBitCount: 24\n"
       "ERROR: can not read texture\\.$"},
      {"safety texture missing", false, "", "", -2,
       "ERROR: file does not exist\\.\n$"},
      {"safety texture not 24-bit", false, "", bmpFile(2, 2, 32, "12345678"),
       -3, "biBitCount: 32\nERROR: Bpp is not 24\\.\n$"},
      {"safety texture of bad size", false, "", bmpFile(0, 5, 24, "12345678"),
       -5, "ERROR: bad image size\\.\n$"},
      {"safety texture cut short", false, "", bmpFile(2, 2, 24, "1234"), -5,
       "ERROR: can not read texture\\.$"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ChangeDir cd(dir.path());
    if (c.oops)
      dir.write("textures/oops.bmp", bmpFile(2, 2, 24, oopsFilePixels));
    if (!c.safety.empty())
      dir.write("textures/oops.bmp", c.safety);
    if (!c.texture.empty())
      dir.write("textures/t.bmp", c.texture);
    EXPECT_EXIT(loadTexture("textures/t.bmp", 1),
                ::testing::ExitedWithCode(exitStatusSeen(c.status)), c.message);
  }
}

} // namespace
