// The two enemy kinds: melee enemies chase and crowd the hero, ranged enemies
// keep their distance and shoot when their line of attack is clear.
#pragma once
#include "combat/playerstate.h"

class meleeAI : public playerstate {
public:
  double aimOffset; // added to the heading toward the hero, so groups fan out
  meleeAI();
  void update(unsigned int time) override;
  void draw() override;
};

class rangedAI : public playerstate {
public:
  double aimOffset;
  double shotCooldown = 0.0; // updates until the next shot may be fired
  rangedAI();
  void update(unsigned int time) override;
  void draw() override;
  // True when nothing but the hero and itself stands on the line to the hero.
  bool lineOfAttackClear();
};

// Random heading, speed and position (four draws), then initCharacter.
void spawnAtRandom(playerstate *character, int health, int energy,
                   unsigned int time);
// Gives the next enemy id (1000 + enemyIdCounter) and the starting state.
void initCharacter(playerstate *character, int health, int energy,
                   unsigned int time, vec2 position, vec2 motion);

// The ranged enemy's distance states, kept in actionState.
const uint8_t kApproaching = 19;
const uint8_t kRetreating = 20;
