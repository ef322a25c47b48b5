#include "effects/beam.h"
beam::beam(playerstate *c) : caster(c) {}
void beam::update() {}
void beam::draw() {}
void beam::follow() {}
smite_s::smite_s(double, double, uint16_t) {}
void smite_s::update() {}
void smite_s::draw() {}
smite_p::smite_p(const smite_s &) {}
void smite_p::update() {}
void smite_p::draw() {}
lineOfAtt::lineOfAtt(vec2, vec2, uint16_t) {}
void lineOfAtt::update() {}
void lineOfAtt::draw() {}
