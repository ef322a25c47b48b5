// Turning the menu's world into a running game.
#pragma once

void newGame();
void spawnEnemies();
void loadCharacterModels();
void initLighting();
void placeLight();
// newGame's scenery scatter (palms, then crates, huts, rocks, vegetation).
void scatterScenery();
