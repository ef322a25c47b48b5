// Base classes of every visual effect. A particle moves, has a colour and a
// life, updates once per 30 ms tick and draws once per frame; a source also
// has a collision footprint and hurts what it touches.
//
// effectKind: 0 fireball, 1 shot, 2 beam, 3 explosion, 4 smite, 5 line of
// attack (damages nothing, ignores the hero, sets `active` when blocked).
#pragma once
#include <cstddef>
#include <cstdint>

#include "world/shape.h"
#include "world/vec.h"

class effectBatch;

class particle {
public:
  vec3 position; // GL space: x, height, z (= -ground y)
  vec3 velocity; // units per update
  float color[4] = {0, 0, 0, 0};
  float life = 0.0f;
  float decay = 0.0f;
  bool active = false; // false asks the owning list to destroy it

  virtual void update() = 0;
  virtual void draw() = 0;
  // Draws as part of a run of effects (effects/batch.h). Effects that draw
  // sprites or unlit spheres hand them to the batch; the others flush it and
  // draw themselves.
  virtual void drawInto(effectBatch &batch);
  virtual ~particle();

  // Every effect comes from a pool of blocks that are kept once made: a burst
  // of hundreds of particles in one step then costs no call to malloc and no
  // fresh page, however often it happens. (Sanitizer builds use the global
  // allocator, so that it still sees every use after free.)
  static void *operator new(std::size_t size);
  static void operator delete(void *block, std::size_t size);
  // False in sanitizer builds, where every effect is a plain allocation.
  static bool pooled();

protected:
  particle() = default;
  void setColor(float r, float g, float b, float a);
};

// Nobody owns it: it can hurt everyone, the hero included.
const uint16_t kNoOwner = 65535;

class source : public particle {
public:
  shape hitShape;
  uint16_t owner = 0;
  int effectKind = 0;
  int damage = 0;

protected:
  source() = default;
};

// Random angles are whole degrees; this is the conversion the effects use.
const double kDegToRad = 0.01745329;

// The direction of a spherical burst: draws theta = rand() % 360 and then
// phi = rand() % phiRange, in that order. Effects with a random speed draw it
// after constructing this.
struct burstDirection {
  double theta, phi;    // radians
  int thetaDeg, phiDeg; // the same angles as drawn, in whole degrees

  explicit burstDirection(int phiRange);
  // v (sin theta cos phi, sin phi, cos theta cos phi)
  vec3 times(double v) const;
};
