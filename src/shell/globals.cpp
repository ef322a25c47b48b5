#include "shell/globals.h"

world *gWorld = nullptr;
uint32_t gameTime = 0;
std::vector<playerstate *> enemyList;

animModel *heroModel = nullptr;
animModel *enemyModel = nullptr;

// The scenery meshes live in storage that exists before main runs; main fills
// them. The water plane is held by value.
static objMesh palmTreeStore, hutStore, rockAStore, rockBStore, vegStore;
static mtlLibrary palmMaterialStore, vegMaterialStore;
objMesh *palmTreeMesh = &palmTreeStore;
objMesh *hutMesh = &hutStore;
objMesh *rockAMesh = &rockAStore;
objMesh *rockBMesh = &rockBStore;
objMesh *vegMesh = &vegStore;
objMesh waterMesh;
mtlLibrary *palmMaterials = &palmMaterialStore;
mtlLibrary *vegMaterials = &vegMaterialStore;

unsigned int crateTexture = 0;
unsigned int spriteTexture = 0;
unsigned int groundTexture = 0;
unsigned int waterTexture = 0;
unsigned int abilityPanelTexture = 0;
unsigned int palmTexture = 0;
unsigned int hutTexture = 0;
unsigned int rockTexture = 0;
unsigned int rock2Texture = 0;
unsigned int menuNewTexture = 0;
unsigned int menuQuitTexture = 0;
unsigned int chooseScreenTexture = 0;

int menuScreen = 0;
int menuChoice = 0;
int attackCursor = 0;
int chosenCount = 0;
int chosenAttacks[5] = {0, 0, 0, 0, 0};
double slotIconX[5] = {-1.4, -0.7, 0.0, 0.7, 1.4};

float camEyeOffsetX = 0.0f;
float camEyeHeight = 0.0f;
float camEyeOffsetZ = 0.0f;
float camTargetOffsetX = 0.0f;
float camTargetHeight = 0.0f;
float camTargetOffsetZ = 0.0f;

float aimAngle = 0.0f;
bool moveButtonDown = false;
float fps = 0.0f;
int fpsFrames = 0;
int fpsLastTime = 0;
bool shadersAvailable = false;

int palmIdCounter = 0;
int crateIdCounter = 0;
int hutIdCounter = 0;
int rockIdCounter = 0;
int vegIdCounter = 0;
int enemyIdCounter = 0;

const surfaceMaterial whiteMaterial = {
    {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, 1};
const surfaceMaterial sceneryMaterial = {
    {0.6f, 0.6f, 0.6f, 1}, {0.3f, 0.3f, 0.3f, 1}, {0, 0, 0, 0}, 0};
const float lightPosition[4] = {1, 20, 1.5f, 1};
const float lightAmbient[4] = {0.6f, 0.6f, 0.6f, 1};
const float lightDiffuse[4] = {0.6f, 0.6f, 0.6f, 1};
const float lightSpecular[4] = {0.8f, 0.8f, 0.8f, 1};

unsigned char *spriteImage = nullptr;
