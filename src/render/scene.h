// The display callback: the frame-rate counter, then a menu screen or the game
// scene from the camera that follows the hero.
#pragma once
#include "shell/globals.h"
#include "world/vec.h"

void display();
void drawEnemies();
bool isCulled(vec2 p);
void applyMaterial(const surfaceMaterial &m);
void drawGround();
