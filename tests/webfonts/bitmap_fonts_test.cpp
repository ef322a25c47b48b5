// The browser build's bitmap fonts (written by tools/webfonts into
// <build>/web-fonts) against the freeglut library they were read from: the
// tables hold every glyph of the library's fonts, and glBitmap fed from them
// draws the pixels freeglut's own glutBitmapCharacter draws.
#include "gl_context.h"
#include "glut_font_record.h"

#include <GL/freeglut.h>

#include "platform/web/bitmap_font.h"

#include "bitmap_fonts.inc"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Generated {
  std::string name;
  const BitmapFont *font;
  size_t bitsSize;
};
#define ATOLL_GENERATED(name) {#name, &kFont##name, sizeof kFont##name##Bits},
const Generated kGenerated[] = {ATOLL_BITMAP_FONTS(ATOLL_GENERATED)};

void *glutFont(const std::string &name) {
  for (const GlutFontName &f : kGlutBitmapFonts)
    if (name == f.name)
      return f.font;
  ADD_FAILURE() << "no GLUT font " << name;
  return nullptr;
}

constexpr int kWidth = 800, kHeight = 600;

// A window-sized 2D view drawing opaque white on black, nothing else on.
class BitmapFonts : public GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glClearColor(0, 0, 0, 1);
    glColor3f(1, 1, 1);
  }
  void TearDown() override {
    glPopClientAttrib();
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }

  static std::vector<unsigned char> frame() {
    std::vector<unsigned char> pixels(size_t{kWidth} * kHeight * 3);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE,
                 pixels.data());
    return pixels;
  }
  // Where the next glyph goes, in window coordinates.
  static std::vector<float> rasterXY() {
    GLfloat p[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, p);
    return {p[0], p[1]};
  }
};

TEST_F(BitmapFonts, TablesHoldTheLibrarysGlyphs) {
  for (const Generated &g : kGenerated) {
    SCOPED_TRACE(g.name);
    void *id = glutFont(g.name);
    const GlutFontRecord *lib = fghFontByID(id);
    ASSERT_NE(lib, nullptr);
    const BitmapFont &font = *g.font;
    // Through the public calls too, which do not depend on the record's
    // layout being read right.
    EXPECT_EQ(font.height, glutBitmapHeight(id));
    EXPECT_EQ(font.height, lib->height);
    EXPECT_EQ(font.first, 1);
    EXPECT_EQ(font.first + font.count, lib->quantity);
    EXPECT_EQ(lib->quantity, 256);
    for (int c = 1; c < lib->quantity; ++c) {
      SCOPED_TRACE("character " + std::to_string(c));
      const BitmapGlyph *glyph = bitmapGlyph(&font, c);
      ASSERT_NE(glyph, nullptr);
      const GLubyte *face = lib->characters[c];
      EXPECT_EQ(glyph->width, glutBitmapWidth(id, c));
      EXPECT_EQ(glyph->width, face[0]);
      EXPECT_EQ(glyph->height, lib->height);
      EXPECT_EQ(glyph->xorig, lib->xorig);
      EXPECT_EQ(glyph->yorig, lib->yorig);
      EXPECT_EQ(glyph->xmove, static_cast<float>(face[0]));
      const size_t bytes = size_t(glutGlyphRowBytes(face[0])) * lib->height;
      ASSERT_LE(glyph->offset + bytes, g.bitsSize);
      EXPECT_EQ(0, std::memcmp(font.bits + glyph->offset, face + 1, bytes));
    }
  }
}

