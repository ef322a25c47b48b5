#include "world/vec.h"

#include <cmath>
#include <iostream>

double vec2::distance(const vec2 &other) const {
  double dx = other.x - x;
  double dy = other.y - y;
  return std::sqrt(dx * dx + dy * dy);
}

vec3::vec3(const vec4 &v) : x(v.x), y(v.y), z(v.z) {}

vec3 &vec3::operator=(const vec4 &v) {
  x = v.x;
  y = v.y;
  z = v.z;
  return *this;
}

void vec3::cross(const vec3 &v, vec3 &out) const {
  // Written out as the three component formulas, middle sign included.
  out = vec3(y * v.z - z * v.y, -(x * v.z - z * v.x), x * v.y - y * v.x);
}

double vec3::length() const { return std::sqrt(x * x + y * y + z * z); }

double vec3::normalise() {
  // No caller normalises a zero vector; it would give NaNs, which we accept
  // rather than hide a caller's mistake behind a made-up direction.
  double len = length();
  x /= len;
  y /= len;
  z /= len;
  return len;
}

void vec3::print() const {
  std::cout << "vector x: " << x << " y: " << y << " z: " << z << std::endl;
}

void vec4::print() const {
  std::cout << "vector x: " << x << " y: " << y << " z: " << z << " t: " << t
            << std::endl;
}
