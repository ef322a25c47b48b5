// Text painted with FreeType from a font installed by the system's packages.
#pragma once
#include <string>

#include "image.h"

struct textStyle {
  float height = 32;    // pixel height of the em square
  float widthScale = 1; // glyphs drawn this much wider than tall
  rgb colour{1, 1, 1};
  float outline = 0; // outline thickness in pixels, 0 for none
  rgb outlineColour{0, 0, 0};
  float shadow = 0; // drop shadow offset in pixels, 0 for none
};

// The bold sans font every label uses; throws when it is not installed.
const char *fontPath();
// Width in pixels of `text` in `style` (without outline and shadow).
float textWidth(const std::string &text, const textStyle &style);
// Paints `text` with its baseline starting at (x, baseline).
void drawText(image &img, const std::string &text, float x, float baseline,
              const textStyle &style);
// Paints `text` centred on column cx.
void drawTextCentred(image &img, const std::string &text, float cx,
                     float baseline, const textStyle &style);
