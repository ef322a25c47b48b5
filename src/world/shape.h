// Collision footprints on the ground plane seen from above, and the overlap
// tests between them. A plane point is (X, Z) = (ground x, -ground y).
//
//   type 0  rectangle  a=x1 b=z1 c=x2 d=z2 (x1 < x2, z1 < z2)
//   type 1  circle     a=X  b=Z  c=radius d=0, or -1.0 when disabled
//   other   segment    a, b, c, d line coefficients; type 2 is 0.5 long,
//                      every other type 6.0 long
#pragma once
#include <cstdint>

#include "world/vec.h"

struct shape {
  double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
  uint8_t type = 0;

  shape() = default;
  shape(double a_, double b_, double c_, double d_, int type_)
      : a(a_), b(b_), c(c_), d(d_), type(static_cast<uint8_t>(type_)) {}
  // Segment from ground position p toward ground position q.
  shape(vec2 p, vec2 q, int type_);
  // Segment from 3-D point p toward 3-D point q (their x and z).
  shape(vec3 p, vec3 q, int type_);
  // Circle; the vec2 is already a plane point (callers pass (x, -y)).
  shape(vec2 centre, double radius, int type_);
  // Circle around a 3-D point's x and z.
  shape(vec3 centre, double radius, int type_);
};

// The disabled circle: overlaps nothing. Effects use it before they collide.
inline shape disabledCircle() { return shape(0.0, 0.0, 0.0, -1.0, 1); }

double lineValue(vec2 W, double p, double q, double r);
bool circleContains(shape C, vec2 W);
bool rectContains(shape R, vec2 W);
bool circleCircle(shape C1, shape C2);
bool circleRect(shape C, shape R);
bool rectRect(shape R1, shape R2);
bool segmentRect(shape S, shape R);
bool segmentCircle(shape S, shape C);
// Whether any point of the segment lies in the closed rectangle. Unlike
// segmentRect, which looks only at the rectangle's corners, this sees a
// segment that lies wholly inside a large rectangle; the grid uses it to
// decide which cells a segment can reach.
bool segmentMeetsRect(shape S, shape R);
// The only overlap test the rest of the game calls.
bool intersects(shape A, shape B);
