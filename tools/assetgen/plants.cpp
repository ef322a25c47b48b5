// The palm tree (drawn at scale 1, 3 to 4 units tall) and the flowering bush
// (scale 0.5): drawn lit, coloured by their material libraries, with normals
// but no texture coordinates.
#include <cmath>
#include <stdexcept>

#include "noise.h"
#include "plants.h"

namespace {

const float kPi = 3.14159265f;

// A point on a circle of the given radius in the xz plane, at height y.
vec3f polar(float radius, float angle, float y) {
  return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

// A small sphere (for coconuts): two poles and rings between them.
void ball(objModel &m, const std::string &mtl, vec3f c, float r) {
  const int sides = 6, stacks = 4;
  // Each ball face passes one index list as both its vertex and normal indices, so the two arrays
  // must be the same length beforehand. In palmTree the trunk adds them in step, and the fronds,
  // which add one normal per four vertices, come after the coconuts.
  if (m.v.size() != m.vn.size())
    throw std::logic_error("ball() needs as many normals as vertices so far");
  auto vert = [&](vec3f d) {
    m.addNormal(d);
    return m.addVertex(c + d * r);
  };
  // Vertices and normals are added in step, so their indices match.
  int top = vert({0, 1, 0});
  std::vector<std::vector<int>> rings;
  for (int i = 1; i < stacks; ++i) {
    rings.emplace_back();
    for (int k = 0; k < sides; ++k) {
      // a is the angle down from the top pole: with 4 stacks the three rings sit at 45, 90 and 135
      // degrees, each with 6 points around.
      float a = kPi * i / stacks, b = 2 * kPi * k / sides;
      rings.back().push_back(vert(
          {std::sin(a) * std::cos(b), std::cos(a), std::sin(a) * std::sin(b)}));
    }
  }
  int bottom = vert({0, -1, 0});
  for (int k = 0; k < sides; ++k) {
    size_t k0 = size_t(k), k1 = size_t((k + 1) % sides);
    std::vector<int> f = {top, rings.front()[k1], rings.front()[k0]};
    // Using the centre as the inside point makes every face wind outward, whatever corner order is
    // given.
    m.addFace(mtl, f, {}, f, c);
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
      f = {rings[i][k0], rings[i][k1], rings[i + 1][k1], rings[i + 1][k0]};
      m.addFace(mtl, f, {}, f, c);
    }
    f = {bottom, rings.back()[k0], rings.back()[k1]};
    m.addFace(mtl, f, {}, f, c);
  }
}

} // namespace

