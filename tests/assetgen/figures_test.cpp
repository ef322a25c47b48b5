// Generated characters: skinned figures on real skeletons that the game's MD5
// readers accept, of the intended size, with looping animations that fit.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>

#include "assets/animmodel.h"
#include "assets/md5anim.h"
#include "assets/md5mesh.h"
#include "files.h"
#include "generated.h"

namespace {

struct figureCase {
  const char *mesh;
  const char *skin;
  std::vector<const char *> anims; // first: idle; second: walk or run
};

// Only the hero carries a third animation, the sword attack, which
// GameSetUpLoadsTwoSlotsAndRefusesTheAttack expects addAnim to refuse.
const figureCase kFigures[] = {
    {"hero.md5mesh",
     "herotext.bmp",
     {"hero_idle.md5anim", "hero_walk.md5anim", "hero_attack_sword.md5anim"}},
    {"characterModel.md5mesh",
     "cmtexture.bmp",
     {"characterModelIdle.md5anim", "characterModelRunning2.md5anim"}}};

std::string modelPath(const char *file) {
  return dataFile(std::string("model/") + file);
}

// Skinned positions of the first mesh in `skeleton`.
std::vector<float> skin(animModel &m, const md5Joint *skeleton) {
  // skinMesh writes into the model's own vertexArray, three floats per vertex. The copy keeps this
  // result apart from any later skinning of the same model.
  skinMesh(&m, &m.meshes[0], skeleton);
  return std::vector<float>(m.vertexArray,
                            m.vertexArray + 3 * m.meshes[0].numVerts);
}

// Largest distance a joint moves between two frame skeletons.
float jointStep(const md5Anim &a, int f0, int f1) {
  float best = 0;
  for (int j = 0; j < a.numJoints; ++j) {
    const float *p = a.frameSkeletons[f0][j].pos,
                *q = a.frameSkeletons[f1][j].pos;
    best = std::max(best, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
  }
  return best;
}

} // namespace

TEST(GeneratedFigures, MeshesAreWeightedFiguresOnRealSkeletons) {
  for (const figureCase &c : kFigures) {
    SCOPED_TRACE(c.mesh);
    animModel m;
    ASSERT_EQ(loadMeshFile(modelPath(c.mesh).c_str(), &m), 1);
    EXPECT_GE(m.numJoints, 12);
    EXPECT_EQ(m.numMeshes, 1)
        << "one mesh: every mesh is drawn with the first's texture coordinates";
    int roots = 0;
    for (int j = 0; j < m.numJoints; ++j) {
      // Each parent index lies below its child's, so a forward pass over the joints always meets a
      // parent before its children. The root's parent is negative, and exactly one root is
      // allowed.
      EXPECT_LT(m.baseSkeleton[j].parent, j) << "parents come before children";
      roots += m.baseSkeleton[j].parent < 0;
    }
    EXPECT_EQ(roots, 1);
    const md5Mesh &mesh = m.meshes[0];
    EXPECT_GT(mesh.numTris, 500);
    // Each vertex needs texture coordinates strictly inside (0,1) and at least one weight. Every
    // weight must name an existing joint, and the biases must sum to 1 within 1e-4, so a skinned
    // position is a true weighted average.
    for (int v = 0; v < mesh.numVerts; ++v) {
      const md5Vert &vert = mesh.verts[v];
      // Inside the skin, clear of its edges (the draw negates t and wraps).
      ASSERT_GT(vert.s, 0.0f);
      ASSERT_LT(vert.s, 1.0f);
      ASSERT_GT(vert.t, 0.0f);
      ASSERT_LT(vert.t, 1.0f);
      ASSERT_GE(vert.countWeight, 1);
      float sum = 0;
      for (int w = 0; w < vert.countWeight; ++w) {
        const md5Weight &wt = mesh.weights[vert.startWeight + w];
        ASSERT_LT(wt.joint, m.numJoints);
        sum += wt.bias;
      }
      ASSERT_NEAR(sum, 1.0f, 1e-4f) << "vertex " << v;
    }
    // t walks all triangle corners flat: t / 3 picks the triangle and t % 3 the corner. For
    // example, t 7 is corner 1 of triangle 2.
    for (int t = 0; t < 3 * mesh.numTris; ++t)
      ASSERT_LT(mesh.tris[t / 3].index[t % 3], mesh.numVerts);
  }
}

TEST(GeneratedFigures, StandUprightAtTheIntendedHeight) {
  for (const figureCase &c : kFigures) {
    SCOPED_TRACE(c.mesh);
    animModel m(modelPath(c.mesh).c_str(), nullptr, 0);
    // Skinned with baseSkeleton, so the box measures the figure in its bind pose with no animation
    // applied.
    std::vector<float> v = skin(m, m.baseSkeleton);
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX},
          hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    // v holds x, y, z in turn, so i % 3 picks the axis; for example, index 5 is the z of vertex 1.
    for (size_t i = 0; i < v.size(); ++i) {
      lo[i % 3] = std::min(lo[i % 3], v[i]);
      hi[i % 3] = std::max(hi[i % 3], v[i]);
    }
    // z is up; drawn at 0.15 the figure is a little under 2 units tall.
    EXPECT_GE(hi[2] - lo[2], 10.0f);
    EXPECT_LE(hi[2] - lo[2], 12.0f);
    EXPECT_NEAR(lo[2], 0.0f, 0.3f) << "feet on the ground";
    EXPECT_LT(hi[0] - lo[0], hi[2] - lo[2]);
    // Closed surfaces wound counter-clockwise from outside enclose a positive
    // volume, so the face normals the game computes point outwards.
    double volume = 0;
    const md5Mesh &mesh = m.meshes[0];
    for (int t = 0; t < mesh.numTris; ++t) {
      const float *a = &v[3 * mesh.tris[t].index[0]],
                  *b = &v[3 * mesh.tris[t].index[1]],
                  *d = &v[3 * mesh.tris[t].index[2]];
      // Each term is the signed volume of the tetrahedron from the origin to the triangle,
      // a·(b×d)/6. Summed over a closed mesh it gives the enclosed volume whatever the origin, and
      // its sign follows the winding, so an inside-out mesh comes out negative.
      volume += (a[0] * (b[1] * d[2] - b[2] * d[1]) -
                 a[1] * (b[0] * d[2] - b[2] * d[0]) +
                 a[2] * (b[0] * d[1] - b[1] * d[0])) /
                6.0;
    }
    EXPECT_GT(volume, 20.0);
  }
}

