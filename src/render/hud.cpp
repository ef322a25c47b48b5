#include "render/hud.h"
void drawMenuScreen() {}
void drawChoiceIcon(double, double, double, unsigned int, double) {}
void drawHud() {}
void drawText(float, float, void *, const char *) {}
void beginOverlay() {}
void endOverlay() {}
void drawAbilityIcon(unsigned int) {}
void drawAbilityPanel(unsigned int) {}
void drawBarPanel(unsigned int) {}
void drawClickIcon() {}
void drawBar() {}
void drawDisc() {}
