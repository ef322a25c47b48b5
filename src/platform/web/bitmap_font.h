// GLUT's bitmap fonts as plain tables, for the browser build, whose GLUT has
// none. The tables are written at build time from the freeglut library the
// Linux game links (tools/webfonts), so both draw the same pixels.
#pragma once
#include <GL/gl.h>

// One glyph as glBitmap takes it: `height` rows of (width + 7) / 8 bytes,
// bottom row first, leftmost pixel in the high bit, starting at `offset` in
// the font's bits.
struct BitmapGlyph {
  unsigned char width, height;
  float xorig, yorig;
  float xmove;
  unsigned offset;
};

struct BitmapFont {
  const char *name;
  int height;
  int first, count; // characters first .. first+count-1
  const BitmapGlyph *glyphs;
  const unsigned char *bits;
};

// The glyph of character c, or null when the font has none (freeglut draws
// nothing then, character 0 included).
inline const BitmapGlyph *bitmapGlyph(const BitmapFont *font, int c) {
  if (font == nullptr || c < font->first || c - font->first >= font->count)
    return nullptr;
  return &font->glyphs[c - font->first];
}

// Draws character c at the current raster position in the raster colour and
// moves the position on, as glutBitmapCharacter does; nothing for a missing
// font or character. The rows are packed, so the unpack alignment is set to
// 1; it is left there rather than read back first, since every GL query
// stalls a browser's page (the game sets its own before each upload).
inline void drawBitmapGlyph(const BitmapFont *font, int c) {
  const BitmapGlyph *g = bitmapGlyph(font, c);
  if (g == nullptr)
    return;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBitmap(g->width, g->height, g->xorig, g->yorig, g->xmove, 0.0f,
           font->bits + g->offset);
}