TEST(GeneratedFigures, AnimationsFitTheirMeshAndLoopAtTwentyFourFrames) {
  for (const figureCase &c : kFigures) {
    animModel m;
    ASSERT_EQ(loadMeshFile(modelPath(c.mesh).c_str(), &m), 1) << c.mesh;
    for (const char *file : c.anims) {
      SCOPED_TRACE(file);
      md5Anim a;
      ASSERT_EQ(loadAnimFile(modelPath(file).c_str(), &a), 1);
      EXPECT_EQ(animFitsModel(&m, &a), 1);
      EXPECT_EQ(a.frameRate, 24);
      ASSERT_GE(a.numFrames, 2);
      float largestStep = 0;
      // Only consecutive pairs are compared here. The wrap from the last frame to frame 0 is
      // checked below against 1.5 times this step: with a largest step of 0.4, the wrap may move a
      // joint up to 0.6.
      for (int f = 0; f + 1 < a.numFrames; ++f)
        largestStep = std::max(largestStep, jointStep(a, f, f + 1));
      EXPECT_GT(largestStep, 0.0f) << "it moves";
      EXPECT_LE(jointStep(a, a.numFrames - 1, 0), 1.5f * largestStep)
          << "the last frame leads smoothly back to the first";
      releaseAnim(&a);
    }
  }
}

