// How freeglut 3 (Debian's libglut.so.3.12) keeps a bitmap font in memory,
// for the programs that read the glyphs out of the installed library.
//
// The public font objects (glutBitmapHelvetica12 and the rest) only give
// each font an address: the variables point at empty placeholder records.
// The glyphs live in a record of freeglut's own, which the library finds
// with fghFontByID(font) every time glutBitmapCharacter draws. Both the
// function and the records are exported by the shared library, though no
// header declares them; the record is laid out as below (fg_internal.h,
// SFG_Font).
#pragma once
#include <GL/freeglut_std.h>

struct GlutFontRecord {
  char *name;                 // the X font it was taken from (XLFD)
  int quantity;               // characters 0 .. quantity-1
  int height;                 // rows of every glyph
  const GLubyte **characters; // per character: width, then the rows
  float xorig, yorig;         // glBitmap's origin, the same for all glyphs
};

// The record behind a GLUT_BITMAP_* font, or null for any other pointer.
extern "C" GlutFontRecord *fghFontByID(void *font);

// freeglut draws character c (1 <= c < quantity, and never 0) as
//   glBitmap(w, height, xorig, yorig, w, 0, characters[c] + 1)
// with w = characters[c][0] and the unpack alignment set to 1: `height` rows
// of (w + 7) / 8 bytes each, bottom row first, leftmost pixel in the high bit.
inline int glutGlyphRowBytes(int width) { return (width + 7) / 8; }

// The fonts a program can ask for: the name their GLUT object carries after
// "glutBitmap", and the macro a program names them by.
struct GlutFontName {
  const char *name;
  const char *macro;
  void *font;
};
#define ATOLL_GLUT_FONT(name, macro)                                           \
  { #name, #macro, macro }
inline const GlutFontName kGlutBitmapFonts[] = {
    ATOLL_GLUT_FONT(8By13, GLUT_BITMAP_8_BY_13),
    ATOLL_GLUT_FONT(9By15, GLUT_BITMAP_9_BY_15),
    ATOLL_GLUT_FONT(Helvetica10, GLUT_BITMAP_HELVETICA_10),
    ATOLL_GLUT_FONT(Helvetica12, GLUT_BITMAP_HELVETICA_12),
    ATOLL_GLUT_FONT(Helvetica18, GLUT_BITMAP_HELVETICA_18),
    ATOLL_GLUT_FONT(TimesRoman10, GLUT_BITMAP_TIMES_ROMAN_10),
    ATOLL_GLUT_FONT(TimesRoman24, GLUT_BITMAP_TIMES_ROMAN_24),
};
#undef ATOLL_GLUT_FONT
