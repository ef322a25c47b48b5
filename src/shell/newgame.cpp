#include "shell/newgame.h"

// GLEW must come before any other GL header.
#include <GL/glew.h>

#include <GL/freeglut.h>
#include <cstdlib>
#include <iostream>

#include "assets/animmodel.h"
#include "assets/texture.h"
#include "audio/audio.h"
#include "combat/enemyai.h"
#include "combat/playerstate.h"
#include "effects/beam.h"
#include "shell/gametick.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "world/scenery.h"
#include "world/world.h"

namespace {

// A random ground position: integers in -50..49, x drawn first.
vec2 randomPosition() {
  double x = rand() % 100 - 50;
  double y = rand() % 100 - 50;
  return vec2(x, y);
}

// Places a new scenery object at a random position with a square footprint
// of half-size s around (x, -y), and hands it to the world.
void placeScenery(objectstate *obj, double s, int health, int id) {
  obj->position = randomPosition();
  const vec2 &p = obj->position;
  obj->bounds = shape(p.x - s, -p.y - s, p.x + s, -p.y + s, 0);
  obj->health = static_cast<uint8_t>(health);
  obj->id = static_cast<uint16_t>(id);
  gWorld->addScenery(obj);
}

} // namespace

void scatterScenery() {
  for (int i = 0; i < 100; ++i) {
    palmTree *palm = new palmTree(0, palmTreeMesh);
    placeScenery(palm, 0.2, 10, 400 + palmIdCounter++);
  }
  for (int i = 0; i < 100; ++i) {
    if (i <= 70)
      continue;
    placeScenery(new goCrate(crateTexture), 0.5, 10, 200 + crateIdCounter++);
    placeScenery(new Hut(hutTexture, hutMesh), 1.0, 100, 300 + hutIdCounter++);
    // The rock's and the bush's angle are drawn before their position.
    int rockAngle = rand() % 90;
    placeScenery(new rock2(rock2Texture, rockAngle, rockBMesh), 0.2, 10,
                 500 + rockIdCounter++);
    int vegAngle = rand() % 90;
    placeScenery(new veg(0, vegAngle, vegMesh), 0.2, 10, 600 + vegIdCounter++);
  }
}

void spawnEnemies() {
  for (int i = 0; i < 50; ++i) {
    playerstate *enemy;
    if (i % 2 == 0)
      enemy = new rangedAI();
    else
      enemy = new meleeAI();
    spawnAtRandom(enemy, 10, 200, gameTime);
    enemyList.push_back(enemy);
  }
}

void loadCharacterModels() {
  unsigned int heroTexture = loadTexture("textures/herotext.bmp", 0);
  unsigned int enemyTexture = loadTexture("textures/cmtexture.bmp", 0);
  heroModel = new animModel("model/hero.md5mesh", "model/hero_idle.md5anim",
                            heroTexture);
  enemyModel = new animModel("model/characterModel.md5mesh",
                             "model/characterModelIdle.md5anim", enemyTexture);

  // A model whose idle animation failed to load has no slot 0; its states
  // then keep frameTime 0 and stay in the bind pose instead of dividing by a
  // frame rate that was never read.
  playerstate *hero = gWorld->hero;
  resetAnimState(hero->idleAnim, 0);
  if (heroModel->numAnims > 0 && heroModel->anims[0].frameRate > 0)
    hero->idleAnim.frameTime = 1.0 / heroModel->anims[0].frameRate;
  if (heroModel->addAnim("model/hero_walk.md5anim") != -1) {
    resetAnimState(hero->walkAnim, 1);
    if (heroModel->anims[1].frameRate > 0)
      hero->walkAnim.frameTime = 1.0 / heroModel->anims[1].frameRate;
  }
  // The attack animation finds both slots full and is refused.
  heroModel->addAnim("model/hero_attack_sword.md5anim");

  double idleFrameTime = 0.0;
  if (enemyModel->numAnims > 0 && enemyModel->anims[0].frameRate > 0)
    idleFrameTime = 1.0 / enemyModel->anims[0].frameRate;
  double runFrameTime = 0.0;
  if (enemyModel->addAnim("model/characterModelRunning2.md5anim") != -1 &&
      enemyModel->anims[1].frameRate > 0)
    runFrameTime = 1.0 / enemyModel->anims[1].frameRate;

  for (playerstate *enemy : enemyList) {
    resetAnimState(enemy->idleAnim, 0);
    enemy->idleAnim.frameTime = idleFrameTime;
    if (runFrameTime != 0.0) {
      resetAnimState(enemy->walkAnim, 1);
      enemy->walkAnim.frameTime = runFrameTime;
    }
  }
}

void initLighting() {
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);
  glShadeModel(GL_FLAT);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
  glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
  glLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
}

void placeLight() {
  // Called while the modelview matrix is the identity, so the light stays
  // fixed in eye space and moves with the camera.
  glMatrixMode(GL_MODELVIEW);
  glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
}

void newGame() {
  gWorld->start(0);
  startBeachMusic();

  playerstate *hero =
      new playerstate(static_cast<int>(gameTime), chosenAttacks);
  gWorld->hero = hero;
  hero->health = 100;
  hero->energy = 200;
  hero->position = vec2(0, 0);
  gWorld->smiteActive = false;
  gWorld->gridUpdate(hero, 1);

  scatterScenery();

  std::cerr << "INFO: init lighting.. " << std::endl;
  initLighting();
  placeLight();
  std::cerr << "INFO: init ai.. " << std::endl;
  spawnEnemies();
  std::cerr << "INFO: init model.. " << std::endl;
  loadCharacterModels();

  gWorld->beam = new beam(hero);

  glutMouseFunc(mouseButton);
  glutKeyboardFunc(gameKeyboard);
  glutPassiveMotionFunc(mouseMove);
  glutMotionFunc(mouseDrag);
  glutTimerFunc(30, gameTick, 0);
  glutTimerFunc(1000, energyTick, 0);

  glEnable(GL_DEPTH_TEST);
}
