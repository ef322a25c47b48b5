/*
 * Fires an ability once its cooldown has run out and the hero has the energy, charging energy only
 * when the action succeeds; tick counts the cooldown down.
 */
#include "combat/attack.h"

#include "combat/playerstate.h"
#include "shell/globals.h"
#include "world/world.h"

attack::attack(unsigned int t, uint32_t c, uint32_t cd)
    : texture(t), cost(c), cooldown(cd) {}

void attack::use(int mouseX, int mouseY) {
  playerstate *hero = gWorld->hero;
  if (timer != 0 || hero->energy < cost)
    return;
  timer = cooldown;
  // Energy was checked to be at least cost, so the narrowed difference cannot wrap: 30 energy less
  // 25 leaves 5.
  if (action && action(mouseX, mouseY))
    hero->energy = static_cast<uint8_t>(hero->energy - cost);
}

void attack::tick() {
  if (timer > 0)
    timer -= 1;
}
