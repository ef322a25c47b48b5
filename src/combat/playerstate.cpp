#include "combat/playerstate.h"
playerstate::playerstate(int time) { simTime = time; }
playerstate::playerstate(int time, const int *) { simTime = time; }
void playerstate::place() {}
void playerstate::draw() {}
void playerstate::update(unsigned int) {}
vec2 playerstate::pointAhead(double) const { return vec2(); }
bool playerstate::outOfBounds() const { return false; }
