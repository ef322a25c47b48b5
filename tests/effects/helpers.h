// Shared helpers of the effect tests: burst directions and comparing vectors
// (the scripted draws come from the support library's draws.h).
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "draws.h"

#include "world/vec.h"

// The unit direction of a burst with angles in whole degrees.
inline vec3 direction(double thetaDeg, double phiDeg) {
  const double rad = 0.01745329;
  double t = thetaDeg * rad, p = phiDeg * rad;
  return vec3(std::sin(t) * std::cos(p), std::sin(p),
              std::cos(t) * std::cos(p));
}

inline void expectNear(const vec3 &got, const vec3 &want, double tol = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}
