// Start-up GL resources reused every frame: the particle sprite texture and
// display lists 1 (sprite) to 6 (scenery models).
#pragma once

const unsigned int spriteList = 1;
const unsigned int palmTreeList = 2;
const unsigned int hutList = 3;
const unsigned int rockAList = 4;
const unsigned int rockBList = 5;
const unsigned int vegList = 6;

// The sprite's three 0.2 by 0.2 squares crossing at the origin, each as the
// four corners of a strip, and the texture coordinates of the four corners.
extern const float spriteSquares[3][4][3];
extern const float spriteTexCoords[4][2];

void buildSpriteImage();
// Also switches blending on for the whole run.
unsigned int makeSpriteTexture();
void buildSpriteList();
void buildSceneryLists();