// Every character of a font, line after line, drawn as the HUD draws text:
// one raster position per line, each glyph moving it on.
template <typename Draw>
std::vector<float> drawAllCharacters(const BitmapFont &font, Draw draw) {
  const int margin = 4;
  int x = margin;
  const int yorig = static_cast<int>(bitmapGlyph(&font, 'A')->yorig);
  int y = kHeight - margin - font.height + yorig;
  glClear(GL_COLOR_BUFFER_BIT);
  glRasterPos2i(x, y);
  for (int c = font.first; c < font.first + font.count; ++c) {
    const int advance = static_cast<int>(bitmapGlyph(&font, c)->xmove);
    if (x + advance > kWidth - margin) {
      x = margin;
      y -= font.height + 2;
      glRasterPos2i(x, y);
    }
    draw(c);
    x += advance;
  }
  std::vector<float> end(4);
  glGetFloatv(GL_CURRENT_RASTER_POSITION, end.data());
  return end;
}

TEST_F(BitmapFonts, DrawTheLibrarysPixels) {
  for (const Generated &g : kGenerated) {
    SCOPED_TRACE(g.name);
    void *id = glutFont(g.name);
    const std::vector<float> libraryEnd =
        drawAllCharacters(*g.font, [id](int c) { glutBitmapCharacter(id, c); });
    const std::vector<unsigned char> library = frame();
    const std::vector<float> tableEnd =
        drawAllCharacters(*g.font, [&g](int c) { drawBitmapGlyph(g.font, c); });
    const std::vector<unsigned char> table = frame();

    size_t lit = 0, differing = 0;
    for (size_t i = 0; i < library.size(); ++i) {
      lit += library[i] != 0;
      differing += library[i] != table[i];
    }
    EXPECT_GT(lit, 3000u) << "the library drew (almost) nothing";
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(tableEnd, libraryEnd);
  }
}

TEST_F(BitmapFonts, MissingFontOrCharacterDrawsNothing) {
  const BitmapFont *font = kGenerated[0].font;
  const struct {
    const BitmapFont *font;
    int c;
  } cases[] = {{nullptr, 'A'}, {font, 0},       {font, -1},     {font, 256},
               {font, 1000},   {font, INT_MIN}, {font, INT_MAX}};
  for (const auto &k : cases) {
    SCOPED_TRACE("character " + std::to_string(k.c));
    glClear(GL_COLOR_BUFFER_BIT);
    glRasterPos2i(100, 100);
    const std::vector<float> start = rasterXY();
    drawBitmapGlyph(k.font, k.c);
    EXPECT_EQ(rasterXY(), start);
    const std::vector<unsigned char> pixels = frame();
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(),
                            [](unsigned char v) { return v == 0; }));
  }
  // The same characters draw nothing in freeglut either.
  void *id = glutFont(kGenerated[0].name);
  for (int c : {0, -1, 256}) {
    glRasterPos2i(100, 100);
    const std::vector<float> start = rasterXY();
    glutBitmapCharacter(id, c);
    EXPECT_EQ(rasterXY(), start) << "freeglut, character " << c;
  }
}

// The browser game links only the fonts generated here: one the game's
// sources name but the tables lack would fail only that build.
TEST(BitmapFontList, CoversEveryFontTheGameUses) {
  std::set<std::string> generated;
  for (const Generated &g : kGenerated)
    generated.insert(g.name);
  const std::regex use("GLUT_BITMAP_[A-Z0-9_]+");
  int uses = 0;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(ATOLL_SOURCE_DIR) / "src")) {
    if (!entry.is_regular_file())
      continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (std::sregex_iterator m(s.begin(), s.end(), use), end; m != end; ++m) {
      ++uses;
      const GlutFontName *font = nullptr;
      for (const GlutFontName &f : kGlutBitmapFonts)
        if (m->str() == f.macro)
          font = &f;
      ASSERT_NE(font, nullptr) << m->str() << " in " << entry.path();
      EXPECT_EQ(generated.count(font->name), 1u)
          << entry.path() << " draws with " << m->str() << ": add "
          << font->name << " to ATOLL_WEB_FONTS (cmake/webfonts.cmake)";
    }
  }
  EXPECT_GT(uses, 0) << "no GLUT_BITMAP_ font found in " << ATOLL_SOURCE_DIR;
}

} // namespace
