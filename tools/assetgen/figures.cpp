// Bodies are built from "lathes": rings of vertices stacked along a line,
// each ring an ellipse with its own joint weights, closed by a pole or a flat
// cap. That is enough for limbs, torso, head, feet and weapons.
#include "figures.h"

#include <cmath>
#include <utility>

#include "output.h"

// Maps a skin region to its pixel rectangle on the 256×256 skin, indexed by the enum value, so the
// array order must follow skinRegion's order.
pixelRect skinRect(skinRegion r) {
  static const pixelRect rects[regionCount] = {
      {0, 0, 128, 96},     {128, 0, 256, 128},   {0, 96, 64, 160},
      {64, 96, 128, 160},  {0, 160, 32, 192},    {32, 160, 64, 192},
      {64, 160, 96, 192},  {128, 128, 192, 192}, {192, 128, 256, 192},
      {0, 192, 64, 256},   {64, 192, 128, 256},  {128, 192, 192, 256},
      {192, 192, 256, 256}};
  return rects[r];
}

namespace {

struct ring {
  vec3f centre;
  float rx, ry; // half widths along the part's side and front directions
  float v;      // skin coordinate along the part
  std::vector<jointWeight> weights;
};

struct latheBuilder {
  // Everything built is appended to this figure; triangle entries are indices into fig.verts.
  skinnedFigure &fig;

  // u and v in [0, 1] are mapped into the region's rectangle and divided by 256. For example, u =
  // 0.5 in {0, 0, 128, 96} gives x = 2 + 0.5 * 124 = 64, so the texture coordinate is 0.25.
  int addVert(vec3f p, skinRegion region, float u, float v,
              const std::vector<jointWeight> &w) {
    pixelRect r = skinRect(region);
    // Two texels of margin keep filtering inside the region.
    float x0 = r.x0 + 2.0f, x1 = r.x1 - 2.0f, y0 = r.y0 + 2.0f,
          y1 = r.y1 - 2.0f;
    fig.verts.push_back(
        {p, (x0 + u * (x1 - x0)) / 256.0f, (y0 + v * (y1 - y0)) / 256.0f, w});
    // Returns the new vertex's index, which addTri takes.
    return int(fig.verts.size()) - 1;
  }

  // Orients each triangle so its normal points away from `inside`: if the face normal points back
  // toward it, swapping b and c flips the winding.
  void addTri(int a, int b, int c, vec3f inside) {
    vec3f pa = fig.verts[size_t(a)].pos, pb = fig.verts[size_t(b)].pos,
          pc = fig.verts[size_t(c)].pos;
    vec3f n = cross(pb - pa, pc - pa);
    vec3f centroid = (pa + pb + pc) * (1.0f / 3);
    if (dot(n, centroid - inside) < 0)
      std::swap(b, c);
    fig.tris.insert(fig.tris.end(), {a, b, c});
  }