objModel palmTree() {
  objModel m;
  m.form = faceForm::normals;
  m.mtllib = "palm-arecaceae.mtl";
  // Trunk: a gently leaning column of swollen rings.
  auto axis = [](float t) {
    // t runs from 0 at the base to 1 at the top. The squared terms make the lean grow toward the
    // top, which ends at (0.5, 3.3, 0.12).
    return vec3f{0.5f * t * t, 3.3f * t, 0.12f * t * t};
  };
  const int rings = 14, sides = 8;
  std::vector<std::vector<int>> v(rings + 1), n(rings + 1);
  for (int i = 0; i <= rings; ++i) {
    float t = float(i) / rings;
    // The radius tapers from 0.16 to 0.09, with odd rings swollen by 1.12 and even rings pinched
    // to 0.95. Ring 1 (t = 1/14) gets (0.16 - 0.005) * 1.12, about 0.174.
    float r = (0.16f - 0.07f * t) * (i % 2 ? 1.12f : 0.95f);
    for (int k = 0; k < sides; ++k) {
      float a = 2 * kPi * k / sides;
      // The normal tilts up by 0.1 before addNormal normalizes it, while the vertex offset uses
      // only its x and z.
      vec3f d{std::cos(a), 0.1f, std::sin(a)};
      v[size_t(i)].push_back(m.addVertex(axis(t) + vec3f{d.x * r, 0, d.z * r}));
      n[size_t(i)].push_back(m.addNormal(d));
    }
  }
  for (int i = 0; i < rings; ++i)
    for (int k = 0; k < sides; ++k) {
      int k1 = (k + 1) % sides;
      // The inside point is the axis at the band's mid-height, so each trunk quad winds outward.
      vec3f mid = axis((i + 0.5f) / rings);
      m.addFace("trunk",
                {v[size_t(i)][size_t(k)], v[size_t(i)][size_t(k1)],
                 v[size_t(i) + 1][size_t(k1)], v[size_t(i) + 1][size_t(k)]},
                {},
                {n[size_t(i)][size_t(k)], n[size_t(i)][size_t(k1)],
                 n[size_t(i) + 1][size_t(k1)], n[size_t(i) + 1][size_t(k)]},
                mid);
    }
  vec3f top = axis(1) + vec3f{0, 0.05f, 0};
  // Three coconuts about 2.1 radians apart, 0.14 out from the crown and 0.17 below it.
  for (int c = 0; c < 3; ++c)
    ball(m, "coconut", top + polar(0.14f, c * 2.1f, -0.17f), 0.1f);
  // Fronds: arched, folded along the rib, tapering to a point.
  const int fronds = 9, segs = 8;
  for (int f = 0; f < fronds; ++f) {
    // The fronds are spaced 40 degrees apart and jittered by up to ±0.15 radians. The hash is
    // keyed by frond index and the fixed 77, so every run gives the same tree.
    float az = 2 * kPi * f / fronds + 0.3f * (hashUnit(f, 1, 77) - 0.5f);
    float len = 1.8f + 0.4f * hashUnit(f, 2, 77);
    float lift = 0.5f + 0.3f * hashUnit(f, 3, 77);
    vec3f dir{std::cos(az), 0, std::sin(az)},
        side{-std::sin(az), 0, std::cos(az)};
    std::string mtl = f % 2 ? "frondDark" : "frond";
    std::vector<vec3f> spine;
    for (int j = 0; j <= segs; ++j) {
      float l = float(j) / segs;
      // The height term rises and then falls. With lift 0.5, the tip (l = 1) sits (0.5 - 1.3) *
      // 0.8 * len, that is 0.64 len, below the crown, so the frond droops.
      spine.push_back(top + dir * (len * l) +
                      vec3f{0, (lift * l - 1.3f * l * l) * len * 0.8f, 0});
    }
    // s picks the left or the right half-blade on either side of the rib.
    for (int s : {-1, 1})
      for (int j = 0; j < segs; ++j) {
        float l0 = float(j) / segs, l1 = float(j + 1) / segs;
        // The width is 0.02 at the base, about 0.38 near l = 0.45, and back to about 0.02 from l =
        // 1/1.1 onward, where the sine argument clamps to pi.
        auto width = [](float l) {
          return 0.36f *
                     std::pow(std::sin(kPi * std::fmin(l * 1.1f, 1.0f)), 0.6f) +
                 0.02f;
        };
        auto edge = [&](int jj, float l) {
          float w = width(l);
          // Lowering each edge by 0.35 of its width folds the blade down from the rib.
          return spine[size_t(jj)] + side * (w * s) + vec3f{0, -0.35f * w, 0};
        };
        vec3f a = spine[size_t(j)], b = spine[size_t(j) + 1],
              c = edge(j + 1, l1), d = edge(j, l0);
        // The quad's normal is flipped upward if needed, and the same direction becomes the inside
        // point below.
        vec3f nrm = normalized(cross(b - a, d - a));
        if (nrm.y < 0)
          nrm = nrm * -1;
        // One flat normal serves all four corners. The vertices are fresh for each quad, so
        // neighbouring quads share no corners and the shading stays faceted.
        int ni = m.addNormal(nrm);
        int ia = m.addVertex(a), ib = m.addVertex(b), ic = m.addVertex(c),
            id = m.addVertex(d);
        vec3f centre = (a + b + c + d) * 0.25f;
        // Putting the inside point one normal below the centre makes the winding face along nrm.
        m.addFace(mtl, {ia, ib, ic, id}, {}, {ni, ni, ni, ni}, centre - nrm);
      }
  }
  return m;
}

std::vector<mtlEntry> palmMaterials() {
  return {{"trunk", {0.42f, 0.3f, 0.18f}, {0.55f, 0.4f, 0.24f}, 4},
          {"frond", {0.2f, 0.5f, 0.14f}, {0.3f, 0.7f, 0.2f}, 8},
          {"frondDark", {0.12f, 0.38f, 0.1f}, {0.2f, 0.55f, 0.14f}, 8},
          {"coconut", {0.35f, 0.28f, 0.1f}, {0.45f, 0.36f, 0.12f}, 16}};
}

