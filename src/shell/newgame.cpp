#include "shell/newgame.h"
void newGame() {}
void spawnEnemies() {}
void loadCharacterModels() {}
void initLighting() {}
void placeLight() {}
void scatterScenery() {}