  // Rings in order from the part's top end (v = 0) to its bottom end. A ring
  // with zero size becomes a single pole vertex; otherwise open ends get a
  // flat cap when `caps` is set.
  void lathe(const std::vector<ring> &rings, int sides, skinRegion region,
             bool caps = true) {
    size_t n = rings.size();
    // The mean of the ring centres serves as the interior reference point for the end caps.
    vec3f middle;
    for (const ring &r : rings)
      middle = middle + r.centre * (1.0f / n);
    // idx[i] holds ring i's vertex indices: one for a pole, otherwise sides + 1, with the seam
    // duplicated at u = 0 and u = 1 so the texture wraps without sharing a vertex.
    std::vector<std::vector<int>> idx(n);
    for (size_t i = 0; i < n; ++i) {
      const ring &r = rings[i];
      // The direction runs from the previous to the next ring centre; end rings use their single
      // neighbour.
      vec3f a = rings[i == 0 ? 0 : i - 1].centre;
      vec3f b = rings[i + 1 < n ? i + 1 : i].centre;
      vec3f d = normalized(b - a);
      // The side axis is world x with its component along d removed; when too little remains
      // (under 0.2, d nearly along x), world z is used instead.
      vec3f side = normalized(vec3f{1, 0, 0} - d * d.x);
      if (length(vec3f{1, 0, 0} - d * d.x) < 0.2f)
        side = normalized(vec3f{0, 0, 1} - d * d.z);
      vec3f front = cross(d, side);
      // Keep "front" toward the figure's front (-y), or up for parts that
      // point forward.
      vec3f want = std::fabs(d.y) > 0.7f ? vec3f{0, 0, 1} : vec3f{0, -1, 0};
      if (dot(front, want) < 0)
        front = front * -1;
      // A ring is a pole only when both radii are zero.
      if (r.rx <= 0 && r.ry <= 0) {
        idx[i].push_back(addVert(r.centre, region, 0.5f, r.v, r.weights));
        continue;
      }
      for (int k = 0; k <= sides; ++k) {
        float u = float(k) / sides;
        // u = 0.75 faces front: sin(theta) = -1 there, so the front axis is
        // the negative sine direction.
        float th = u * 6.2831853f;
        // At u = 0.75, th = 3π/2 and sin = -1, so that vertex sits at centre + front * ry.
        vec3f p = r.centre + side * (r.rx * std::cos(th)) -
                  front * (r.ry * std::sin(th));
        idx[i].push_back(addVert(p, region, u, r.v, r.weights));
      }
    }
    for (size_t i = 0; i + 1 < n; ++i) {
      const std::vector<int> &A = idx[i], &B = idx[i + 1];
      vec3f axis = (rings[i].centre + rings[i + 1].centre) * 0.5f;
      for (int k = 0; k < sides; ++k) {
        // A pole on either side makes a fan; two full rings make each quad into two triangles,
        // oriented against the midpoint of the two centres.
        if (A.size() == 1) {
          addTri(A[0], B[size_t(k)], B[size_t(k) + 1], rings[i + 1].centre);
        } else if (B.size() == 1) {
          addTri(A[size_t(k)], A[size_t(k) + 1], B[0], rings[i].centre);
        } else {
          addTri(A[size_t(k)], A[size_t(k) + 1], B[size_t(k) + 1], axis);
          addTri(A[size_t(k)], B[size_t(k) + 1], B[size_t(k)], axis);
        }
      }
    }
    if (!caps)
      return;
    // Each full end ring gets a centre vertex fanned to its ring, oriented against `middle`; pole
    // ends are already closed and are skipped.
    for (size_t end : {size_t(0), n - 1}) {
      if (idx[end].size() == 1)
        continue;
      const ring &r = rings[end];
      int c = addVert(r.centre, region, 0.5f, r.v, r.weights);
      for (int k = 0; k < sides; ++k)
        addTri(c, idx[end][size_t(k)], idx[end][size_t(k) + 1], middle);
    }
  }