objModel bush() {
  objModel m;
  m.form = faceForm::normals;
  m.mtllib = "veg.mtl";
  const int leaves = 18, segs = 5;
  for (int i = 0; i < leaves; ++i) {
    // Stepping by 0.618034 of a turn per leaf spreads the 18 leaves evenly around the stem, before
    // the hash jitter is added.
    float az = 2 * kPi * (i * 0.618034f) + 0.4f * hashUnit(i, 1, 88);
    float elev = 0.55f + 0.7f * hashUnit(i, 2, 88);
    float len = 0.85f + 0.4f * hashUnit(i, 3, 88);
    vec3f dir{std::cos(az) * std::cos(elev), std::sin(elev),
              std::sin(az) * std::cos(elev)};
    // The elevation stays below 1.25 radians, under a right angle, so dir is never vertical and
    // this cross product never vanishes.
    vec3f side = normalized(cross(dir, {0, 1, 0}));
    vec3f base{0.08f * std::cos(az * 3), 0.05f, 0.08f * std::sin(az * 3)};
    std::vector<vec3f> spine;
    for (int j = 0; j <= segs; ++j) {
      float l = float(j) / segs;
      spine.push_back(base + dir * (len * l) +
                      vec3f{0, -0.35f * l * l * len, 0});
    }
    std::string mtl = i % 3 == 0 ? "leafDark" : "leaf";
    for (int s : {-1, 1})
      for (int j = 0; j < segs; ++j) {
        auto edge = [&](int jj) {
          float l = float(jj) / segs;
          // The half-width is about 0.10 at the base (sin 0.15π ≈ 0.454) and 0.01 at the tip.
          float w = 0.2f * std::sin(kPi * (0.15f + 0.85f * l)) + 0.01f;
          return spine[size_t(jj)] + side * (w * s) + vec3f{0, -0.06f * w, 0};
        };
        vec3f a = spine[size_t(j)], b = spine[size_t(j) + 1], c = edge(j + 1),
              d = edge(j);
        vec3f nrm = normalized(cross(b - a, d - a));
        if (nrm.y < 0)
          nrm = nrm * -1;
        int ni = m.addNormal(nrm);
        vec3f centre = (a + b + c + d) * 0.25f;
        // The elements of a braced list are evaluated left to right, so the four vertices are
        // added in a, b, c, d order.
        m.addFace(
            mtl,
            {m.addVertex(a), m.addVertex(b), m.addVertex(c), m.addVertex(d)},
            {}, {ni, ni, ni, ni}, centre - nrm);
      }
    // Leaves 1, 5, 9, 13 and 17 each get a flower, five in all.
    if (i % 4 == 1) {
      // A small five-petalled flower near the leaf's tip.
      vec3f c = spine[size_t(segs) - 1] + vec3f{0, 0.08f, 0};
      int up = m.addNormal({0, 1, 0});
      int centre = m.addVertex(c + vec3f{0, 0.01f, 0});
      for (int p = 0; p < 5; ++p) {
        // Each petal is a quad of the shared centre, two side points 0.55 radians either side at
        // radius 0.16, and a tip at 0.2 raised 0.02.
        float a0 = 2 * kPi * p / 5, a1 = a0 + 0.55f, a2 = a0 - 0.55f;
        m.addFace("flower",
                  {centre, m.addVertex(c + polar(0.16f, a1, 0)),
                   m.addVertex(c + polar(0.2f, a0, 0.02f)),
                   m.addVertex(c + polar(0.16f, a2, 0))},
                  {}, {up, up, up, up}, c - vec3f{0, 1, 0});
      }
      std::vector<int> heart, hn;
      for (int p = 0; p < 5; ++p) {
        heart.push_back(m.addVertex(c + polar(0.05f, 2 * kPi * p / 5, 0.03f)));
        hn.push_back(up);
      }
      // The heart is a pentagon 0.03 above the flower. Its inside point lies below, so it faces up
      // like the petals.
      m.addFace("flowerHeart", heart, {}, hn, c - vec3f{0, 1, 0});
    }
  }
  return m;
}

std::vector<mtlEntry> bushMaterials() {
  return {{"leaf", {0.22f, 0.55f, 0.16f}, {0.32f, 0.72f, 0.22f}, 8},
          {"leafDark", {0.12f, 0.4f, 0.14f}, {0.18f, 0.55f, 0.2f}, 8},
          {"flower", {0.8f, 0.2f, 0.45f}, {0.95f, 0.3f, 0.55f}, 12},
          {"flowerHeart", {0.9f, 0.8f, 0.2f}, {1.0f, 0.9f, 0.3f}, 12}};
}
