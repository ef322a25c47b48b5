// The display callback: the frame-rate counter, then a menu screen or the game
// scene from the camera that follows the hero.
#pragma once
#include "shell/globals.h"
#include "world/vec.h"

// GLUT display callback: updateFrameRate, then the game scene (and a swap) or
// the menu screen (which swaps itself and asks for no further frame).
void display();
void drawEnemies();
// True when p lies outside the drawing window around the hero.
bool isCulled(vec2 p);
void applyMaterial(const surfaceMaterial &m);
void drawGround();

// Start-up: lets the C library keep the memory a heavy frame frees (see
// scene.cpp), instead of returning it to the system after every frame.
void keepFrameMemory();

// The pieces of display, so that a frame can be drawn without a swap and read
// back from the back buffer.
//
// updateFrameRate counts one frame and, once more than a second of GLUT's
// elapsed time has passed since fps was last recomputed, sets fps to the
// frames per second since then. The second form is given that time, in
// milliseconds, by a caller that steps the clock itself.
void updateFrameRate();
void updateFrameRate(int nowMs);
// The whole game frame (overlay first, then the scene), without the swap.
void drawGameScene();
