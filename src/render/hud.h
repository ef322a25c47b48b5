// Flat pictures: the main menu, the ability-choice screen and the in-game
// overlay (bars, counters, ability icons, "YOU DIED").
#pragma once

// Draws the screen menuScreen selects; for 0 and 1 it then swaps the buffers.
// It asks for no further frame: the menus are drawn again only when a key, a
// reshape or an expose asks for it.
void drawMenuScreen();
// The picture of drawMenuScreen alone, without the swap; false when
// menuScreen selects no screen.
bool drawMenuPicture();
// One square of the ability-choice screen, turned by 90 degrees; y is unused.
// Texture 0 gives an untextured square in the current colour. Leaves 2-D
// texturing enabled.
void drawChoiceIcon(double x, double y, double z, unsigned int texture,
                    double size);
// The game overlay, drawn before the scene; halts the music while the hero is
// dead.
void drawHud();
// Raster position (x, y, 0.1) in overlay pixels, then the characters.
void drawText(float x, float y, void *font, const char *text);
// Pixel coordinates with the origin at the top-left corner, y downwards.
void beginOverlay();
void endOverlay();
// Quads centred on the current origin in the plane z = 0.
void drawAbilityIcon(unsigned int texture);  // 50 x 50
void drawAbilityPanel(unsigned int texture); // 80 x 360
void drawBarPanel(unsigned int texture);     // 100 x 240
void drawClickIcon();                        // 80 x 80, attack 3's icon
void drawBar();                              // 30 x 200, untextured
void drawDisc();                             // radius 70
