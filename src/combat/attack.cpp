#include "combat/attack.h"
attack::attack(unsigned int t, uint32_t c, uint32_t cd) : texture(t), cost(c), cooldown(cd) {}
void attack::use(int, int) {}
void attack::tick() {}
