// Vectors and plane shapes: conversions, the overlap tests and their strict
// boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/console.h"
#include "world/shape.h"
#include "world/vec.h"

TEST(Vec, ConversionsBetweenThreeAndFourComponents) {
  vec4 p(vec3(1, 2, 3));
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 2);
  EXPECT_EQ(p.z, 3);
  EXPECT_EQ(p.t, 1.0);

  vec3 q(vec4(1, 2, 3, 4));
  EXPECT_EQ(q.x, 1);
  EXPECT_EQ(q.y, 2);
  EXPECT_EQ(q.z, 3);

  vec3 r(9, 9, 9);
  r = vec4(5, 6, 7, 8);
  EXPECT_EQ(r.x, 5);
  EXPECT_EQ(r.y, 6);
  EXPECT_EQ(r.z, 7);
}

TEST(Vec, DistanceIsSymmetric) {
  EXPECT_EQ(vec2(0, 0).distance(vec2(3, 4)), 5.0);
  EXPECT_EQ(vec2(3, 4).distance(vec2(0, 0)), 5.0);
  EXPECT_EQ(vec2(-1, 2).distance(vec2(2, -2)), 5.0);
}

// Arithmetic operators between two vectors act on each component separately; multiplying by a
// scalar scales every component.
TEST(Vec, ArithmeticIsComponentWise) {
  vec2 d = vec2(5, 7) - vec2(2, 10);
  EXPECT_EQ(d.x, 3);
  EXPECT_EQ(d.y, -3);
  // vec2 times vec2 is a component-wise product, not a dot product: 2*4 = 8 and -3*5 = -15.
  vec2 m = vec2(2, -3) * vec2(4, 5);
  EXPECT_EQ(m.x, 8);
  EXPECT_EQ(m.y, -15);
  vec3 s = vec3(1, 2, 3) + vec3(10, 20, 30);
  EXPECT_EQ(s.y, 22);
  vec3 k = vec3(1, -2, 3) * 0.5;
  EXPECT_EQ(k.x, 0.5);
  EXPECT_EQ(k.y, -1);
  EXPECT_EQ(k.z, 1.5);
  // The dot product sums the component products: 4 - 10 + 18 = 12.
  EXPECT_EQ(vec3(1, 2, 3).dot(vec3(4, -5, 6)), 12);
}

TEST(Vec, NormaliseReturnsTheOldLength) {
  vec3 v(0, 3, 4);
  // normalise scales the vector in place and returns the length it had before, here sqrt(9 + 16) =
  // 5. The components then become 3/5 and 4/5, which are not exact in binary, so they are compared
  // within a few ULPs.
  EXPECT_EQ(v.normalise(), 5.0);
  EXPECT_EQ(v.x, 0.0);
  EXPECT_DOUBLE_EQ(v.y, 0.6);
  EXPECT_DOUBLE_EQ(v.z, 0.8);
  EXPECT_DOUBLE_EQ(v.length(), 1.0);
}

// cross writes its result into an out-parameter, and each output starts at 99 so a component left
// unwritten would fail. For the last case, (3*7 - 4*6, 4*5 - 2*7, 2*6 - 3*5) = (-3, 6, -3).
TEST(Vec, CrossProductKeepsTheMiddleSign) {
  struct {
    vec3 a, b, expected;
  } cases[] = {
      {vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1)},
      {vec3(0, 0, 1), vec3(1, 0, 0), vec3(0, 1, 0)},
      {vec3(0, 1, 0), vec3(0, 0, 1), vec3(1, 0, 0)},
      {vec3(2, 3, 4), vec3(5, 6, 7), vec3(-3, 6, -3)},
  };
  for (const auto &c : cases) {
    vec3 out(99, 99, 99);
    // cross is called on a const operand, so it must not change a.
    c.a.cross(c.b, out);
    EXPECT_EQ(out.x, c.expected.x);
    EXPECT_EQ(out.y, c.expected.y);
    EXPECT_EQ(out.z, c.expected.z);
  }
}

