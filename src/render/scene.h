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
void updateFrameRate();
// The whole game frame (overlay first, then the scene), without the swap.
void drawGameScene();
