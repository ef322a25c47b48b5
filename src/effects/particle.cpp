#include "effects/particle.h"

#include <cmath>
#include <cstdlib>

particle::~particle() {}

void particle::setColor(float r, float g, float b, float a) {
  color[0] = r;
  color[1] = g;
  color[2] = b;
  color[3] = a;
}

burstDirection::burstDirection(int phiRange) {
  theta = (rand() % 360) * kDegToRad;
  phi = (rand() % phiRange) * kDegToRad;
}

vec3 burstDirection::times(double v) const {
  return vec3(v * std::sin(theta) * std::cos(phi), v * std::sin(phi),
              v * std::cos(theta) * std::cos(phi));
}
