#include "render/environment.h"
void buildSpriteImage() {}
unsigned int makeSpriteTexture() { return 0; }
void buildSpriteList() {}
void buildSceneryLists() {}