  // An ellipsoid around `centre` with radii (rx, ry, rz), poles on z.
  void blob(vec3f centre, float rx, float ry, float rz, int sides, int stacks,
            skinRegion region, const std::vector<jointWeight> &w,
            float tilt = 0) {
    std::vector<ring> rings;
    for (int i = 0; i <= stacks; ++i) {
      // Angles run 0..π with z = rz cos(a), from the top pole down. s is forced to 0 at both ends
      // so those rings collapse to poles.
      float a = 3.14159265f * i / stacks;
      float s = (i == 0 || i == stacks) ? 0 : std::sin(a); // exact poles
      // The tilt pushes middle rings toward -y by tilt * s², most at the equator, so the ellipsoid
      // leans forward.
      vec3f off{0, -tilt * s * s, rz * std::cos(a)};
      rings.push_back({centre + off, rx * s, ry * s, float(i) / stacks, w});
    }
    lathe(rings, sides, region);
  }
};

std::vector<jointWeight> one(int j) { return {{j, 1.0f}}; }
std::vector<jointWeight> two(int a, int b, float wb) {
  // The two weights always sum to 1.
  return {{a, 1 - wb}, {b, wb}};
}

// A limb from `a` to `b` with radii ra and rb, tapering smoothly, with a
// rounded top end; weights blend into the neighbouring joints at both ends.
void limb(latheBuilder &lb, vec3f a, vec3f b, float ra, float rb, int joint,
          int parentJoint, int childJoint, skinRegion region, bool domeTop) {
  std::vector<ring> rings;
  vec3f d = normalized(b - a);
  if (domeTop)
    rings.push_back({a - d * ra, 0, 0, 0, one(joint)});
  const int steps = 5;
  for (int i = 0; i <= steps; ++i) {
    float t = float(i) / steps;
    float r = ra + (rb - ra) * t;
    // At t = 0.5 the bulge is the full 8%: upper arm radii of 0.38 and 0.323 give 0.3515 × 1.08 ≈
    // 0.38 at mid-limb.
    r *= 1.0f + 0.08f * std::sin(t * 3.14159f); // a little muscle
    std::vector<jointWeight> w = one(joint);
    // The top ring gives 35% to the parent joint and the bottom ring 40% to the child, so the skin
    // bends smoothly across joints.
    if (i == 0 && parentJoint >= 0)
      w = two(joint, parentJoint, 0.35f);
    if (i == steps && childJoint >= 0)
      w = two(joint, childJoint, 0.4f);
    // v runs from 0.05 to 0.95 along the limb; a dome pole takes v = 0.
    rings.push_back({a + (b - a) * t, r, r, 0.05f + 0.9f * t, w});
  }
  lb.lathe(rings, 10, region);
}

// Proportions that differ between the two figures.
struct bodyPlan {
  float hip, knee, ankle;     // heights of the leg joints
  float hipX;                 // half distance between the legs
  float shoulderZ, shoulderX; // upper arm joint
  float elbowZ, wristZ;
  float chestRx, chestRy, waistRx;
  float neckZ, headZ, headR;
  float armR, forearmR, thighR, calfR;
};

bodyPlan planFor(figureKind kind) {
  bodyPlan p;
  // Any kind other than hero gets the second plan.
  if (kind == figureKind::hero) {
    // Slim and upright, about 11 units tall.
    p.hip = 5.6f;
    p.knee = 3.0f;
    p.ankle = 0.6f;
    p.hipX = 0.62f;
    p.shoulderZ = 9.0f;
    p.shoulderX = 1.35f;
    p.elbowZ = 7.3f;
    p.wristZ = 5.75f;
    p.chestRx = 1.22f;
    p.chestRy = 0.72f;
    p.waistRx = 0.9f;
    p.neckZ = 9.3f;
    p.headZ = 10.35f;
    p.headR = 0.85f;
    p.armR = 0.38f;
    p.forearmR = 0.31f;
    p.thighR = 0.55f;
    p.calfR = 0.42f;
  } else {
    // Shorter legs, broad shoulders, a big head.
    p.hip = 5.0f;
    p.knee = 2.7f;
    p.ankle = 0.55f;
    p.hipX = 0.75f;
    p.shoulderZ = 8.3f;
    p.shoulderX = 1.65f;
    p.elbowZ = 6.6f;
    p.wristZ = 5.0f;
    p.chestRx = 1.5f;
    p.chestRy = 0.9f;
    p.waistRx = 1.15f;
    p.neckZ = 8.5f;
    p.headZ = 9.35f;
    p.headR = 1.0f;
    p.armR = 0.5f;
    p.forearmR = 0.45f;
    p.thighR = 0.62f;
    p.calfR = 0.5f;
  }
  return p;
}

} // namespace

