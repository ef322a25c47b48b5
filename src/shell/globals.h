// Game-wide state shared by the GLUT callbacks, under the names the rest of
// the game uses. Everything runs on the one GLUT thread, so nothing is locked.
#pragma once
#include <cstdint>
#include <vector>

#include "assets/objmodel.h"

class world;
class playerstate;
class animModel;

// 13 floats: ambient RGBA, diffuse RGBA, specular RGBA, shininess.
struct surfaceMaterial {
  float ambient[4];
  float diffuse[4];
  float specular[4];
  float shininess;
};

extern world *gWorld;
extern uint32_t gameTime; // ms of game time, +30 per tick
extern std::vector<playerstate *> enemyList;

extern animModel *heroModel;
extern animModel *enemyModel;

extern objMesh *palmTreeMesh;
extern objMesh *hutMesh;
extern objMesh *rockAMesh;
extern objMesh *rockBMesh;
extern objMesh *vegMesh;
extern objMesh waterMesh;
extern mtlLibrary *palmMaterials;
extern mtlLibrary *vegMaterials;

extern unsigned int crateTexture;
extern unsigned int spriteTexture;
extern unsigned int groundTexture;
extern unsigned int waterTexture;
extern unsigned int abilityPanelTexture;
extern unsigned int palmTexture;
extern unsigned int hutTexture;
extern unsigned int rockTexture;
extern unsigned int rock2Texture;
extern unsigned int menuNewTexture;
extern unsigned int menuQuitTexture;
extern unsigned int chooseScreenTexture;

extern int menuScreen;   // 0 main menu, 1 ability choice
extern int menuChoice;   // 0 new game, 1 quit
extern int attackCursor; // 0..4
extern int chosenCount;  // 0..5
extern int chosenAttacks[5];
extern double slotIconX[5];

extern float camEyeOffsetX;
extern float camEyeHeight;
extern float camEyeOffsetZ;
extern float camTargetOffsetX;
extern float camTargetHeight;
extern float camTargetOffsetZ;

extern float aimAngle;
extern bool moveButtonDown;
extern float fps;
extern int fpsFrames;
extern int fpsLastTime;
extern bool shadersAvailable;

extern int palmIdCounter;
extern int crateIdCounter;
extern int hutIdCounter;
extern int rockIdCounter;
extern int vegIdCounter;
extern int enemyIdCounter;

extern const surfaceMaterial whiteMaterial;
extern const surfaceMaterial sceneryMaterial;
extern const float lightPosition[4];
extern const float lightAmbient[4];
extern const float lightDiffuse[4];
extern const float lightSpecular[4];

extern unsigned char *spriteImage; // 256 bytes, made by buildSpriteImage
