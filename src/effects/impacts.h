// Explosions (an invisible shrinking blast with flames and sand), blood, and
// the healing motes of the regeneration attack.
#pragma once
#include "effects/particle.h"

class playerstate;

class explosion_s : public source {
public:
  int period = 3; // damage every `period` updates
  int ticks = 0;

  explosion_s(double x, double z);
  void update() override;
  void draw() override;
};

class explosion_p : public particle {
public:
  explicit explosion_p(const source &from);
  void update() override;
  void draw() override;
  void drawInto(effectBatch &batch) override;
};

class sand : public particle {
public:
  explicit sand(const source &from);
  void update() override;
  void draw() override;
  void drawInto(effectBatch &batch) override;
};

class blood : public particle {
public:
  explicit blood(vec3 point);
  void update() override;
  void draw() override;
  void drawInto(effectBatch &batch) override;
};

class regen : public particle {
public:
  playerstate *target; // not owned; must outlive the mote

  explicit regen(playerstate *target);
  void update() override;
  void draw() override;
  void drawInto(effectBatch &batch) override;
};
