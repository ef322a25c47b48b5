#include "render/scene.h"
void display() {}
void drawEnemies() {}
bool isCulled(vec2) { return false; }
void applyMaterial(const surfaceMaterial &) {}
void drawGround() {}
