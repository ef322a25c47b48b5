#include "effects/impacts.h"
explosion_s::explosion_s(double, double) {}
void explosion_s::update() {}
void explosion_s::draw() {}
explosion_p::explosion_p(const source &) {}
void explosion_p::update() {}
void explosion_p::draw() {}
sand::sand(const source &) {}
void sand::update() {}
void sand::draw() {}
blood::blood(vec3) {}
void blood::update() {}
void blood::draw() {}
regen::regen(playerstate *t) : target(t) {}
void regen::update() {}
void regen::draw() {}
