// Writers of every texture under <root>/textures.
#pragma once
#include <string>

#include "image.h"

// Scenery, HUD panels, the choice-screen background and the placeholder.
void writeSceneryTextures(const std::string &dir);
// The main menu with either choice highlighted.
void writeMenuTextures(const std::string &dir);
// The six ability icons.
void writeIconTextures(const std::string &dir);
// The desktop icon, as <dir>/hicolor/<size>x<size>/apps/atoll.png.
void writeAppIcon(const std::string &dir);
// The program's own icon, built into the executables rather than installed:
// <dir>/atoll-<size>.png (16 to 256 pixels) for Windows' icon resource, and
// <dir>/window_icon.inc, the pixels X11 windows carry as _NET_WM_ICON.
void writeProgramIcons(const std::string &dir);

// Painting helpers shared by the painters.
// Straight line of width `width` from (ax, ay) to (bx, by); when `wrapX` is
// set it also paints the copies one image width to each side, so strokes
// crossing the left or right edge keep a horizontally tiling texture seamless.
void strokeLine(image &img, float ax, float ay, float bx, float by, float width,
                rgb c, float alpha = 1, bool wrapX = false);
// Wooden planks across the whole image, seams horizontal, grain along x.
void paintPlanks(image &img, int plankHeight, rgb base, uint32_t seed);
