#include "shell/input.h"
void menuKeyboard(unsigned char, int, int) {}
void specialKeys(int, int, int) {}
void gameKeyboard(unsigned char, int, int) {}
void mouseButton(int, int, int, int) {}
void mouseMove(int, int) {}
void mouseDrag(int, int) {}
float aimFromPointer(int, int, int, int, float current) { return current; }
void quitGame() {}
