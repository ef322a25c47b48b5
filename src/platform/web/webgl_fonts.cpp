// GLUT's bitmap fonts for the browser: Emscripten's GLUT declares the font
// objects (GLUT_BITMAP_HELVETICA_12 is the address of glutBitmapHelvetica12)
// but defines neither them nor glutBitmapCharacter. The fonts defined here
// are the ones the game draws with, generated from the Linux library.
#include <GL/glut.h>

#include "platform/web/bitmap_font.h"

#include "bitmap_fonts.inc"

// Only a font object's address matters: it is what the game passes back.
#define ATOLL_DEFINE_FONT_OBJECT(name) void *glutBitmap##name = nullptr;
ATOLL_BITMAP_FONTS(ATOLL_DEFINE_FONT_OBJECT)

namespace {

struct FontObject {
  void *object;
  const BitmapFont *font;
};

#define ATOLL_FONT_OBJECT(name) {&glutBitmap##name, &kFont##name},
const FontObject kFontObjects[] = {ATOLL_BITMAP_FONTS(ATOLL_FONT_OBJECT)};

const BitmapFont *fontOf(void *object) {
  for (const FontObject &f : kFontObjects)
    if (f.object == object)
      return f.font;
  return nullptr;
}

} // namespace

extern "C" void glutBitmapCharacter(void *font, int character) {
  drawBitmapGlyph(fontOf(font), character);
}
