#include "combat/playerstate.h"

#include <GL/glew.h>
#include <cmath>
#include <cstdio>

#include "assets/animmodel.h"
#include "assets/md5anim.h"
#include "shell/globals.h"
#include "world/world.h"

namespace {
const double kHeroRadius = 1.0;
const double kHeroReach = 0.3; // reach distance kept by the hero's update
const double kTickMs = 30.0;   // animation time per game tick
const double kHalfSquare = 50.0;
} // namespace

playerstate::playerstate(int time) {
  simTime = static_cast<uint32_t>(time);
  bounds = shape(vec2(position.x, -position.y), kHeroRadius, 1);
  reach = shape(pointAhead(kReachAhead), kReachRadius, 1);
}

playerstate::playerstate(int time, const int chosen[5]) : playerstate(time) {
  for (int i = 0; i < 5; ++i) {
    abilities[i] = static_cast<uint8_t>(chosen[i] & 0xFF);
    printf("ability %d: %d\n", i, chosen[i]);
  }
}

void playerstate::place() {
  bounds = shape(vec2(position.x, -position.y), kHeroRadius, 1);
  gWorld->gridUpdate(this, 1);
}

vec2 playerstate::stepped() const {
  return vec2(position.x - std::sin(motion.x) * motion.y,
              position.y + std::cos(motion.x) * motion.y);
}

// Steps the hero in 1 ms sub-steps up to `time`; shapes, animations and grid
// registration are refreshed even when no time has passed.
void playerstate::update(unsigned int time) {
  while (simTime < time) {
    if (motion.y > kSpeedEpsilon)
      position = stepped();
    simTime += 1;
  }
  bounds = shape(vec2(position.x, -position.y), kHeroRadius, 1);
  reach = shape(pointAhead(kHeroReach), kReachRadius, 1);
  advance(heroModel, 0, idleAnim);
  advance(heroModel, 1, walkAnim);
  place();
}

void playerstate::draw() {
  glEnable(GL_LIGHTING);
  drawModel(heroModel, 0.0);
  glDisable(GL_LIGHTING);
}

void playerstate::drawModel(animModel *model, double height) const {
  glPushMatrix();
  glTranslated(position.x, height, -position.y);
  glRotated(motion.x * 180.0 / 3.1415, 0.0, 1.0, 0.0);
  glRotated(180.0, 0.0, 1.0, 0.0);
  // Tests and a failed model load leave no model: the character is then
  // simply not drawn.
  if (model)
    model->draw(motion.y > 0 ? walkAnim : idleAnim);
  glPopMatrix();
}

void playerstate::advance(animModel *model, int slot, animState &state) {
  // Without a model, or without the animation in that slot, there is nothing
  // to play; characters run without models in tests and when a walk
  // animation failed to load.
  if (!model || slot >= model->numAnims)
    return;
  advanceAnim(model->anims[slot], state, kTickMs);
}

vec2 playerstate::pointAhead(double d) const {
  return vec2(position.x - std::sin(motion.x) * d,
              -position.y - std::cos(motion.x) * d);
}

bool playerstate::outOfBounds() const {
  return position.x > kHalfSquare || position.x < -kHalfSquare ||
         position.y > kHalfSquare || position.y < -kHalfSquare;
}