skinnedFigure buildFigure(figureKind kind) {
  const bodyPlan p = planFor(kind);
  skinnedFigure fig;
  fig.shader = kind == figureKind::hero ? "models/hero" : "models/islander";
  // Joints are appended in order and each one's index is its position, so this order must agree
  // with jPelvis, jChest, jLUpperArm and the other index constants used as parents.
  auto J = [&](const char *name, int parent, vec3f pos) {
    fig.joints.push_back({name, parent, pos});
  };
  float spineZ = p.hip + 1.0f, chestZ = p.hip + 2.3f;
  J("pelvis", -1, {0, 0, p.hip + 0.1f});
  J("spine", jPelvis, {0, 0, spineZ});
  J("chest", jSpine, {0, 0, chestZ});
  J("neck", jChest, {0, 0, p.neckZ});
  J("head", jNeck, {0, 0, p.neckZ + 0.5f});
  for (int side = 0; side < 2; ++side) {
    float sx = side == 0 ? 1.0f : -1.0f; // +x is the figure's left
    // An arm's forearm and hand are read back as base + 1 and base + 2, which relies on the three
    // appends below being consecutive.
    int base = side == 0 ? jLUpperArm : jRUpperArm;
    J(side == 0 ? "l_upperarm" : "r_upperarm", jChest,
      {sx * p.shoulderX, 0, p.shoulderZ});
    J(side == 0 ? "l_forearm" : "r_forearm", base,
      {sx * (p.shoulderX + 0.2f), 0.05f, p.elbowZ});
    J(side == 0 ? "l_hand" : "r_hand", base + 1,
      {sx * (p.shoulderX + 0.3f), 0, p.wristZ});
  }
  for (int side = 0; side < 2; ++side) {
    float sx = side == 0 ? 1.0f : -1.0f;
    int base = side == 0 ? jLThigh : jRThigh;
    J(side == 0 ? "l_thigh" : "r_thigh", jPelvis, {sx * p.hipX, 0, p.hip});
    J(side == 0 ? "l_calf" : "r_calf", base,
      {sx * (p.hipX + 0.04f), -0.05f, p.knee});
    J(side == 0 ? "l_foot" : "r_foot", base + 1,
      {sx * (p.hipX + 0.06f), 0.05f, p.ankle});
  }
  vec3f hand = fig.joints[jRHand].pos;
  // The weapon joint sits 0.45 below and 0.1 forward of the right hand; its position is later read
  // back through jWeapon as the grip.
  J(kind == figureKind::hero ? "sword" : "club", jRHand,
    hand + vec3f{0, -0.1f, -0.45f});

  latheBuilder lb{fig};
  // Torso, top to bottom: shoulders, chest, waist, hips.
  {
    // The torso spans from just above the neck joint to 0.55 below the hip.
    float top = p.neckZ + 0.1f, bottom = p.hip - 0.55f;
    struct level {
      float z, rx, ry;
      std::vector<jointWeight> w;
    };
    std::vector<level> levels = {
        {top, 0.42f, 0.38f, one(jChest)},
        {p.shoulderZ + 0.2f, p.chestRx * 0.9f, p.chestRy * 0.85f, one(jChest)},
        {chestZ + 0.5f, p.chestRx, p.chestRy, one(jChest)},
        {chestZ - 0.4f, p.chestRx * 0.88f, p.chestRy * 0.95f,
         two(jChest, jSpine, 0.5f)},
        {spineZ, p.waistRx, p.chestRy * 0.82f, one(jSpine)},
        {p.hip + 0.35f, p.waistRx * 1.05f, p.chestRy * 0.85f,
         two(jSpine, jPelvis, 0.6f)},
        {p.hip - 0.15f, p.waistRx * 1.1f, p.chestRy * 0.9f, one(jPelvis)},
        {bottom, p.waistRx * 0.85f, p.chestRy * 0.75f, one(jPelvis)}};
    std::vector<ring> rings;
    for (const level &l : levels)
      rings.push_back(
          {{0, 0, l.z}, l.rx, l.ry, (top - l.z) / (top - bottom), l.w});
    lb.lathe(rings, 14, regionTorso);
  }
  // Neck and head.
  lb.lathe({{{0, 0, p.neckZ + 0.7f}, 0.34f, 0.34f, 0.1f, one(jHead)},
            {{0, 0, p.neckZ - 0.1f}, 0.36f, 0.36f, 0.9f, one(jNeck)}},
           8, regionNeck, false);
  // The head is an ellipsoid slightly deeper than wide, raised 0.1 above headZ and leaning forward
  // by 0.08.
  lb.blob({0, -0.05f, p.headZ + 0.1f}, p.headR * 0.85f, p.headR * 0.95f,
          p.headR * 1.05f, 14, 9, regionHead, one(jHead), 0.08f);
  // Arms and legs.
  for (int side = 0; side < 2; ++side) {
    int ua = side == 0 ? jLUpperArm : jRUpperArm;
    vec3f s = fig.joints[size_t(ua)].pos, e = fig.joints[size_t(ua + 1)].pos,
          w = fig.joints[size_t(ua + 2)].pos;
    // The upper arm starts 0.1 above the shoulder joint and is domed, so the shoulder is rounded.
    limb(lb, s + vec3f{0, 0, 0.1f}, e, p.armR, p.armR * 0.85f, ua, jChest,
         ua + 1, regionUpperArm, true);
    limb(lb, e, w, p.forearmR, p.forearmR * 0.8f, ua + 1, ua, ua + 2,
         regionForearm, false);
    // The hand hangs 0.45 below the wrist joint, weighted only to the hand.
    lb.blob(w + vec3f{0, 0, -0.45f}, p.forearmR * 0.75f, p.forearmR * 1.0f,
            0.5f, 8, 5, regionHand, one(ua + 2));
    int th = side == 0 ? jLThigh : jRThigh;
    vec3f h = fig.joints[size_t(th)].pos, k = fig.joints[size_t(th + 1)].pos,
          a = fig.joints[size_t(th + 2)].pos;
    limb(lb, h + vec3f{0, 0, 0.2f}, k, p.thighR, p.thighR * 0.8f, th, jPelvis,
         th + 1, regionThigh, false);
    limb(lb, k, a, p.calfR, p.calfR * 0.62f, th + 1, th, th + 2, regionCalf,
         false);
    // Foot: heel to toe along the front, flat underneath.
    vec3f heel = a + vec3f{0, 0.35f, -0.3f}, toe = a + vec3f{0, -1.1f, -0.38f};
    std::vector<ring> foot;
    for (int i = 0; i <= 4; ++i) {
      float t = i / 4.0f;
      // Width follows sin(0.25 + 2.7t): 0.25 at the heel, widest near mid-foot and 0.19 at the
      // toe; the enemy's feet are 20% wider.
      float r = std::sin(0.25f + t * 2.7f);
      foot.push_back(
          {heel + (toe - heel) * t,
           (0.1f + 0.24f * r) * (kind == figureKind::enemy ? 1.2f : 1.0f),
           0.06f + 0.26f * r * (1 - 0.5f * t), t, one(th + 2)});
    }
    lb.lathe(foot, 8, regionFoot);
  }
  // The weapon in the right hand.
  vec3f grip = fig.joints[jWeapon].pos;
  if (kind == figureKind::hero) {
    // The blade points forward and down from the grip.
    vec3f dir = normalized({0, -0.55f, -0.83f});
    vec3f guard = grip + dir * 0.35f;
    lb.lathe({{grip - dir * 0.45f, 0.12f, 0.12f, 0.05f, one(jWeapon)},
              {grip - dir * 0.35f, 0.14f, 0.14f, 0.2f, one(jWeapon)},
              {guard, 0.1f, 0.1f, 0.45f, one(jWeapon)}},
             6, regionGrip);
    // Cross guard: a short bar across the blade.
    lb.lathe({{guard + vec3f{-0.55f, 0, 0}, 0.12f, 0.12f, 0.6f, one(jWeapon)},
              {guard + vec3f{0.55f, 0, 0}, 0.12f, 0.12f, 0.95f, one(jWeapon)}},
             6, regionGrip);
    std::vector<ring> blade;
    for (int i = 0; i <= 4; ++i) {
      float t = i / 4.0f;
      // The blade is thin across (0.09) and broad front to back (0.3, narrowing to 0.225), then
      // closes to a point at 4.3 along dir.
      blade.push_back({guard + dir * (0.1f + 3.7f * t), 0.09f,
                       0.3f * (1 - 0.25f * t), t * 0.9f, one(jWeapon)});
    }
    blade.push_back({guard + dir * 4.3f, 0, 0, 1, one(jWeapon)});
    lb.lathe(blade, 6, regionWeapon);
  } else {
    vec3f dir = normalized({0, -0.45f, -0.9f});
    std::vector<ring> club;
    // The club has poles at both ends, and its radius grows quadratically from 0.13 at the grip to
    // 0.45 at the head.
    club.push_back({grip - dir * 0.5f, 0, 0, 0, one(jWeapon)});
    for (int i = 0; i <= 5; ++i) {
      float t = i / 5.0f;
      float r = 0.13f + 0.32f * t * t;
      club.push_back({grip + dir * (-0.4f + 3.4f * t), r, r, 0.1f + 0.8f * t,
                      one(jWeapon)});
    }
    club.push_back({grip + dir * 3.35f, 0, 0, 1, one(jWeapon)});
    lb.lathe(club, 8, regionWeapon);
    // Feather crest on the head and a grass skirt round the hips.
    vec3f crown{0, 0.1f, p.headZ + p.headR * 0.9f};
    // The crest is thin across (0.06 to 0.12) and wide front to back (0.55 to 0.75).
    lb.lathe({{crown + vec3f{0, 0.1f, 1.0f}, 0.06f, 0.55f, 0.05f, one(jHead)},
              {crown + vec3f{0, 0, 0.5f}, 0.1f, 0.75f, 0.5f, one(jHead)},
              {crown, 0.12f, 0.6f, 0.95f, one(jHead)}},
             8, regionCrest);
    // Each skirt ring is scaled from the waist by `widen`, so the skirt flares as it drops.
    auto skirt = [&](float dz, float widen, float v) {
      return ring{{0, 0, p.hip + dz},
                  p.waistRx * widen,
                  p.chestRy * widen * 0.85f,
                  v,
                  one(jPelvis)};
    };
    // The skirt is left open at both ends, a tube round the hips.
    lb.lathe({skirt(0.15f, 1.15f, 0.02f), skirt(-0.6f, 1.3f, 0.5f),
              skirt(-1.3f, 1.45f, 0.98f)},
             16, regionSkirt, false);
  }
  return fig;
}

