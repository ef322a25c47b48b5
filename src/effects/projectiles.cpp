#include "effects/projectiles.h"
fireball_s::fireball_s(double, double, double, double, uint16_t) { for (auto &s : sparks) s = nullptr; }
fireball_s::~fireball_s() {}
void fireball_s::update() {}
void fireball_s::draw() {}
fireball_p::fireball_p(fireball_s *p) : parent(p) {}
void fireball_p::respawn() {}
void fireball_p::update() {}
void fireball_p::draw() {}
rapidfire::rapidfire(double, double, double, double, uint16_t) {}
void rapidfire::update() {}
void rapidfire::draw() {}
splinter::splinter(const source &) : yaw(0), pitch(0), yawSpin(0), pitchSpin(0) {}
splinter::splinter(vec3) : yaw(0), pitch(0), yawSpin(0), pitchSpin(0) {}
void splinter::update() {}
void splinter::draw() {}
void splinter::burst() {}
