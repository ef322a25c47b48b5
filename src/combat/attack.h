// One of the hero's abilities: icon, energy cost, cooldown, countdown timer
// and the function that performs it. The world keeps the six by value.
#pragma once
#include <cstdint>

// Performs the attack at the mouse position; true when it happened (only
// then is the energy taken).
typedef bool (*attackAction)(int mouseX, int mouseY);

class attack {
public:
  unsigned int texture = 0;
  uint32_t cost = 0;
  uint32_t cooldown = 0; // game ticks
  uint32_t timer = 0;    // ticks left; 0 = ready
  attackAction action = nullptr;

  attack(unsigned int texture, uint32_t cost, uint32_t cooldown);
  // Fires if ready and affordable; the cooldown starts even if the action
  // then fails.
  void use(int mouseX, int mouseY);
  void tick();
};