TEST(Vec, PrintWritesOneLineOnStandardOutput) {
  // Output is compared only after stop(), which ends the capture; nothing may reach standard
  // error.
  ConsoleCapture console;
  vec3(1, 2.5, -3).print();
  vec4(0.25, 0, 7, 1).print();
  console.stop();
  // Whole numbers print without a decimal point, and only vec4 prints the extra t field.
  EXPECT_EQ(console.out(), "vector x: 1 y: 2.5 z: -3\n"
                           "vector x: 0.25 y: 0 z: 7 t: 1\n");
  EXPECT_EQ(console.err(), "");
}

namespace {
void expectShape(const shape &s, double a, double b, double c, double d,
                 int type) {
  EXPECT_DOUBLE_EQ(s.a, a);
  EXPECT_DOUBLE_EQ(s.b, b);
  EXPECT_DOUBLE_EQ(s.c, c);
  EXPECT_DOUBLE_EQ(s.d, d);
  EXPECT_EQ(s.type, type);
}
} // namespace

TEST(Shape, Constructors) {
  expectShape(shape(), 0, 0, 0, 0, 0);
  expectShape(shape(1, 2, 3, 4, 1), 1, 2, 3, 4, 1);
  // The type keeps only its low byte, so 259 = 256 + 3 is stored as 3.
  expectShape(shape(1, 2, 3, 4, 259), 1, 2, 3, 4, 3); // stored as a byte
  // A circle keeps its centre in a and b and its radius in c; d is left at 0.
  expectShape(shape(vec2(2, -5), 0.5, 1), 2, -5, 0.5, 0, 1);
  // A three-component centre gives its x and z as the plane coordinates, and the height 7 is
  // dropped.
  expectShape(shape(vec3(2, 7, -5), 0.5, 1), 2, -5, 0.5, 0, 1);
  // Ground (0, 0) toward ground (0, 1): plane direction (0, -1).
  expectShape(shape(vec2(0, 0), vec2(0, 1), 3), 1, 0, 0, 0, 3);
}

TEST(Shape, SegmentsFromGroundAndFromSpaceAgree) {
  // The ground positions (1, 2) -> (4, 6) are the 3-D points (1, h, -2) ->
  // (4, h, -6).
  shape ground(vec2(1, 2), vec2(4, 6), 3);
  // The heights 9 and -3 differ from each other, yet the result matches the ground-built segment,
  // so height plays no part. The plane direction is (3, -4)/5, which gives a = 0.8, b = 0.6, c =
  // -(0.8*1 + 0.6*-2) = 0.4 and d = -(0.6*1 + 0.8*2) = -2.2.
  shape space(vec3(1, 9, -2), vec3(4, -3, -6), 3);
  expectShape(space, ground.a, ground.b, ground.c, ground.d, 3);
  // The start point is on the line at distance 0; the end 5 along it.
  const vec2 start(1, -2), end(4, -6);
  EXPECT_NEAR(lineValue(start, ground.a, ground.b, ground.c), 0.0, 1e-12);
  EXPECT_NEAR(lineValue(start, ground.b, -ground.a, ground.d), 0.0, 1e-12);
  EXPECT_NEAR(lineValue(end, ground.a, ground.b, ground.c), 0.0, 1e-12);
  // (b, -a, d) measures distance along the segment: 0.6*4 + 0.8*6 - 2.2 = 5, the segment's length.
  EXPECT_NEAR(lineValue(end, ground.b, -ground.a, ground.d), 5.0, 1e-12);
}

TEST(Shape, LineValue) {
  // lineValue evaluates A*x + B*y + C: 4*2 + 5*3 + 6 = 29.
  EXPECT_EQ(lineValue(vec2(2, 3), 4, 5, 6), 29.0);
  EXPECT_EQ(lineValue(vec2(-1, 0.5), 2, -4, 1), -3.0);
}

// A rectangle stores its low corner in a, b and its high corner in c, d. Points on any edge, or
// exactly on a circle's rim, count as outside.
TEST(Shape, ContainmentIsStrict) {
  shape box(0, 0, 2, 1, 0);
  EXPECT_TRUE(rectContains(box, vec2(1, 0.5)));
  EXPECT_FALSE(rectContains(box, vec2(0, 0.5)));
  EXPECT_FALSE(rectContains(box, vec2(2, 0.5)));
  EXPECT_FALSE(rectContains(box, vec2(1, 0)));
  EXPECT_FALSE(rectContains(box, vec2(1, 1)));
  shape ring(vec2(0, 0), 1.0, 1);
  EXPECT_TRUE(circleContains(ring, vec2(0.999, 0)));
  EXPECT_FALSE(circleContains(ring, vec2(1, 0)));
  EXPECT_FALSE(circleContains(ring, vec2(0, -1)));
}

