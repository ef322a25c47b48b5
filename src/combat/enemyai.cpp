#include "combat/enemyai.h"
#include "world/world.h"
meleeAI::meleeAI() : playerstate(0), aimOffset(0) {}
void meleeAI::update(unsigned int) {}
void meleeAI::draw() {}
rangedAI::rangedAI() : playerstate(0), aimOffset(0) {}
void rangedAI::update(unsigned int) {}
void rangedAI::draw() {}
bool rangedAI::lineOfAttackClear() { return true; }
void spawnAtRandom(playerstate *, int, int, unsigned int) {}
void initCharacter(playerstate *, int, int, unsigned int, vec2, vec2) {}
void world::enemyShoot(playerstate *) {}
