// heavy_play's script: what the player does at step t of heavy play (30 ms
// of game time a step), through the game's own input callbacks. Shared by
// the native probe and its browser twin, so both play the same game.
#pragma once
#include <GL/freeglut.h>
#include <cmath>

#include "combat/playerstate.h"
#include "shell/gametick.h"
#include "shell/input.h"
#include "world/world.h"

inline void heavyScript(int t) {
  playerstate *hero = gWorld->hero;
  hero->health = 100; // the play stays heavy: nobody gets to die
  double a = t / 40.0;
  int x = static_cast<int>(400 + 250 * std::cos(a));
  int y = static_cast<int>(300 + 200 * std::sin(a));
  mouseMove(x, y);
  if (t % 200 == 0)
    mouseButton(GLUT_RIGHT_BUTTON, GLUT_DOWN, x, y);
  if (t % 200 == 120)
    mouseButton(GLUT_RIGHT_BUTTON, GLUT_UP, x, y);
  if (t % 60 == 30)
    mouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
  if (t % 60 > 30)
    mouseDrag(x, y);
  if (t % 60 == 50)
    mouseButton(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
  if (t % 20 == 0)
    gameKeyboard('c', x, y); // the debug refill keeps every attack affordable
  for (char key : {'a', 's', 'd', 'g'})
    gameKeyboard(key, x, y);
  // A crate now and then: as fast as the refill allows, thousands would pile
  // up in ten minutes, which is no play anybody sees.
  if (t % 100 == 0)
    gameKeyboard('f', x, y);
  if (t % 33 == 0)
    energyStep();
}
