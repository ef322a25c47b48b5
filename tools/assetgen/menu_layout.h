// Where the main-menu picture puts its choices (pixels of the 1024x512
// picture, rows counted from the top). Kept apart so the checks that look at
// the drawn menu agree with the painter.
#pragma once
#include "image.h"

constexpr float kMenuGlyphWidth = 1.13f; // the menu quad squeezes x a little
constexpr float kMenuTitleBaseline = 180;
constexpr float kMenuChoiceCentreY[2] = {300, 400};
constexpr float kMenuBoxHalfWidth = 270;
constexpr float kMenuBoxHalfHeight = 38;
// A point inside the highlight box, above the lettering.
constexpr float kMenuSampleOffsetY = -34;
const rgb kMenuHighlight{1.0f, 0.72f, 0.12f};
