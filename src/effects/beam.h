// The hero's beam, the smite pillar with its motes, and the invisible line of
// attack probe of the ranged enemies.
#pragma once
#include "effects/particle.h"

class playerstate;

class beam : public source {
public:
  playerstate *caster; // not owned
  double heading = 0.0;

  explicit beam(playerstate *caster);
  void update() override;
  void draw() override;
  void drawInto(effectBatch &batch) override;

private:
  void follow(); // place on the caster's reach point along its heading
};

class smite_s : public source {
public:
  smite_s(double x, double z, uint16_t owner);
  void update() override;
  void draw() override;
};

class smite_p : public particle {
public:
  explicit smite_p(const smite_s &from);
  void update() override;
  void draw() override;
  void drawInto(effectBatch &batch) override;
};

class lineOfAtt : public source {
public:
  lineOfAtt(vec2 from, vec2 to, uint16_t owner);
  // Never meant to be called: each prints a line and does nothing else.
  void update() override;
  void draw() override;
};