namespace {
// A circle whose fourth value is -1 never intersects anything, in either argument order. This
// holds even when a rectangle surrounds it.
const shape kOff = shape(0, 0, 0, -1.0, 1); // a disabled circle

// Segments along the plane X axis from the origin.
shape shortSegment() { return shape(vec3(0, 0, 0), vec3(1, 0, 0), 2); }
// Both segments start at the origin and point the same way, so only the type sets their length.
// The cases below show length 0.5 for type 2 and 6 for type 3.
shape longSegment() { return shape(vec3(0, 0, 0), vec3(1, 0, 0), 3); }
// circleAt takes plane coordinates directly and does no ground-to-plane conversion.
shape circleAt(double X, double Z, double r) { return shape(vec2(X, Z), r, 1); }
} // namespace

// Rectangle pairs and segment pairs always count as hits, however far apart. A circle meets a
// rectangle only when its centre or a corner lies strictly inside the other; crossing an edge
// alone is a miss. Against a segment, a circle must lie strictly within r of the segment's length
// and of its line: at 6.24 with r = 0.25 it hits, at 6.25 it misses.
TEST(Shape, Intersects) {
  struct {
    const char *what;
    shape a, b;
    bool hit;
  } cases[] = {
      {"circles exactly 2 apart", circleAt(0, 0, 1), circleAt(2, 0, 1), false},
      {"circles 1.999 apart", circleAt(0, 0, 1), circleAt(1.999, 0, 1), true},
      {"disabled circle first, rect around it", kOff, shape(-1, -1, 1, 1, 0),
       false},
      {"disabled circle second, rect around it", shape(-1, -1, 1, 1, 0), kOff,
       false},
      {"disabled vs circle", kOff, circleAt(0, 0, 5), false},
      {"circle vs disabled", circleAt(0, 0, 5), kOff, false},
      {"disabled vs segment", kOff, longSegment(), false},
      {"segment vs disabled", longSegment(), kOff, false},
      {"rects far apart", shape(-50, -50, -49, -49, 0),
       shape(40, 40, 41, 41, 0), true},
      {"circle across a long edge", circleAt(5, -0.5, 0.8),
       shape(0, 0, 10, 1, 0), false},
      {"rect vs circle across a long edge", shape(0, 0, 10, 1, 0),
       circleAt(5, -0.5, 0.8), false},
      {"circle holding a corner", circleAt(-0.5, -0.5, 0.8),
       shape(0, 0, 10, 1, 0), true},
      {"circle centred inside", circleAt(5, 0.5, 0.1), shape(0, 0, 10, 1, 0),
       true},
      {"short segment reaches 0.5 + r", shortSegment(), circleAt(0.74, 0, 0.25),
       true},
      {"short segment ends at 0.5 + r", shortSegment(), circleAt(0.75, 0, 0.25),
       false},
      {"short segment, circle 0.55", shortSegment(), circleAt(0.55, 0, 0.1),
       true},
      {"short segment, circle 0.65", shortSegment(), circleAt(0.65, 0, 0.1),
       false},
      {"circle first, short segment", circleAt(0.55, 0, 0.1), shortSegment(),
       true},
      {"long segment reaches 6 + r", longSegment(), circleAt(6.24, 0, 0.25),
       true},
      {"long segment ends at 6 + r", longSegment(), circleAt(6.25, 0, 0.25),
       false},
      {"long segment, r behind the start", longSegment(),
       circleAt(-0.24, 0, 0.25), true},
      {"long segment, beyond r behind", longSegment(), circleAt(-0.25, 0, 0.25),
       false},
      {"long segment, within r sideways", longSegment(),
       circleAt(3, 0.24, 0.25), true},
      {"long segment, r sideways", longSegment(), circleAt(3, -0.25, 0.25),
       false},
      {"two segments", shortSegment(), longSegment(), true},
      {"two segments far apart", shape(vec3(40, 0, 40), vec3(41, 0, 40), 2),
       shape(vec3(-40, 0, -40), vec3(-40, 0, -41), 3), true},
      {"long segment crossing a rect", longSegment(), shape(2, -1, 3, 1, 0),
       true},
      {"rect crossed by a long segment", shape(2, -1, 3, 1, 0), longSegment(),
       true},
      {"rect beyond the long segment", longSegment(), shape(7, -1, 8, 1, 0),
       false},
      {"rect beside the long segment", longSegment(), shape(2, 0.1, 3, 2, 0),
       false},
      {"short segment crossing a rect", shortSegment(),
       shape(0.2, -1, 0.4, 1, 0), true},
      {"rect beyond the short segment", shortSegment(),
       shape(0.6, -1, 0.8, 1, 0), false},
      // Only corners count: a rect that holds the whole segment, with every
      // corner before or after it, is not hit.
      {"rect around the whole segment", longSegment(), shape(-1, -1, 7, 1, 0),
       false},
  };
  // Each failure is labelled with its case's description.
  for (const auto &c : cases)
    EXPECT_EQ(intersects(c.a, c.b), c.hit) << c.what;
}

