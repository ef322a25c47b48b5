// The fixed 30 ms game step and the 1 s energy regeneration. The GLUT timer
// callbacks are thin shells over the step functions, which tests call
// without a window.
#pragma once

// One game step without the redisplay request and the re-arm.
void gameStep();
void gameTick(int value);
void energyStep();
void energyTick(int value);
