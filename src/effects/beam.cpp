#include "effects/beam.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "combat/playerstate.h"
#include "effects/batch.h"

// -------------------------------------------------------------------- beam

beam::beam(playerstate *c) : caster(c) {
  setColor(0.0f, 1.0f, 0.2f, 1.0f);
  life = 0.0f;
  active = true; // a beam never retires
  owner = c != nullptr ? c->id : kNoOwner;
  effectKind = 2;
  damage = 1;
  follow();
}

void beam::follow() {
  if (caster == nullptr)
    return;
  position = vec3(caster->reach.a, 0.25, caster->reach.b);
  heading = caster->motion.x;
  velocity = vec3(-5 * std::sin(heading), 0.0, -5 * std::cos(heading));
  // A short segment (0.5 long) from the reach point along the heading.
  hitShape = shape(position, position + velocity, 2);
}

void beam::update() {
  follow();
  // Flicker the blue channel, kept within 0..1.
  float &blue = color[2];
  blue += (rand() % 3 - 1) * 0.1f;
  if (blue > 1.0f)
    blue = 1.0f;
  else if (blue < 0.0f)
    blue = 0.0f;
}

void beam::draw() { drawAlone(*this); }

void beam::drawInto(effectBatch &batch) {
  xform at;
  at.translate(position.x, position.y, position.z)
      .rotate(heading * 180 / 3.1415 + 180, 0, 1, 0);
  for (int i = 0; i < 5; i++) // five sprites 0.1 apart
    batch.sprite(at.translate(0, 0, 0.1), color);
}

// ----------------------------------------------------------------- smite_s

namespace {
// One quadric for every pillar, made on first use; it holds no GL objects,
// only GLU's drawing settings, and is released at exit.
GLUquadric *pillarQuadric() {
  struct holder {
    GLUquadric *q = gluNewQuadric();
    ~holder() {
      if (q != nullptr)
        gluDeleteQuadric(q);
    }
  };
  static holder h;
  return h.q;
}
} // namespace

smite_s::smite_s(double x, double z, uint16_t owner_) {
  position = vec3(x, 0.1, z);
  setColor(0.5f, 0.5f, 1.0f, 1.0f);
  life = 2.0f;
  decay = 0.5f;
  active = true;
  hitShape = shape(x, z, 0.25, 0.0, 1);
  owner = owner_;
  effectKind = 4;
  damage = 50;
}

void smite_s::update() {
  if (!active)
    return;
  life -= decay;
  if (life < 0)
    active = false;
}

void smite_s::draw() {
  glDisable(GL_LIGHTING);
  glColor4f(1.0f, 1.0f, 1.0f, 0.25f);
  glPushMatrix();
  glTranslated(position.x, 0.1, position.z);
  double w = (2.0 - life) / 16.0; // widens from 0 to 0.125 at life 0
  glRotated(90, -1, 0, 0);
  if (GLUquadric *q = pillarQuadric())
    gluCylinder(q, w, w, 5.0, 12, 36);
  glPopMatrix();
  glEnable(GL_LIGHTING);
}

// ----------------------------------------------------------------- smite_p

smite_p::smite_p(const smite_s &from) {
  double theta = (rand() % 360) * kDegToRad;
  position =
      from.position + vec3(0.25 * std::sin(theta), 0.0, 0.25 * std::cos(theta));
  position.y = (rand() % 40) / 5.0 - 10.0; // starts below the ground
  velocity = vec3(0.0, 1.0, 0.0);
  life = 1.0f;
  decay = (rand() % 10 + 1) / 20.0;
  float grey = (rand() % 128) / 128.0;
  setColor(grey, grey, 1.0f, 1.0f);
  active = true;
}

void smite_p::update() {
  life -= decay;
  if (life < 0) {
    active = false;
    return;
  }
  position = position + velocity;
  color[3] = life / 2.0;
}

void smite_p::draw() { drawAlone(*this); }

void smite_p::drawInto(effectBatch &batch) {
  batch.sprite(
      xform().translate(position.x, position.y, position.z).scale(2, 4, 2),
      color);
}

// --------------------------------------------------------------- lineOfAtt

// `active` starts false and means "blocked": the grid sets it.
lineOfAtt::lineOfAtt(vec2 from, vec2 to, uint16_t owner_) {
  active = false;
  hitShape = shape(from, to, 3);
  owner = owner_;
  effectKind = 5;
  damage = 0;
}

void lineOfAtt::update() { printf("Why did you call me?\n"); }

void lineOfAtt::draw() { printf("I'm not supposed to be called.\n"); }
