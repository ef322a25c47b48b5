// Flat pictures: the main menu, the ability-choice screen and the in-game
// overlay (bars, counters, ability icons, "YOU DIED").
#pragma once

void drawMenuScreen();
void drawChoiceIcon(double x, double y, double z, unsigned int texture,
                    double size);
void drawHud();
void drawText(float x, float y, void *font, const char *text);
void beginOverlay();
void endOverlay();
void drawAbilityIcon(unsigned int texture);
void drawAbilityPanel(unsigned int texture);
void drawBarPanel(unsigned int texture);
void drawClickIcon();
void drawBar();
void drawDisc();
