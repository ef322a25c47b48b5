// Every character: the hero is a plain playerstate, the enemies derive from
// it. Heading h and speed s: one 1 ms step adds (-sin h * s, cos h * s).
#pragma once
#include <cstdint>

#include "assets/animstate.h"
#include "world/colliobj.h"

class animModel;

class playerstate : public colliobj {
public:
  uint32_t simTime = 0; // game time up to which it has been stepped
  uint8_t energy = 0;   // 0..200
  uint8_t abilities[5] = {0, 0, 0, 0, 0};
  uint8_t reserved = 0;
  vec2 motion; // x = heading (radians), y = speed (units per ms)
  uint8_t actionState = 0;
  uint16_t kills = 0;
  shape reach; // small circle ahead: blocking and contact tests
  animState idleAnim;
  animState walkAnim;
  animState attackAnim;

  explicit playerstate(int time);
  // The hero: slot i takes the low byte of abilities[i]; prints
  // "ability %d: %d\n" for each slot.
  playerstate(int time, const int abilities[5]);

  void place() override;
  int kind() override { return 2; }
  virtual void setMotion(vec2 m) { motion = m; }
  virtual void draw();
  virtual void update(unsigned int time);

  // The collision-plane point d ahead: (x - sin h d, -y - cos h d).
  vec2 pointAhead(double d) const;
  void setPosition(vec2 p) { position = p; }
  vec2 getPosition() const { return position; }
  vec2 getMotion() const { return motion; }
  bool outOfBounds() const;
  // The position after one 1 ms step at the current heading and speed.
  vec2 stepped() const;

protected:
  // Draws `model` (when there is one) at the character's ground position
  // raised by `height`, turned to its heading, posed by the walk state while
  // it moves and by the idle state otherwise.
  void drawModel(animModel *model, double height) const;
  // Advances `state` by one game tick with `model`'s animation `slot`.
  static void advance(animModel *model, int slot, animState &state);
};

// Speeds at or below this do not move a character.
const double kSpeedEpsilon = 2.220446049250313e-16;
// The reach circle: its radius, and its distance ahead as the constructors
// and the enemies keep it.
const double kReachRadius = 0.1;
const double kReachAhead = 0.6;
