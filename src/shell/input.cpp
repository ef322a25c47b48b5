#include "shell/input.h"

#include <GL/freeglut.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "assets/animmodel.h"
#include "combat/playerstate.h"
#include "effects/particle.h"
#include "effects/projectiles.h"
#include "shell/globals.h"
#include "shell/newgame.h"
#include "world/world.h"

namespace {

const double kWalkSpeed = 0.005;

// Fires the attack in the hero's ability slot at the key event's position.
void useSlot(int slot, int x, int y) {
  playerstate *hero = gWorld->hero;
  unsigned index = hero->abilities[slot];
  // The slots only ever hold indexes chosen from the list, but a stray byte
  // must not reach past it.
  if (index < gWorld->attacks.size())
    gWorld->attacks[index].use(x, y);
}

} // namespace

void menuKeyboard(unsigned char key, int, int) {
  if (key != 13)
    return;
  // The menus draw only when asked; whatever Enter changed is shown next.
  glutPostRedisplay();
  if (menuChoice == 0 && menuScreen == 0) {
    menuScreen = 1;
  } else if (menuChoice == 1) {
    exit(0);
  } else if (menuScreen == 1) {
    // Left can take a choice back but nothing moves the count past 5 once
    // the game has started, since this callback is then replaced.
    if (chosenCount < 0 || chosenCount > 4)
      return;
    chosenAttacks[chosenCount] = attackCursor;
    std::cerr << "choose attack " << attackCursor << std::endl;
    chosenCount += 1;
    if (chosenCount == 5)
      newGame();
  }
}

void specialKeys(int key, int, int) {
  // The menus draw only when asked; whatever the key changed is shown next.
  glutPostRedisplay();
  switch (key) {
  case 103: // down
    if (menuScreen == 0) {
      menuChoice = 1;
    } else if (menuScreen == 1) {
      attackCursor -= 1;
      if (attackCursor == -1)
        attackCursor = 4;
      std::cerr << "indexa = " << attackCursor << std::endl;
    }
    break;
  case 101: // up
    if (menuScreen == 0) {
      menuChoice = 0;
    } else if (menuScreen == 1) {
      attackCursor += 1;
      if (attackCursor == 5)
        attackCursor = 0;
      std::cerr << "indexa = " << attackCursor << std::endl;
    }
    break;
  case 100: // left
    if (chosenCount != 0)
      chosenCount -= 1;
    break;
  default:
    break;
  }
}

void quitGame() {
  for (rapidfire *shot : gWorld->shots)
    delete shot;
  for (particle *p : gWorld->particles)
    delete p;
  // The enemy objects are not deleted: the process ends right after.
  enemyList.clear();
  delete heroModel;
  heroModel = nullptr;
  delete enemyModel;
  enemyModel = nullptr;
  gWorld->particles.clear();
  gWorld->shots.clear();
  exit(0);
}

void gameKeyboard(unsigned char key, int x, int y) {
  switch (key) {
  case 'a':
  case 'A':
    useSlot(0, x, y);
    break;
  case 's':
  case 'S':
    useSlot(1, x, y);
    break;
  case 'd':
  case 'D':
    useSlot(2, x, y);
    break;
  case 'f':
  case 'F':
  case 'w':
  case 'W':
    useSlot(3, x, y);
    break;
  case 'g':
  case 'G':
    useSlot(4, x, y);
    break;
  case 'c':
    gWorld->hero->energy = 200;
    break;
  case 'r':
    printf("coordinates: %d, %d\n", x, y);
    break;
  case 't':
    printf("showing hps\n");
    for (playerstate *enemy : enemyList)
      printf("hp: %d\n", enemy->health);
    break;
  case 'q':
  case 'Q':
    quitGame();
    break;
  default:
    break;
  }
}

void mouseButton(int button, int state, int, int) {
  gWorld->beamHeld = false;
  if (button == 2) {
    moveButtonDown = (state == 0);
    gWorld->hero->motion.y = moveButtonDown ? kWalkSpeed : 0.0;
  } else if (button == 0) {
    if (state == 0) {
      gWorld->beamHeld = true;
      gWorld->beamFrames = 5;
    } else {
      gWorld->beamHeld = false;
    }
  }
}

float aimFromPointer(int x, int y, int width, int height, float current) {
  // The horizontal offset counts half, truncated toward zero.
  int dx = static_cast<int>((x - width / 2) * 0.5);
  int dy = y - height / 2;
  if (dx == 0 && dy == 0)
    return current;
  const double pi = 3.14159265358979323846;
  if (dy == 0)
    return dx < 0 ? 1.5707964f : 4.712389f;
  // Single precision, as the aim has always been computed.
  float a = std::atan(static_cast<float>(dx) / static_cast<float>(dy));
  if (dy < 0 && dx < 0)
    return a;
  if (dy > 0)
    return static_cast<float>(a + pi);
  return static_cast<float>(a + 2 * pi); // dy < 0, dx >= 0
}

static void aimHero(int x, int y) {
  aimAngle = aimFromPointer(x, y, gWorld->width, gWorld->height, aimAngle);
  gWorld->hero->motion.x = aimAngle;
}

void mouseMove(int x, int y) {
  aimHero(x, y);
  glutPostRedisplay();
}

void mouseDrag(int x, int y) {
  aimHero(x, y);
  gWorld->hero->motion.y = moveButtonDown ? kWalkSpeed : 0.0;
  if (gWorld->beamHeld)
    gWorld->beamFrames = 5;
  glutPostRedisplay();
}
