#include "combat/abilities.h"

#include <cmath>

#include "assets/texture.h"
#include "audio/audio.h"
#include "combat/playerstate.h"
#include "effects/beam.h"
#include "effects/impacts.h"
#include "effects/projectiles.h"
#include "shell/globals.h"
#include "world/scenery.h"
#include "world/world.h"

namespace {
// Per tick: 1.5 / 5, applied in that order to the direction.
const double kFireballStride = 1.5, kFireballSlowdown = 5.0;
const int kSmiteMotes = 400;

void addAttack(const char *icon, uint32_t cost, uint32_t cooldown,
               attackAction action) {
  gWorld->attacks.push_back(attack(loadTexture(icon, 1), cost, cooldown));
  gWorld->attacks.back().action = action;
}

// One hero shot from `start` along heading h.
void addShot(vec2 start, double h) {
  gWorld->shots.push_back(new rapidfire(start.x, start.y,
                                        -kShotSpeed * std::sin(h),
                                        -kShotSpeed * std::cos(h), 0));
}
} // namespace

void loadAttacks() {
  addAttack("textures/fireball.bmp", 10, 10, fireballAction);
  addAttack("textures/rapid1.bmp", 3, 3, rapidAction);
  addAttack("textures/crate1.bmp", 25, 0, crateAction);
  addAttack("textures/regen.bmp", 3, 0, regenAction);
  addAttack("textures/smite.bmp", 50, 25, smiteAction);
  addAttack("textures/spread.bmp", 21, 5, spreadAction);

  smiteSound = loadSoundChunk("music/smite.wav", "smite.wav");
  rapidSound = loadSoundChunk("music/rapid.wav", "rapid.wav");
  crateSound = loadSoundChunk("music/crate.wav", "crate.wav");
  fireballSound = loadSoundChunk("music/fireball.wav", "fireball.wav");
}

// The mapping is fitted to the game's fixed camera and its 80-degree
// projection: the middle row lands on the hero, rows further down land
// nearer the viewer, and the sideways offset grows with the column.
bool mouseToGround(int px, int py, vec2 &out) {
  const double W = gWorld->width, H = gWorld->height;
  const vec2 hero = gWorld->hero->position;
  double a = (px - W / 2.0) / 1.7;
  double b = (py - H / 2.0) + 0.5;
  double c = std::log(2.0 * py / H) / -0.159;
  vec2 p(hero.x - c * a / b, hero.y + c);
  if (!std::isfinite(p.x) || !std::isfinite(p.y))
    return false;
  out = p;
  return true;
}

bool fireballAction(int, int) {
  playSound(fireballSound);
  playerstate *hero = gWorld->hero;
  double h = hero->motion.x;
  vec2 start = hero->pointAhead(kReachAhead);
  gWorld->fireballs.push_back(new fireball_s(
      start.x, start.y, -std::sin(h) * kFireballStride / kFireballSlowdown,
      -std::cos(h) * kFireballStride / kFireballSlowdown, hero->id));
  return true;
}

bool rapidAction(int, int) {
  playSound(rapidSound);
  if (gWorld->shots.size() >= kMaxShots)
    return false;
  playerstate *hero = gWorld->hero;
  addShot(hero->pointAhead(kReachAhead), hero->motion.x);
  return true;
}

bool spreadAction(int, int) {
  // The limit is checked once for the whole fan, so the list may pass 100.
  if (gWorld->shots.size() >= kMaxShots)
    return false;
  playerstate *hero = gWorld->hero;
  vec2 start = hero->pointAhead(kReachAhead);
  for (double o = -0.3; o < 0.4; o += 0.1)
    addShot(start, hero->motion.x + o);
  return true;
}

bool crateAction(int mouseX, int mouseY) {
  playSound(crateSound);
  vec2 p;
  if (!mouseToGround(mouseX, mouseY, p))
    return false;
  goCrate *crate = new goCrate(crateTexture);
  crate->position = p;
  crate->bounds = shape(p.x - 0.5, -p.y - 0.5, p.x + 0.5, -p.y + 0.5, 0);
  crate->id = static_cast<uint16_t>(200 + crateIdCounter);
  crateIdCounter += 1;
  crate->health = 10;
  gWorld->addScenery(crate);
  return true;
}

bool regenAction(int, int) {
  playerstate *hero = gWorld->hero;
  if (hero->health >= 100 || hero->health == 0)
    return false;
  hero->health += 1;
  gWorld->particles.push_back(new regen(hero));
  return true;
}

bool smiteAction(int mouseX, int mouseY) {
  playSound(smiteSound);
  vec2 p;
  if (!mouseToGround(mouseX, mouseY, p))
    return false;
  // A smite still in progress would otherwise be dropped without being
  // freed; while smiteActive is false the pointer is stale and not ours.
  if (gWorld->smiteActive)
    delete gWorld->smite;
  gWorld->smiteActive = true;
  gWorld->smite = new smite_s(p.x, -p.y, gWorld->hero->id);
  for (int i = 0; i < kSmiteMotes; ++i)
    gWorld->particles.push_back(new smite_p(*gWorld->smite));
  return true;
}
