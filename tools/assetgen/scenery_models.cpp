// Hut, rocks and the sea plane, and the writer of every scenery model. Sizes
// are in the units the game draws each model with: the palm at scale 1, the hut
// at 0.04, the rocks at 0.009, the bush at 0.5; the sea plane is stretched 8
// times on x and z.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "noise.h"
#include "obj.h"
#include "output.h"
#include "plants.h"

namespace {

const float kPi = 3.14159265f;

vec3f polar(float radius, float angle, float y) {
  return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

// Texture rows of the hut picture (counted from the top of 256).
float hutRow(float row) { return 1.0f - row / 256.0f; }

objModel hut() {
  objModel m;
  m.form = faceForm::full;
  const int sides = 20;
  const float wallR = 24, wallH = 34, eaveR = 33, eaveY = 31, apexY = 74;
  auto ringOf = [&](float r, float y, float rowV, float uRepeats,
                    vec3f (*normal)(float, float), float slope) {
    std::vector<std::array<int, 3>> out;
    for (int k = 0; k <= sides; ++k) {
      float a = 2 * kPi * k / sides;
      out.push_back({m.addVertex(polar(r, a, y)),
                     m.addTexCoord(uRepeats * k / sides, rowV),
                     m.addNormal(normal(a, slope))});
    }
    return out;
  };
  auto radial = [](float a, float) {
    return vec3f{std::cos(a), 0, std::sin(a)};
  };
  auto conic = [](float a, float slope) {
    return vec3f{std::cos(a), slope, std::sin(a)};
  };
  auto band = [&](const std::vector<std::array<int, 3>> &lo,
                  const std::vector<std::array<int, 3>> &hi, vec3f inside) {
    for (int k = 0; k < sides; ++k) {
      std::vector<int> v, t, n;
      for (const auto &c : {lo[size_t(k)], lo[size_t(k) + 1], hi[size_t(k) + 1],
                            hi[size_t(k)]}) {
        v.push_back(c[0]);
        t.push_back(c[1]);
        n.push_back(c[2]);
      }
      m.addFace("", v, t, n, inside);
    }
  };
  // Mud walls, then the thatch cone in two bands so it sags a little.
  band(ringOf(wallR, 0, hutRow(250), 4, radial, 0),
       ringOf(wallR, wallH, hutRow(140), 4, radial, 0), {0, wallH / 2, 0});
  float slope = eaveR / (apexY - eaveY);
  auto eave = ringOf(eaveR, eaveY, hutRow(114), 6, conic, slope);
  auto mid = ringOf(eaveR * 0.52f, eaveY + (apexY - eaveY) * 0.5f - 2,
                    hutRow(60), 6, conic, slope);
  auto tip = ringOf(2.5f, apexY - 2, hutRow(8), 6, conic, slope);
  band(eave, mid, {0, eaveY - 10, 0});
  band(mid, tip, {0, eaveY, 0});
  // Underside of the roof, seen from below the eaves.
  auto under = ringOf(wallR, wallH, hutRow(100), 6, conic, -slope);
  auto eaveBelow = ringOf(eaveR, eaveY, hutRow(110), 6, conic, -slope);
  band(under, eaveBelow, {0, 80, 0});
  // A doorway facing the camera (+z), a dark panel just outside the wall.
  int nDoor = m.addNormal({0, 0, 1});
  std::vector<int> dv, dt;
  for (auto [x, y] :
       {std::pair{-6.5f, 0.0f}, {6.5f, 0.0f}, {6.5f, 22.0f}, {-6.5f, 22.0f}}) {
    dv.push_back(m.addVertex({x, y, std::sqrt(wallR * wallR - x * x) + 0.6f}));
    dt.push_back(m.addTexCoord(0.5f + x / 200, hutRow(128)));
  }
  m.addFace("", dv, dt, {nDoor, nDoor, nDoor, nDoor}, {0, 11, 0});
  return m;
}

float noise3(vec3f p, uint32_t seed) {
  // Value noise on a lattice, trilinear with smooth weights.
  float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
  float tx = p.x - fx, ty = p.y - fy, tz = p.z - fz;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  tz = tz * tz * (3 - 2 * tz);
  auto h = [&](int dx, int dy, int dz) {
    return hashUnit(uint32_t(int(fx) + dx + 1000),
                    uint32_t(int(fy) + dy + 1000),
                    uint32_t(int(fz) + dz + 1000) * 7919u + seed);
  };
  auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
  return lerp(lerp(lerp(h(0, 0, 0), h(1, 0, 0), tx),
                   lerp(h(0, 1, 0), h(1, 1, 0), tx), ty),
              lerp(lerp(h(0, 0, 1), h(1, 0, 1), tx),
                   lerp(h(0, 1, 1), h(1, 1, 1), tx), ty),
              tz);
}

// A lumpy boulder: a subdivided icosahedron pushed in and out by noise,
// squashed and flattened where it sits on the sand.
objModel boulder(vec3f stretch, uint32_t seed) {
  std::vector<vec3f> pts;
  std::vector<std::array<int, 3>> tris;
  const float t = (1 + std::sqrt(5.0f)) / 2;
  for (vec3f p : {vec3f{-1, t, 0},
                  {1, t, 0},
                  {-1, -t, 0},
                  {1, -t, 0},
                  {0, -1, t},
                  {0, 1, t},
                  {0, -1, -t},
                  {0, 1, -t},
                  {t, 0, -1},
                  {t, 0, 1},
                  {-t, 0, -1},
                  {-t, 0, 1}})
    pts.push_back(normalized(p));
  tris = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
          {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
          {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
          {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (int level = 0; level < 2; ++level) {
    std::map<std::pair<int, int>, int> cache;
    auto midpoint = [&](int a, int b) {
      auto key = std::minmax(a, b);
      auto it = cache.find(key);
      if (it != cache.end())
        return it->second;
      pts.push_back(normalized(pts[size_t(a)] + pts[size_t(b)]));
      return cache[key] = int(pts.size()) - 1;
    };
    std::vector<std::array<int, 3>> next;
    for (const auto &f : tris) {
      int a = midpoint(f[0], f[1]), b = midpoint(f[1], f[2]),
          c = midpoint(f[2], f[0]);
      next.push_back({f[0], a, c});
      next.push_back({f[1], b, a});
      next.push_back({f[2], c, b});
      next.push_back({a, b, c});
    }
    tris = next;
  }
  for (vec3f &p : pts) {
    float n = 0.6f * noise3(p * 2.2f, seed) + 0.4f * noise3(p * 5.0f, seed + 1);
    p = p * (30 * (0.78f + 0.4f * n));
    p = {p.x * stretch.x, p.y * stretch.y, p.z * stretch.z};
    if (p.y < -6)
      p.y = -6 - (p.y + 6) * 0.08f; // flattened underside, just below the sand
  }
  std::vector<vec3f> normals(pts.size());
  for (const auto &f : tris) {
    vec3f n = cross(pts[size_t(f[1])] - pts[size_t(f[0])],
                    pts[size_t(f[2])] - pts[size_t(f[0])]);
    for (int i : f)
      normals[size_t(i)] = normals[size_t(i)] + n;
  }
  objModel m;
  m.form = faceForm::full;
  for (size_t i = 0; i < pts.size(); ++i) {
    m.addVertex(pts[i]);
    m.addTexCoord((pts[i].x + pts[i].z) / 40.0f, pts[i].y / 40.0f + 0.5f);
    m.addNormal(normals[i]);
  }
  for (const auto &f : tris)
    m.addFace("", {f[0], f[1], f[2]}, {f[0], f[1], f[2]}, {f[0], f[1], f[2]},
              {0, 0, 0});
  return m;
}

// The sea: a grid that, stretched by 8 and moved back by 7.2, starts at the
// far edge of the ground square (z = 0.9495 lands 0.004 beyond it) and runs
// out past the far plane, with finer rows near the shore where the camera
// sees it. A strip hangs down from the shore edge so that no gap between the
// sand and a trough of the swell shows the background.
objModel seaPlane() {
  objModel m;
  m.form = faceForm::plain;
  const int cols = 100;
  const float x0 = -10, x1 = 10, shore = 0.9495f;
  std::vector<float> zs;
  for (int i = 0; i < 30; ++i)
    zs.push_back(shore - 0.1f * i);
  for (int j = 1; j <= 12; ++j)
    zs.push_back(shore - 2.9f - 0.25f * j);
  auto row = [&](float y, float z) {
    int first = int(m.v.size());
    for (int c = 0; c <= cols; ++c)
      m.addVertex({x0 + (x1 - x0) * c / cols, y, z});
    return first;
  };
  std::vector<int> rows;
  for (float z : zs)
    rows.push_back(row(-0.02f, z));
  int skirt = row(-0.5f, shore);
  auto strip = [&](int a0, int b0, vec3f inside) {
    for (int c = 0; c < cols; ++c)
      m.addFace("", {a0 + c, a0 + c + 1, b0 + c + 1, b0 + c}, {}, {}, inside);
  };
  for (size_t r = 0; r + 1 < rows.size(); ++r)
    strip(rows[r], rows[r + 1], {0, -1, 0});
  strip(skirt, rows[0], {0, 0, -100});
  return m;
}

} // namespace

void writeSceneryModels(const std::string &dir) {
  writeFile(dir + "/palmTree.obj", objText(palmTree(), "palm tree"));
  writeFile(dir + "/palm-arecaceae.mtl", mtlText(palmMaterials()));
  writeFile(dir + "/afro hut.obj",
            objText(hut(), "round hut with a thatched roof"));
  writeFile(dir + "/rock_a.obj",
            objText(boulder({1, 0.8f, 1}, 101), "boulder"));
  writeFile(dir + "/rock_b.obj",
            objText(boulder({1.3f, 0.7f, 0.9f}, 202), "flat boulder"));
  writeFile(dir + "/veg.obj", objText(bush(), "flowering bush"));
  writeFile(dir + "/veg.mtl", mtlText(bushMaterials()));
  writeFile(dir + "/planeMesh.obj", objText(seaPlane(), "sea plane"));
}
