/*
 * Explosions, flames, sand, blood and regeneration motes, each stepped once per update.
 * explosion_s is an unseen blast whose hit circle shrinks with its life and which deals damage
 * only every period-th update. The particles move by their velocity, recolour or fade as life
 * drops by decay, and retire by clearing active once life goes below zero. Each draw goes through
 * drawAlone to drawInto, which hands one scaled sphere or sprite to the batch.
 */
#include "effects/impacts.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdlib>

#include "combat/playerstate.h"
#include "effects/batch.h"
#include "effects/spheres.h"

namespace {
// Single-precision speeds, as the flames and sand have always used.
const float kFlameSpeed = 0.4f;
const float kSandSpeed = 0.6f;
const double kBlastRadius = 4.0;
} // namespace

// --------------------------------------------------------------- explosion_s

explosion_s::explosion_s(double x, double z) {
  position = vec3(x, 0.1, z);
  setColor(1.0f, 1.0f, 0.0f, 1.0f);
  // Life doubles as the radius: 4, 3.5, ... reaches 0 after eight updates and goes negative on the
  // ninth, which retires the blast.
  life = kBlastRadius;
  decay = 0.5f;
  active = true;
  owner = kNoOwner; // a blast hurts everybody, the hero too
  hitShape = shape(x, z, kBlastRadius, 0.0, 1);
  effectKind = 3;
  damage = 1;
}

void explosion_s::update() {
  if (!active)
    return;
  life -= decay;
  hitShape = shape(position.x, position.z, life, 0.0, 1);
  ticks += 1;
  // ticks counts before the test, so with period 3 damage is 1 on updates 3, 6 and 9 and 0
  // otherwise.
  damage = (ticks % period == 0) ? 1 : 0;
  if (life < 0)
    active = false;
}

void explosion_s::draw() {
  glColor4fv(color);
  glPushMatrix();
  glTranslated(position.x, 0.1, position.z);
  drawWireSphere(life, 10, 10);
  glPopMatrix();
}

// --------------------------------------------------------------- explosion_p

explosion_p::explosion_p(const source &from) {
  position = from.position;
  velocity = burstDirection(90).times(kFlameSpeed);
  setColor(1.0f, 1.0f, 0.0f, 1.0f);
  life = rand() % 4 + 1;
  // Starting life L loses 2/L per update: L = 4 loses 0.5 and retires on the ninth update, while L
  // = 1 loses 2 and retires on its first.
  decay = 2.0 / life;
  active = true;
}

void explosion_p::update() {
  life -= decay;
  if (life < 0) {
    active = false;
    return;
  }
  position = position + velocity;
  // Yellow above 3, turning red down to 2, then fading out.
  if (life > 3) {
    color[1] = 1.0f;
  } else if (life > 2) {
    color[1] = life - 2;
  } else {
    color[3] = life;
    color[1] = 0.0f;
  }
}

void explosion_p::draw() { drawAlone(*this); }

void explosion_p::drawInto(effectBatch &batch) {
  const float rgba[4] = {1.0f, color[1], color[2], color[3] * 0.5f};
  double s = 4.0 / decay; // twice the starting life
  batch.sphere(xform().translate(position.x, position.y, position.z).scale(s),
               0.1, 10, 10, rgba);
}

// ---------------------------------------------------------------------- sand

sand::sand(const source &from) {
  position = from.position;
  // Pitch 0 to 4 degrees, so sand moves almost level.
  velocity = burstDirection(5).times(kSandSpeed);
  setColor(1.0f, 0.75f, 0.6875f, 1.0f);
  life = rand() % 6 + 1;
  decay = 2.0 / life;
  active = true;
}

void sand::update() {
  life -= decay;
  if (life < 0) {
    active = false;
    return;
  }
  position = position + velocity;
  velocity = velocity * 0.95;
  if (life < 2.0)
    color[3] = life;
}

void sand::draw() { drawAlone(*this); }

void sand::drawInto(effectBatch &batch) {
  // Flat, faint puffs.
  const float rgba[4] = {1.0f, color[1], color[2], color[3] * 0.25f};
  // Scale is twice the starting life (4/decay = 2L), halved in height.
  double s = 4.0 / decay;
  batch.sphere(xform()
                   .translate(position.x, position.y, position.z)
                   .scale(s, 0.5 * s, s),
               0.1, 10, 10, rgba);
}

// --------------------------------------------------------------------- blood

blood::blood(vec3 point) {
  position = point;
  burstDirection dir(90);
  // The speed, 0.05 to 0.4, is drawn after the direction, keeping the rand() order burstDirection
  // documents.
  double v = (rand() % 8 + 1) / 20.0;
  velocity = dir.times(v);
  setColor(0.95f, 0.0f, 0.0f, 1.0f);
  life = rand() % 8 + 1;
  decay = 0.2f;
  active = true;
}

void blood::update() {
  life -= decay;
  if (life < 0) {
    active = false;
    return;
  }
  if (position.y > 0) {
    position = position + velocity;
    velocity.y -= 0.2;
  } else {
    color[3] *= 0.95;
  }
}

void blood::draw() { drawAlone(*this); }

void blood::drawInto(effectBatch &batch) {
  // Drops grow into a spreading pool as they fade on the ground.
  const float rgba[4] = {color[0], color[1], color[2],
                         std::min(1.0f, 2 * color[3])};
  // Alpha 1 gives scale 0.8 and alpha 0 gives 4.8, so the drop swells to a 0.24 pool; doubling the
  // drawn alpha keeps it opaque until the stored one falls under 0.5.
  double s = (1.2f - color[3]) * 4;
  batch.sphere(xform().translate(position.x, position.y, position.z).scale(s),
               0.05, 5, 5, rgba);
}

// --------------------------------------------------------------------- regen

// velocity.x is the spin (degrees per update), velocity.y the angle (degrees).
regen::regen(playerstate *target_) : target(target_) {
  position = vec3(target->position.x, 1.0, -target->position.y);
  // rand() % 4 - 1.5 is -1.5, -0.5, 0.5 or 1.5, so the spin is -7.5, -2.5, 2.5 or 7.5 degrees per
  // update.
  double spin = (rand() % 4 - 1.5) * 5.0;
  double angle = rand() % 360;
  velocity = vec3(spin, angle, 0.0);
  setColor(1.0f, 0.0f, 0.0f, 0.0f);
  life = 5.0f;
  decay = 0.5f;
  active = true;
}

void regen::update() {
  life -= decay;
  if (life < 0) {
    active = false;
    return;
  }
  velocity.y += velocity.x;
  position.y -= 0.1;
  position.x = target->position.x;
  position.z = -target->position.y;
  color[3] = (5.0 - life) / 5.0;
}

void regen::draw() { drawAlone(*this); }

void regen::drawInto(effectBatch &batch) {
  // Spirals inwards and downwards while it fades in and grows.
  double d = life / 5.0;
  // Rotating by the angle and then stepping d along z puts the mote on a circle of radius d round
  // the target; the scale 2 - d grows from 1 to 2.
  batch.sprite(xform()
                   .translate(position.x, position.y, position.z)
                   .rotate(velocity.y, 0, 1, 0)
                   .translate(0, 0, d)
                   .scale(2.0 - d),
               color);
}
