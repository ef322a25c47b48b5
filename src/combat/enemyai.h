// The two enemy kinds: melee enemies chase and crowd the hero, ranged enemies
// keep their distance and shoot when their line of attack is clear.
#pragma once
#include "combat/playerstate.h"

class meleeAI : public playerstate {
public:
  double aimOffset;
  meleeAI();
  void update(unsigned int time) override;
  void draw() override;
};

class rangedAI : public playerstate {
public:
  double aimOffset;
  double shotCooldown = 0.0;
  rangedAI();
  void update(unsigned int time) override;
  void draw() override;
  bool lineOfAttackClear();
};

void spawnAtRandom(playerstate *character, int health, int energy,
                   unsigned int time);
void initCharacter(playerstate *character, int health, int energy,
                   unsigned int time, vec2 position, vec2 motion);
