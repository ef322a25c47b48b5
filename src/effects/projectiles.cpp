/*
 * Fireballs with their sparks, shots and splinters. A fireball creates and owns 100 sparks, steps
 * them from its own update after its age advances and draws them after its sphere; a spark whose
 * life runs out respawns around the fireball instead of retiring. A shot flies until its life
 * passes the range, then turns spent: its hit shape becomes disabledCircle() and it fades as a
 * growing sphere. Splinters tumble under gravity while airborne and fade once landed.
 */
#include "effects/projectiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "effects/batch.h"

namespace {
const int kHoverUpdates = 8;     // a fireball moves once its age passes 7
const int kHarmlessUpdates = 10; // and collides once its age passes 9
const int kFireballLifetime = 50;
const int kFullSizeAge = 15;        // the ball stops growing at radius 0.15
const int kSparkGrowthUpdates = 14; // sparks spread wider for this many updates
const int kSparkTrailAge = 15;      // from this age sparks trail the fireball
const double kEnemyShotSpeed = 0.6;
const double kShotRange = 3.0; // in units of `life`, +0.1 per update
} // namespace

// ---------------------------------------------------------------- fireball_s

fireball_s::fireball_s(double x, double z, double vx, double vz,
                       uint16_t owner_) {
  position = vec3(x, 0.1, z);
  velocity = vec3(vx, 0.0, vz);
  setColor(1.0f, 0.5f, 0.0f, 1.0f);
  active = true;
  hitShape = disabledCircle();
  owner = owner_;
  effectKind = 0;
  damage = 10;
  // Sparks are made last, because respawn reads the parent's age and position set above.
  for (fireball_p *&s : sparks)
    s = new fireball_p(this);
}

fireball_s::~fireball_s() {
  for (fireball_p *s : sparks)
    delete s;
}

void fireball_s::update() {
  if (!active)
    return;
  // Age is tested before it is incremented, so update n sees age n - 1: movement starts on the 9th
  // update and the 0.15 hit circle on the 11th.
  if (age >= kHoverUpdates) {
    position.x += velocity.x;
    position.z += velocity.z;
  }
  if (age >= kHarmlessUpdates)
    hitShape = shape(position, 0.15, 1);
  age += 1;
  // Sparks step after age advances, so a respawn sees the new age.
  for (fireball_p *s : sparks)
    s->update();
  if (age == kFireballLifetime)
    active = false;
}

void fireball_s::draw() { drawAlone(*this); }

void fireball_s::drawInto(effectBatch &batch) {
  if (!active)
    return;
  // Radius is age / 100 up to 0.15: 0.05 at age 5.
  batch.sphere(xform().translate(position.x, 0.1, position.z),
               std::min(age, kFullSizeAge) / 100.0, 10, 10, color);
  for (fireball_p *s : sparks)
    s->drawInto(batch);
}

// ---------------------------------------------------------------- fireball_p

fireball_p::fireball_p(fireball_s *parent_) : parent(parent_) { respawn(); }

void fireball_p::respawn() {
  if (parent == nullptr)
    return; // nothing to spawn around; update() reports and retires it
  float theta = static_cast<float>(rand() % 360);
  float phi = static_cast<float>(rand() % 180 - 90);
  // Spark distance grows with the fireball's age: at age 0, r is 1/300, and from age 13 on it
  // ranges up to 14/300; the spark starts 2r out along u.
  int n = std::min(parent->age + 1, kSparkGrowthUpdates);
  double r = (rand() % n + 1) / 300.0;
  double t = theta * kDegToRad, p = phi * kDegToRad;
  vec3 u(std::sin(t) * std::cos(p), std::sin(p), std::cos(t) * std::cos(p));
  position = parent->position + u * (2.0 * r);
  // Young fireballs throw sparks outward with life 0 to 1.9; from age 15 sparks add the fireball's
  // ground velocity and start at life 2, so they trail it.
  if (parent->age < kSparkTrailAge) {
    velocity = u * r;
    life = (rand() % 20) / 10.0;
  } else {
    velocity = vec3(parent->velocity.x + r * u.x, r * u.y,
                    parent->velocity.z + r * u.z);
    life = 2.0f;
  }
  decay = (rand() % 7 + 3) / 50.0;
  color[1] = 1.0f; // green
  color[2] = 0.0f; // blue
  color[3] = 1.0f; // alpha
  active = true;
}