// The -1 marker disables only circles, so a segment that happens to have d = -1 still hits.
TEST(Shape, ASegmentWhoseFourthValueIsMinusOneIsNotDisabled) {
  // From plane (1, 0) toward (2, 0): d = -(1 * 1 - 0) = -1 exactly.
  shape s(vec3(1, 0, 0), vec3(2, 0, 0), 3);
  // This is an ASSERT so the checks below run only when d really is -1.
  ASSERT_EQ(s.d, -1.0);
  // The centre lies 0.3 along the segment from its start at plane (1, 0).
  EXPECT_TRUE(intersects(s, circleAt(1.3, 0, 0.1)));
  EXPECT_TRUE(intersects(circleAt(1.3, 0, 0.1), s));
  EXPECT_TRUE(intersects(shape(1.5, -1, 2, 1, 0), s));
  EXPECT_FALSE(intersects(s, kOff));
}

TEST(Shape, SegmentMeetsRectSeesTheWholeSegment) {
  // The unit direction is (1, 1)/sqrt 2, so over length 6 the segment reaches about (4.24, 4.24).
  // A rectangle starting at 3 lies within reach; one starting at 4.3 lies beyond it.
  const shape diagonal(vec3(0, 0, 0), vec3(1, 0, 1), 3);
  // This segment runs along plane x = 0.3 in the +z direction, so rectangles spanning that x are
  // met and those starting at 0.4 are not.
  const shape upright(vec3(0.3, 0, 0), vec3(0.3, 0, 1), 3);
  struct {
    const char *what;
    shape s, r;
    bool meets;
  } cases[] = {
      {"inside the whole grid", longSegment(), shape(-50, -50, 50, 50, 0),
       true},
      {"short, inside the whole grid", shortSegment(),
       shape(-50, -50, 50, 50, 0), true},
      {"crossing a rect", longSegment(), shape(2, -1, 3, 1, 0), true},
      {"inside a rect", longSegment(), shape(-1, -1, 7, 1, 0), true},
      {"ending on its edge", longSegment(), shape(6, -1, 7, 1, 0), true},
      {"beyond the end", longSegment(), shape(6.1, -1, 7, 1, 0), false},
      {"short, beyond its end", shortSegment(), shape(0.6, -1, 1, 1, 0), false},
      {"behind the start", longSegment(), shape(-2, -1, -0.1, 1, 0), false},
      {"beside it", longSegment(), shape(2, 0.1, 3, 2, 0), false},
      {"diagonal, within reach", diagonal, shape(3, 3, 5, 5, 0), true},
      {"diagonal, out of reach", diagonal, shape(4.3, 4.3, 6, 6, 0), false},
      {"diagonal, off to the side", diagonal, shape(0.5, -2, 1, -1, 0), false},
      {"upright, ahead", upright, shape(0, 2, 1, 3, 0), true},
      {"upright, beside", upright, shape(0.4, 2, 1, 3, 0), false},
  };
  // A failing case is reported by its description.
  for (const auto &c : cases)
    EXPECT_EQ(segmentMeetsRect(c.s, c.r), c.meets) << c.what;
}
