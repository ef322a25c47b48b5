// Small single-precision vectors and quaternions for building models.
#pragma once

struct vec3f {
  float x = 0, y = 0, z = 0;
};
vec3f operator+(vec3f a, vec3f b);
vec3f operator-(vec3f a, vec3f b);
vec3f operator*(vec3f a, float k);
float dot(vec3f a, vec3f b);
vec3f cross(vec3f a, vec3f b);
vec3f normalized(vec3f a);
float length(vec3f a);

struct quatf {
  float x = 0, y = 0, z = 0, w = 1;
};
quatf operator*(quatf a, quatf b);
quatf axisAngle(vec3f axis, float degrees);
// Pitch about x, then roll about y, then yaw about z (degrees).
quatf euler(float pitch, float roll = 0, float yaw = 0);
vec3f rotate(quatf q, vec3f v);
