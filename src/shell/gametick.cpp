#include "shell/gametick.h"

#include <GL/freeglut.h>

#include "combat/playerstate.h"
#include "effects/beam.h"
#include "effects/impacts.h"
#include "effects/projectiles.h"
#include "shell/globals.h"
#include "world/world.h"

namespace {

void stepEnemies() {
  // Walk by index: a dead enemy is erased in place and the index steps back
  // so that the one that moved into its slot is not skipped.
  for (int i = 0; i < static_cast<int>(enemyList.size()); ++i) {
    playerstate *enemy = enemyList[i];
    if (enemy->health != 0) {
      enemy->update(gameTime);
      continue;
    }
    gWorld->gridUpdate(enemy, 2);
    delete enemy;
    enemyList.erase(enemyList.begin() + i);
    --i;
    gWorld->hero->kills += 1;
  }
}

void stepSmite() {
  if (!gWorld->smiteActive)
    return;
  gWorld->smite->update();
  gWorld->hitArea(gWorld->smite, 0, 100, 0, 100);
  if (!gWorld->smite->active) {
    gWorld->smiteActive = false;
    delete gWorld->smite;
    gWorld->smite = nullptr;
  }
}

// Hit codes: 1 crate, 3 hut, 4 palm tree splinter; 2 (a character) bleeds;
// 5 and 6 (rock, bush) only stop the shot.
void burstAt(int kind, const vec3 &point) {
  for (int n = 0; n < 10; ++n) {
    if (kind == 1 || kind == 3 || kind == 4)
      gWorld->particles.push_back(new splinter(point));
    else if (kind == 2)
      gWorld->particles.push_back(new blood(point));
  }
}

void stepShots() {
  // Backwards, so erasing the current shot leaves the indexes still to be
  // visited valid.
  std::vector<rapidfire *> &shots = gWorld->shots;
  for (int i = static_cast<int>(shots.size()) - 1; i >= 0; --i) {
    rapidfire *shot = shots[i];
    shot->update();
    if (!shot->spent) {
      int kind = gWorld->hitTest(shot);
      if (kind != 0) {
        shot->spent = true;
        shot->life = 0.0f;
        burstAt(kind, shot->position);
      }
    }
    if (!shot->active) {
      delete shot;
      shots.erase(shots.begin() + i);
    }
  }
}

void stepBeam() {
  if (gWorld->beamFrames <= -1)
    return;
  gWorld->beamFrames -= 1;
  if (gWorld->beam == nullptr) // only before a game exists
    return;
  gWorld->beam->update();
  gWorld->hitArea(gWorld->beam, 0, 100, 0, 100);
}

} // namespace

void gameStep() {
  gWorld->update(static_cast<int>(gameTime));
  stepEnemies();
  stepSmite();
  stepShots();
  stepBeam();
  gameTime += 30;
  int column = static_cast<int>((gameTime / 30) % 100);
  for (int row = 0; row < 100; ++row)
    gWorld->tidyCell(column, row);
}

void gameTick(int) {
  gameStep();
  glutPostRedisplay();
  glutTimerFunc(30, gameTick, 0);
}

void energyStep() {
  playerstate *hero = gWorld->hero;
  if (hero->energy > 195)
    hero->energy = 200;
  else
    hero->energy += 5;
}

void energyTick(int) {
  energyStep();
  glutTimerFunc(1000, energyTick, 0);
}