void fireball_p::update() {
  if (parent == nullptr) {
    printf("src is inactive.\n");
    active = false;
    return;
  }
  life -= decay;
  if (life < 0) {
    respawn();
    return;
  }
  position = position + velocity;
  velocity = velocity * 0.9;
  // Green is (life - 1.5) * 2: yellow at life 2, red at 1.5, below which alpha fades as life /
  // 1.5.
  if (life > 1.5) {
    color[1] = (life - 1.5) * 2;
  } else {
    color[3] = life / 1.5;
    color[1] = 0.0f;
  }
}

void fireball_p::draw() { drawAlone(*this); }

void fireball_p::drawInto(effectBatch &batch) {
  // Red is forced to 1, as respawn sets only green, blue and alpha.
  const float rgba[4] = {1.0f, color[1], color[2], color[3]};
  batch.sprite(
      xform().translate(position.x, position.y, position.z).scale(life * 2),
      rgba);
}

// ----------------------------------------------------------------- rapidfire

rapidfire::rapidfire(double x, double z, double vx, double vz,
                     uint16_t owner_) {
  if (owner_ != 0) {
    // Enemies aim badly: up to 0.4 rad off, at a fixed speed.
    double angle = std::atan2(vz, vx) + (rand() % 9 - 4) / 10.0;
    // The offset (rand() % 9 - 4) / 10 is -0.4 to 0.4 rad, and the given speed is replaced: aiming
    // along (1, 0) with offset 0.2 gives about (0.588, 0.119).
    vx = kEnemyShotSpeed * std::cos(angle);
    vz = kEnemyShotSpeed * std::sin(angle);
  }
  position = vec3(x, 0.1, z);
  velocity = vec3(vx, 0.0, vz);
  setColor(1.0f, 0.0f, 0.0f, 1.0f);
  life = 0.0f;
  active = true;
  hitShape = shape(x, z, 0.01, 0.0, 1);
  owner = owner_;
  effectKind = 1;
  damage = 1;
}

void rapidfire::update() {
  // Single-precision life, double-precision step: 30 steps stay just below
  // the range, so the flight ends on the 31st update.
  life += 0.1;
  if (!spent) {
    position = position + velocity;
    hitShape.a = position.x;
    hitShape.b = position.z;
    if (life > kShotRange) {
      // Life restarts at 0 for the fade; the spent branch below runs in this same update, so
      // fading begins at once.
      life = 0.0f;
      spent = true;
      color[1] = 1.0f;
      hitShape = disabledCircle();
    }
  }
  if (spent) {
    // Green falls from 1 to 0 by life 0.5 and alpha from 1 to 0 between life 0.5 and 1.
    color[1] = std::max(0.0, 1 - 2.0 * life);
    color[3] = std::min(1.0, 2 - 2.0 * life);
    if (life > 1.0)
      active = false;
  }
}

void rapidfire::draw() { drawAlone(*this); }

void rapidfire::drawInto(effectBatch &batch) {
  const float rgba[4] = {1.0f, color[1], color[2], color[3]};
  xform at;
  at.translate(position.x, position.y, position.z);
  if (!spent) {
    // A streak along the flight direction.
    at.rotate(std::atan2(velocity.x, velocity.z) * 180 / 3.1415, 0, 1, 0)
        .scale(2, 2, 4);
    batch.sprite(at, rgba);
  } else {
    // Spent shots grow as a sphere of radius life; at life 0 nothing is drawn.
    batch.sphere(at, life, 10, 10, rgba);
  }
}

// ------------------------------------------------------------------ splinter

splinter::splinter(const source &from) {
  burst();
  position = from.position;
}

splinter::splinter(vec3 point) {
  burst();
  position = point;
}

void splinter::burst() {
  burstDirection dir(90);
  double v = (rand() % 8 + 1) / 10.0;
  velocity = dir.times(v);
  life = rand() % 7 + 1;
  decay = 0.2f;
  yaw = rand() % 360;
  pitch = rand() % 360;
  // yawSpin is -15 to 14 and pitchSpin 0 to 14 degrees per update, applied only while airborne.
  yawSpin = rand() % 30 - 15;
  pitchSpin = rand() % 15;
  setColor(0.5f, 0.25f, 0.0f, 1.0f);
  active = true;
}

void splinter::update() {
  life -= decay;
  if (life < 0) {
    active = false;
    return;
  }
  if (position.y > 0) { // airborne
    position = position + velocity;
    velocity.y -= 0.1;
    yaw += yawSpin;
    pitch += pitchSpin;
  } else { // landed
    color[3] *= 0.9;
  }
}

void splinter::draw() { drawAlone(*this); }

void splinter::drawInto(effectBatch &batch) {
  batch.sprite(xform()
                   .translate(position.x, position.y, position.z)
                   .rotate(yaw, 0, 1, 0)
                   .rotate(pitch, 1, 0, 0)
                   .scale(1, 1, 4),
               color);
}
