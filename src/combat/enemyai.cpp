#include "combat/enemyai.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "combat/abilities.h"
#include "effects/beam.h"
#include "effects/projectiles.h"
#include "shell/globals.h"
#include "world/world.h"

namespace {
const double kMeleeSight = 7.0;
const double kRangedSight = 8.0;
const double kApproachRange = 6.0;
const double kRetreatRange = 3.0;
const double kWalkSpeed = 0.004;
const double kSidestepSpeed = 0.002;
const double kBackOffSpeed = -0.002; // does not move; only marks the back-off
const double kBounceTurn = 3.14;
const double kSidestepTurn = 1.57;
const double kRetreatTurn = 3.1415;
const double kShotCooldown = 5.0;
const double kBodyRadius = 0.5;
const unsigned kFarStepRate = 6;
const double kModelHeight = 0.6;
const int kLineWindow = 6; // cells searched around the enemy for obstacles

// -1.0 to 0.8 radians in steps of 0.2.
double wanderTurn() { return (rand() % 10 - 5) / 5.0; }
// A fresh fan-out offset after bumping into something.
double backOffAim() { return (rand() % 5) / 3.0 - 0.75; }

double headingToHero(const vec2 &e, const vec2 &h) {
  return std::atan2(e.x - h.x, h.y - e.y);
}

// One enemy's movement up to `time` in 1 ms sub-steps. Outside the hero's
// view window it moves only on every sixth millisecond, which keeps the many
// distant enemies cheap; an enemy that steps off the square turns back.
void stepEnemy(playerstate &e, unsigned int time, bool far) {
  while (e.simTime < time) {
    if (!far || e.simTime % kFarStepRate == 0) {
      if (e.motion.y > kSpeedEpsilon) {
        e.setPosition(e.stepped());
        if (e.outOfBounds())
          e.setMotion(vec2(e.motion.x + kBounceTurn, e.motion.y));
      }
    }
    e.simTime += 1;
  }
}

void refreshShapes(playerstate &e) {
  e.bounds = shape(vec2(e.position.x, -e.position.y), kBodyRadius, 1);
  e.reach = shape(e.pointAhead(kReachAhead), kReachRadius, 1);
  gWorld->gridUpdate(&e, 1);
}
} // namespace

meleeAI::meleeAI() : playerstate(0), aimOffset((rand() % 5) / 4.0 - 0.5) {}

rangedAI::rangedAI() : playerstate(0), aimOffset((rand() % 5) / 4.0 - 0.5) {}

void spawnAtRandom(playerstate *character, int health, int energy,
                   unsigned int time) {
  double heading = rand() % 100 - 50;
  double speed = rand() % 100 - 50;
  double x = rand() % 100 - 50;
  double y = rand() % 100 - 50;
  initCharacter(character, health, energy, time, vec2(x, y),
                vec2(heading, speed));
}

void initCharacter(playerstate *character, int health, int energy,
                   unsigned int time, vec2 position, vec2 motion) {
  character->id = static_cast<uint16_t>(1000 + enemyIdCounter);
  enemyIdCounter += 1;
  character->simTime = time;
  character->health = static_cast<uint8_t>(health);
  character->energy = static_cast<uint8_t>(energy);
  character->reserved = 0;
  character->actionState = 11;
  character->kills = 0;
  character->position = position;
  character->motion = motion;
}

// Wanders until the hero is within sight, then runs at the hero and stands
// still in contact. Contact and blocking use the shapes as they stood when
// the update began.
void meleeAI::update(unsigned int time) {
  const playerstate *hero = gWorld->hero;
  const bool touching = intersects(reach, hero->bounds);
  if (position.distance(hero->position) > kMeleeSight) {
    setMotion(vec2(motion.x + wanderTurn(), kWalkSpeed));
  } else {
    setMotion(vec2(headingToHero(position, hero->position) + aimOffset,
                   touching ? 0.0 : kWalkSpeed));
  }
  // The hero is an obstacle too, but one in contact is not backed off from.
  if (gWorld->blocked(this) && !touching) {
    setMotion(vec2(motion.x, kBackOffSpeed));
    aimOffset = backOffAim();
  }
  stepEnemy(*this, time, gWorld->isFar(position));
  refreshShapes(*this);
  if (motion.y > 0)
    advance(enemyModel, 1, walkAnim);
  else
    advance(enemyModel, 0, idleAnim);
}

// Wanders beyond sight, approaches to the shooting range, holds and shoots
// there, and once the hero comes too close retreats until it is out of the
// shooting range again.
void rangedAI::update(unsigned int time) {
  const playerstate *hero = gWorld->hero;
  const double d = position.distance(hero->position);
  const double toHero = headingToHero(position, hero->position);
  if (d > kRangedSight) {
    motion.x += wanderTurn();
    motion.y = kWalkSpeed;
    shotCooldown = 0;
  } else if (d > kApproachRange) {
    motion.x = toHero + aimOffset;
    motion.y = kWalkSpeed;
    actionState = kApproaching;
    shotCooldown -= 1;
  } else if (d > kRetreatRange && actionState != kRetreating) {
    motion.x = toHero;
    motion.y = 0;
    if (shotCooldown != 0) {
      shotCooldown -= 1;
    } else if (lineOfAttackClear()) {
      gWorld->enemyShoot(this);
      shotCooldown = kShotCooldown;
    } else {
      motion.x += aimOffset > 0 ? kSidestepTurn : -kSidestepTurn;
      motion.y = kSidestepSpeed;
    }
  } else {
    motion.x = toHero + kRetreatTurn;
    motion.y = kWalkSpeed;
    actionState = kRetreating;
    shotCooldown -= 1;
  }
  if (gWorld->blocked(this)) {
    motion.y = kBackOffSpeed;
    aimOffset = backOffAim();
  }
  if (motion.y > 0)
    advance(enemyModel, 1, walkAnim);
  else
    advance(enemyModel, 0, idleAnim);
  stepEnemy(*this, time, gWorld->isFar(position));
  if (shotCooldown < 0)
    shotCooldown = 0;
  refreshShapes(*this);
}

bool rangedAI::lineOfAttackClear() {
  lineOfAtt probe(position, gWorld->hero->position, id);
  const int cx = static_cast<int>(position.x + 50);
  const int cy = static_cast<int>(-position.y + 50);
  gWorld->hitArea(
      &probe, std::max(cx - kLineWindow, 0), std::min(cx + kLineWindow, 100),
      std::max(cy - kLineWindow, 0), std::min(cy + kLineWindow, 100));
  // For the probe, `active` means that something stood in the way.
  return !probe.active;
}

void meleeAI::draw() { drawModel(enemyModel, kModelHeight); }

void rangedAI::draw() { drawModel(enemyModel, kModelHeight); }

void world::enemyShoot(playerstate *shooter) {
  // At the limit the shot is dropped; the shooter's cooldown runs anyway.
  if (shots.size() >= kMaxShots)
    return;
  vec2 start = shooter->pointAhead(kReachAhead);
  double h = shooter->motion.x;
  shots.push_back(new rapidfire(start.x, start.y, -kShotSpeed * std::sin(h),
                                -kShotSpeed * std::cos(h), shooter->id));
}
