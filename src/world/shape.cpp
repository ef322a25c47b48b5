/*
 * Builds the ground-plane collision footprints and decides whether two of them overlap. A segment
 * is stored as a normalised line: for a plane point W, lineValue(W, a, b, c) is its signed
 * distance across the line, and lineValue(W, b, -a, d) is its distance along the segment from the
 * start point. Circle and rectangle tests compare plain coordinates. intersects picks the test
 * from the two type bytes, so either argument order reaches the same test.
 */
#include "world/shape.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
const double kShortSegment = 0.5;
const double kLongSegment = 6.0;

double segmentLength(const shape &s) {
  return s.type == 2 ? kShortSegment : kLongSegment;
}

bool isDisabled(const shape &circle) { return circle.d == -1.0; }
} // namespace

// A zero-length segment (p == q) divides by zero and yields NaN
// coefficients; no caller builds one, and a NaN segment simply hits nothing.
shape::shape(vec2 p, vec2 q, int type_) : type(static_cast<uint8_t>(type_)) {
  // Take ground p (0,0) and q (3,4): L is 5, a is 0.8, b is 0.6, and c and d are 0. The plane
  // direction (b, -a) = (0.6, -0.8) is ground (0.6, 0.8), and c and d make both line values zero
  // at the plane start point (p.x, -p.y).
  double dy = q.y - p.y;
  double dx = q.x - p.x;
  double L = std::hypot(dx, dy);
  a = dy / L;
  b = dx / L;
  c = p.y * b - p.x * a;
  d = -(p.y * a + p.x * b);
}

shape::shape(vec3 p, vec3 q, int type_) : type(static_cast<uint8_t>(type_)) {
  double dz = p.z - q.z;
  double dx = q.x - p.x;
  double L = std::hypot(dx, dz);
  a = dz / L;
  b = dx / L;
  c = -(p.x * a + p.z * b);
  d = -(p.x * b - p.z * a);
}

shape::shape(vec2 centre, double radius, int type_)
    : a(centre.x), b(centre.y), c(radius), d(0.0),
      type(static_cast<uint8_t>(type_)) {}

shape::shape(vec3 centre, double radius, int type_)
    : a(centre.x), b(centre.z), c(radius), d(0.0),
      type(static_cast<uint8_t>(type_)) {}

double lineValue(vec2 W, double p, double q, double r) {
  return W.x * p + W.y * q + r;
}

bool circleContains(shape C, vec2 W) {
  return C.c > std::sqrt((C.a - W.x) * (C.a - W.x) + (C.b - W.y) * (C.b - W.y));
}

bool rectContains(shape R, vec2 W) {
  return W.x > R.a && R.c > W.x && W.y > R.b && R.d > W.y;
}

bool circleCircle(shape C1, shape C2) {
  return C1.c + C2.c > std::sqrt((C1.a - C2.a) * (C1.a - C2.a) +
                                 (C1.b - C2.b) * (C1.b - C2.b));
}

bool circleRect(shape C, shape R) {
  const vec2 corners[4] = {vec2(R.a, R.b), vec2(R.a, R.d), vec2(R.c, R.b),
                           vec2(R.c, R.d)};
  for (const vec2 &k : corners)
    if (circleContains(C, k))
      return true;
  return rectContains(R, vec2(C.a, C.b));
}

// Every rectangle overlaps every rectangle: scenery relies on it to be listed
// in all nine cells of its block.
bool rectRect(shape, shape) { return true; }

// Looks only at the four corners. It returns true once the corners seen so far lie on both sides
// of the segment's line and one of them projects strictly between 0 and len along it. The loop
// stops at the first corner where both hold.
bool segmentRect(shape S, shape R) {
  const double len = segmentLength(S);
  const vec2 corners[4] = {vec2(R.a, R.b), vec2(R.a, R.d), vec2(R.c, R.b),
                           vec2(R.c, R.d)};
  bool firstSide = false, sidesDiffer = false, within = false;
  for (int i = 0; i < 4; ++i) {
    bool side = lineValue(corners[i], S.a, S.b, S.c) > 0.0;
    double t = lineValue(corners[i], S.b, -S.a, S.d);
    if (i == 0)
      firstSide = side;
    else if (side != firstSide)
      sidesDiffer = true;
    if (t > 0.0 && t < len)
      within = true;
    if (sidesDiffer && within)
      return true;
  }
  return false;
}

bool segmentMeetsRect(shape S, shape R) {
  // The start point P and direction u recovered from the coefficients, then
  // the segment P + t u, 0 <= t <= len, clipped against both slabs of R.
  const double ux = S.b, uz = -S.a;
  const double px = -(S.a * S.c + S.b * S.d), pz = S.a * S.d - S.b * S.c;
  double t0 = 0.0, t1 = segmentLength(S);
  // One slab of the clip narrows [t0, t1] to the parameters inside lo..hi. A direction parallel to
  // the slab keeps the interval only if the start already lies inside. Take start (0,0), u (1,0),
  // len 6 and a rectangle with x 2..3 and z -1..1: the x slab gives [2,3], the z slab is parallel
  // with 0 inside, so the result is true.
  auto clip = [&t0, &t1](double p, double u, double lo, double hi) {
    if (u == 0.0)
      return lo <= p && p <= hi;
    double ta = (lo - p) / u, tb = (hi - p) / u;
    if (ta > tb)
      std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    return t0 <= t1;
  };
  return clip(px, ux, R.a, R.c) && clip(pz, uz, R.b, R.d);
}

bool segmentCircle(shape S, shape C) {
  const double len = segmentLength(S);
  vec2 W(C.a, C.b);
  // s is the centre's distance across the line and t its distance along it. Overlap needs |s| <
  // radius and t within radius of [0, len]. With len 0.5, radius 0.3, s 0.1 and t 0.7, the result
  // is true because 0.7 < 0.8.
  double s = lineValue(W, S.a, S.b, S.c);
  double t = lineValue(W, S.b, -S.a, S.d);
  return -C.c < s && s < C.c && -C.c < t && t < len + C.c;
}

// Type 0 is a rectangle, 1 a circle and any other type a segment. Any pairing with a disabled
// circle returns false, and two segments always return true.
bool intersects(shape A, shape B) {
  if (A.type == 0) {
    if (B.type == 0)
      return rectRect(A, B);
    if (B.type == 1)
      return isDisabled(B) ? false : circleRect(B, A);
    return segmentRect(B, A);
  }
  if (A.type == 1) {
    if (isDisabled(A))
      return false;
    if (B.type == 0)
      return circleRect(A, B);
    if (B.type == 1)
      return isDisabled(B) ? false : circleCircle(A, B);
    return segmentCircle(B, A);
  }
  if (B.type == 0)
    return segmentRect(A, B);
  if (B.type == 1)
    return isDisabled(B) ? false : segmentCircle(A, B);
  return true;
}
