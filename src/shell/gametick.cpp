#include "shell/gametick.h"
void gameStep() {}
void gameTick(int) {}
void energyStep() {}
void energyTick(int) {}
