#include "vecmath.h"

#include <cmath>

vec3f operator+(vec3f a, vec3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec3f operator-(vec3f a, vec3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3f operator*(vec3f a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float dot(vec3f a, vec3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec3f cross(vec3f a, vec3f b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float length(vec3f a) { return std::sqrt(dot(a, a)); }
vec3f normalized(vec3f a) {
  float l = length(a);
  return l > 0 ? a * (1 / l) : a;
}

quatf operator*(quatf a, quatf b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

quatf axisAngle(vec3f axis, float degrees) {
  float h = degrees * 3.14159265f / 360.0f;
  vec3f n = normalized(axis) * std::sin(h);
  return {n.x, n.y, n.z, std::cos(h)};
}

quatf euler(float pitch, float roll, float yaw) {
  return axisAngle({0, 0, 1}, yaw) * axisAngle({0, 1, 0}, roll) *
         axisAngle({1, 0, 0}, pitch);
}

vec3f rotate(quatf q, vec3f v) {
  vec3f u{q.x, q.y, q.z};
  vec3f t = cross(u, v) * 2;
  return v + t * q.w + cross(u, t);
}
