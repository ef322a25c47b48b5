// Shared helpers of the effect tests: replaying random draws (record what
// rand() will return after srand(seed), then seed again so the code under test
// sees the same values) and comparing vectors.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "world/vec.h"

// The next n values of rand() after srand(seed); rand() is re-seeded with
// `seed` on return.
inline std::vector<int> replay(unsigned seed, int n) {
  srand(seed);
  std::vector<int> d(n);
  for (int &v : d)
    v = rand();
  srand(seed);
  return d;
}

// The first seed from 1 whose first n draws satisfy `wanted`; rand() is left
// seeded with it. Lets a test reach a particular random outcome through the
// real constructor instead of overwriting fields. Gives up after 100000
// seeds and returns 0 (the caller's checks on the outcome then fail).
inline unsigned
seedWhere(int n, const std::function<bool(const std::vector<int> &)> &wanted) {
  for (unsigned seed = 1; seed <= 100000; seed++) {
    std::vector<int> d = replay(seed, n);
    if (wanted(d))
      return seed;
  }
  return 0;
}

// True when the next rand() is `expected`, i.e. nothing drew in between.
inline bool nextDrawIs(int expected) { return rand() == expected; }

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