TEST(GeneratedFigures, WalkAndRunSwingTheLegsWhileIdleOnlyBreathes) {
  struct {
    const char *mesh, *anim;
    float minFootTravel, maxFootTravel;
  } cases[] = {
      {"hero.md5mesh", "hero_walk.md5anim", 1.5f, 8},
      {"characterModel.md5mesh", "characterModelRunning2.md5anim", 2.5f, 10},
      {"hero.md5mesh", "hero_idle.md5anim", 0, 0.5f},
      {"characterModel.md5mesh", "characterModelIdle.md5anim", 0, 0.5f}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.anim);
    animModel m;
    ASSERT_EQ(loadMeshFile(modelPath(c.mesh).c_str(), &m), 1);
    md5Anim a;
    ASSERT_EQ(loadAnimFile(modelPath(c.anim).c_str(), &a), 1);
    // Joints named *_foot: how far forward and back they travel (y axis).
    float travel = 0;
    // Only joints whose names contain _foot count. With none, travel stays 0, which only the idle
    // cases with their lower bound of 0 can pass.
    for (int j = 0; j < m.numJoints; ++j) {
      if (!std::strstr(m.baseSkeleton[j].name, "_foot"))
        continue;
      float lo = FLT_MAX, hi = -FLT_MAX;
      for (int f = 0; f < a.numFrames; ++f) {
        // The range over all frames is one foot's swing along y, and the largest range over all
        // such joints is kept.
        lo = std::min(lo, a.frameSkeletons[f][j].pos[1]);
        hi = std::max(hi, a.frameSkeletons[f][j].pos[1]);
      }
      travel = std::max(travel, hi - lo);
    }
    EXPECT_GE(travel, c.minFootTravel);
    EXPECT_LE(travel, c.maxFootTravel);
    releaseAnim(&a);
  }
}

TEST(GeneratedFigures, GameSetUpLoadsTwoSlotsAndRefusesTheAttack) {
  animModel hero(modelPath("hero.md5mesh").c_str(),
                 modelPath("hero_idle.md5anim").c_str(), 0);
  // Loading mesh and idle together leaves one animation. The walk is accepted as 2, and the third
  // file is refused with -1.
  EXPECT_EQ(hero.numAnims, 1);
  EXPECT_EQ(hero.addAnim(modelPath("hero_walk.md5anim").c_str()), 2);
  EXPECT_EQ(hero.addAnim(modelPath("hero_attack_sword.md5anim").c_str()), -1);
  animModel enemy(modelPath("characterModel.md5mesh").c_str(),
                  modelPath("characterModelIdle.md5anim").c_str(), 0);
  EXPECT_EQ(enemy.addAnim(modelPath("characterModelRunning2.md5anim").c_str()),
            2);
}

TEST(GeneratedFigures, FilesFollowTheCommonMd5Layout) {
  for (const figureCase &c : kFigures)
    for (const char *file : c.anims) {
      SCOPED_TRACE(file);
      std::string text = readFile(modelPath(file));
      // Both keys are searched with a leading newline so that a match starts a line.
      size_t frames = text.find("\nnumFrames "),
             joints = text.find("\nnumJoints ");
      ASSERT_NE(frames, std::string::npos);
      ASSERT_NE(joints, std::string::npos);
      EXPECT_LT(frames, joints) << "numFrames comes before numJoints";
      // rfind with start 0 can match only at offset 0, so this checks that the file begins with
      // the version line.
      EXPECT_EQ(text.rfind("MD5Version 10\n", 0), 0u);
      // The mesh text is appended, so its lines are checked against the same 511-character bound,
      // once per animation.
      std::istringstream in(text + readFile(modelPath(c.mesh)));
      for (std::string l; std::getline(in, l);)
        ASSERT_LT(l.size(), 511u);
    }
}

TEST(GeneratedFigures, HeroAndEnemyLookDifferent) {
  // Average skin colour and overall build differ clearly.
  auto meanColour = [](const std::string &bmp) {
    double sum[3] = {0, 0, 0};
    // The first 54 bytes are skipped as the header, and the rest is taken as 3-byte pixels, with n
    // rounded down. The channels are averaged in file order and scaled to 0..1.
    size_t n = (bmp.size() - 54) / 3;
    for (size_t i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k)
        sum[k] += uint8_t(bmp[54 + 3 * i + k]) / 255.0;
    return std::vector<double>{sum[0] / n, sum[1] / n, sum[2] / n};
  };
  std::vector<double> a =
      meanColour(readFile(dataFile("textures/herotext.bmp")));
  std::vector<double> b =
      meanColour(readFile(dataFile("textures/cmtexture.bmp")));
  EXPECT_GT(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), 0.12);
  animModel hero, enemy;
  ASSERT_EQ(loadMeshFile(modelPath("hero.md5mesh").c_str(), &hero), 1);
  ASSERT_EQ(loadMeshFile(modelPath("characterModel.md5mesh").c_str(), &enemy),
            1);
  EXPECT_NE(hero.meshes[0].numVerts, enemy.meshes[0].numVerts);
}
