// Small value types for positions, directions and velocities. All components
// are doubles; single precision appears only where a value is handed to GL.
//
// Coordinate convention used everywhere: a ground position (x, y) is the 3-D
// point (x, h, -y) at height h, and enters the collision plane as (x, -y).
#pragma once

struct vec4;

struct vec2 {
  double x = 0.0, y = 0.0;

  vec2() = default;
  vec2(double x_, double y_) : x(x_), y(y_) {}

  // Euclidean distance to `other`; symmetric.
  double distance(const vec2 &other) const;
  vec2 operator-(const vec2 &b) const { return vec2(x - b.x, y - b.y); }
  // Component-wise product.
  vec2 operator*(const vec2 &b) const { return vec2(x * b.x, y * b.y); }
};

struct vec3 {
  double x = 0.0, y = 0.0, z = 0.0;

  vec3() = default;
  vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  // Drops the fourth component.
  vec3(const vec4 &v);
  vec3 &operator=(const vec4 &v);

  vec3 operator+(const vec3 &b) const {
    return vec3(x + b.x, y + b.y, z + b.z);
  }
  vec3 operator*(double s) const { return vec3(x * s, y * s, z * s); }
  double dot(const vec3 &v) const { return x * v.x + y * v.y + z * v.z; }
  // Writes this x v into `out`.
  void cross(const vec3 &v, vec3 &out) const;
  double length() const;
  // Divides by the length and returns the length it had before.
  double normalise();
  // "vector x: <x> y: <y> z: <z>" on standard output.
  void print() const;
};

struct vec4 {
  double x = 0.0, y = 0.0, z = 0.0, t = 0.0;

  vec4() = default;
  vec4(double x_, double y_, double z_, double t_)
      : x(x_), y(y_), z(z_), t(t_) {}
  // A point: the fourth component is 1.
  vec4(const vec3 &v) : x(v.x), y(v.y), z(v.z), t(1.0) {}

  void print() const;
};
