// Keyboard and mouse callbacks: menu navigation, ability keys, debug keys,
// aiming, walking and the beam.
#pragma once

void menuKeyboard(unsigned char key, int x, int y);
void specialKeys(int key, int x, int y);
void gameKeyboard(unsigned char key, int x, int y);
void mouseButton(int button, int state, int x, int y);
void mouseMove(int x, int y);
void mouseDrag(int x, int y);
// The aim table: the new aim for the pointer at (x, y) in a window of the
// world's size, or `current` when the pointer is at the centre.
float aimFromPointer(int x, int y, int width, int height, float current);
// Ends the game: frees effects, models and the enemy list, exits with 0.
void quitGame();