void writeFigures(const std::string &modelDir, const std::string &textureDir) {
  skinnedFigure hero = buildFigure(figureKind::hero);
  // Each figure's mesh, animations and painted skin are written in turn; the enemy's files use
  // different names.
  writeFile(modelDir + "/hero.md5mesh", md5MeshText(hero));
  writeFile(modelDir + "/hero_idle.md5anim",
            md5AnimText(hero, idleCycle(hero, figureKind::hero), 24));
  writeFile(modelDir + "/hero_walk.md5anim",
            md5AnimText(hero, walkCycle(hero), 24));
  writeFile(modelDir + "/hero_attack_sword.md5anim",
            md5AnimText(hero, swordSwing(hero), 24));
  writeBmp(textureDir + "/herotext.bmp", paintSkin(figureKind::hero));

  skinnedFigure enemy = buildFigure(figureKind::enemy);
  writeFile(modelDir + "/characterModel.md5mesh", md5MeshText(enemy));
  writeFile(modelDir + "/characterModelIdle.md5anim",
            md5AnimText(enemy, idleCycle(enemy, figureKind::enemy), 24));
  writeFile(modelDir + "/characterModelRunning2.md5anim",
            md5AnimText(enemy, runCycle(enemy), 24));
  writeBmp(textureDir + "/cmtexture.bmp", paintSkin(figureKind::enemy));
}
