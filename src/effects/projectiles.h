// Fireballs with their sparks, shots, and wooden splinters.
#pragma once
#include "effects/particle.h"

class fireball_p;

class fireball_s : public source {
public:
  // Updates since creation; the fireball retires at 50.
  int age = 0;
  // Made in the constructor with this fireball as parent, stepped and drawn through it and deleted
  // with it.
  fireball_p *sparks[100]; // owned

  fireball_s(double x, double z, double vx, double vz, uint16_t owner);
  ~fireball_s() override;
  // Copies would share the spark pointers and delete them twice.
  fireball_s(const fireball_s &) = delete;
  fireball_s &operator=(const fireball_s &) = delete;
  void update() override;
  void draw() override;
  void drawInto(effectBatch &batch) override;
};

class fireball_p : public particle {
public:
  // Not owned; null makes update print a line and retire the spark.
  fireball_s *parent;

  explicit fireball_p(fireball_s *parent);
  void respawn();
  void update() override;
  void draw() override;
  void drawInto(effectBatch &batch) override;
};

class rapidfire : public source {
public:
  // Set once the shot passes its range; then its hit shape becomes disabledCircle() and it fades
  // out.
  bool spent = false;

  rapidfire(double x, double z, double vx, double vz, uint16_t owner);
  void update() override;
  void draw() override;
  void drawInto(effectBatch &batch) override;
};

class splinter : public particle {
public:
  float yaw, pitch, yawSpin, pitchSpin; // degrees

  explicit splinter(const source &from);
  explicit splinter(vec3 point);
  void update() override;
  void draw() override;
  void drawInto(effectBatch &batch) override;

private:
  void burst(); // the random draws shared by both constructors
};
