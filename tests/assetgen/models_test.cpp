// Generated scenery models: they keep the strict OBJ/MTL rules, load through
// the game's readers and come out at the size the game draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <set>
#include <sstream>

#include "assets/objmodel.h"
#include "console.h"
#include "files.h"
#include "generated.h"

namespace {

struct modelCase {
  const char *file;
  const char *mtl; // nullptr when the model is drawn with a texture
  int hasTex, hasNormals;
  double scale;
  // Expected extent after scaling: width (largest of x, z) and height.
  double minWidth, maxWidth, minHeight, maxHeight;
};

const modelCase kModels[] = {
    {"palmTree.obj", "palm-arecaceae.mtl", 0, 1, 1.0, 2.5, 5.0, 3.0, 4.0},
    {"afro hut.obj", nullptr, 1, 1, 0.04, 1.8, 2.8, 2.0, 3.2},
    {"rock_a.obj", nullptr, 1, 1, 0.009, 0.35, 0.8, 0.25, 0.6},
    {"rock_b.obj", nullptr, 1, 1, 0.009, 0.35, 0.9, 0.2, 0.6},
    {"veg.obj", "veg.mtl", 0, 1, 0.5, 0.6, 1.4, 0.3, 0.9},
};

struct box {
  double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX},
         hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
};

box bounds(const objMesh &m) {
  box b;
  for (int i = 0; i < m.numVertices; ++i)
    for (int k = 0; k < 3; ++k) {
      b.lo[k] = std::min(b.lo[k], double(m.vertices[4 * i + k]));
      b.hi[k] = std::max(b.hi[k], double(m.vertices[4 * i + k]));
    }
  return b;
}

// Loads through the game's reader; the mesh must be released by the caller.
objMesh load(const std::string &file) {
  objMesh m{};
  ConsoleCapture console;
  int ok = loadObjFile(dataFile("model/" + file).c_str(), &m);
  console.stop();
  EXPECT_EQ(ok, 1) << file << "\n" << console.err();
  EXPECT_EQ(console.err(), "") << file;
  return m;
}

// 0 for "f v v v", 1 for "f v//n ...", 2 for "f v/t/n ...", -1 for a line
// that mixes forms, has stray spaces, zero or negative indices or fewer than
// three elements.
int faceForm(const std::string &line) {
  std::istringstream in(line.substr(2));
  int form = -2, count = 0;
  for (std::string e; std::getline(in, e, ' '); ++count) {
    size_t slashes = std::count(e.begin(), e.end(), '/');
    int f =
        slashes == 0
            ? 0
            : (e.find("//") != std::string::npos ? 1 : (slashes == 2 ? 2 : -1));
    if (f < 0 || (form != -2 && f != form))
      return -1;
    form = f;
    std::istringstream parts(e);
    for (std::string n; std::getline(parts, n, '/');) {
      if (n.empty())
        continue;
      if (n.find_first_not_of("0123456789") != std::string::npos || n[0] == '0')
        return -1;
    }
  }
  return count >= 3 && line.back() != ' ' ? form : -1;
}

std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    out.push_back(l);
  return out;
}

} // namespace

TEST(GeneratedObj, FilesKeepTheStrictLineRules) {
  const char *files[] = {"palmTree.obj", "afro hut.obj", "rock_a.obj",
                         "rock_b.obj",   "veg.obj",      "planeMesh.obj"};
  for (const char *file : files) {
    SCOPED_TRACE(file);
    std::set<int> forms;
    bool faceSeen = false, usemtlAfterLastFace = false;
    for (const std::string &l :
         lines(readFile(dataFile(std::string("model/") + file)))) {
      EXPECT_LT(l.size(), 127u) << l;
      EXPECT_EQ(l.find('\r'), std::string::npos);
      if (l.rfind("f ", 0) == 0) {
        faceSeen = true;
        usemtlAfterLastFace = false;
        int form = faceForm(l);
        EXPECT_NE(form, -1) << l;
        forms.insert(form);
      } else if (l.rfind("usemtl ", 0) == 0) {
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(l[7]))) << l;
        usemtlAfterLastFace = true;
      }
    }
    EXPECT_TRUE(faceSeen);
    EXPECT_EQ(forms.size(), 1u) << "one element form per file";
    EXPECT_FALSE(usemtlAfterLastFace)
        << "a usemtl line must come before its faces";
  }
}

TEST(GeneratedObj, SceneryLoadsAtTheSizeItIsDrawn) {
  for (const modelCase &c : kModels) {
    SCOPED_TRACE(c.file);
    objMesh m = load(c.file);
    ASSERT_GT(m.numFaces, 0);
    EXPECT_EQ(m.hasTexCoords, c.hasTex);
    EXPECT_EQ(m.hasNormals, c.hasNormals);
    for (int f = 0; f < m.numFaces; ++f)
      for (int e = 0; e < m.faces[f].numElems; ++e) {
        ASSERT_LT(m.faces[f].vertIndices[e], m.numVertices);
        if (c.hasNormals) {
          ASSERT_LT(m.faces[f].normIndices[e], m.numNormals);
        }
        if (c.hasTex) {
          ASSERT_LT(m.faces[f].texIndices[e], m.numTexCoords);
        }
      }
    box b = bounds(m);
    double width = std::max(b.hi[0] - b.lo[0], b.hi[2] - b.lo[2]) * c.scale;
    double height = (b.hi[1] - b.lo[1]) * c.scale;
    EXPECT_GE(width, c.minWidth);
    EXPECT_LE(width, c.maxWidth);
    EXPECT_GE(height, c.minHeight);
    EXPECT_LE(height, c.maxHeight);
    EXPECT_LT(b.lo[1] * c.scale, 0.05) << "stands on the ground";
    objRelease(&m);
  }
}

TEST(GeneratedObj, LitModelsNameOnlyMaterialsOfTheirLibrary) {
  for (const modelCase &c : kModels) {
    if (!c.mtl)
      continue;
    SCOPED_TRACE(c.file);
    mtlLibrary lib;
    ASSERT_NE(
        loadMtlFile(dataFile(std::string("model/") + c.mtl).c_str(), &lib, 4),
        0);
    std::set<std::string> names;
    for (int i = 0; i < lib.capacity; ++i) {
      const mtlMaterial &mat = lib.materials[i];
      names.insert(mat.name);
      EXPECT_FLOAT_EQ(mat.Ni, 1.0f) << mat.name << ": Ni is the alpha";
      EXPECT_GT(mat.Kd[0] + mat.Kd[1] + mat.Kd[2], 0.3f) << mat.name;
    }
    EXPECT_EQ(names.size(), 4u);
    // Four newmtl blocks at most, or later ones would merge into the last.
    int blocks = 0;
    for (const std::string &l :
         lines(readFile(dataFile(std::string("model/") + c.mtl))))
      blocks += l.rfind("newmtl ", 0) == 0;
    EXPECT_EQ(blocks, 4);
    objMesh m = load(c.file);
    EXPECT_NE(m.faces[0].material[0], '\0')
        << "the first face names its material";
    // The reader names only the face right after a usemtl line; the others
    // keep the material last applied.
    for (int f = 0; f < m.numFaces; ++f)
      if (m.faces[f].material[0]) {
        EXPECT_EQ(names.count(m.faces[f].material), 1u) << m.faces[f].material;
      }
    objRelease(&m);
    mtlRelease(&lib);
  }
}

TEST(GeneratedObj, SeaPlaneLiesBeyondTheGroundsFarEdge) {
  objMesh m = load("planeMesh.obj");
  ASSERT_GT(m.numFaces, 1000) << "fine enough for the wave shader";
  box b = bounds(m);
  // Drawn scaled by (8, 1, 8) after a move of (0, 0, -7.2) in scaled space.
  double nearZ = 8 * (b.hi[2] - 7.2), farZ = 8 * (b.lo[2] - 7.2);
  EXPECT_LE(nearZ, -50.0) << "never overlaps the ground square";
  EXPECT_GT(nearZ, -50.1) << "no gap between sand and sea";
  EXPECT_LT(farZ, -50.0 - 24) << "reaches past the far plane";
  EXPECT_LE(8 * b.lo[0], -50 - 24);
  EXPECT_GE(8 * b.hi[0], 50 + 24);
  EXPECT_LT(std::fabs(b.hi[1]), 0.1);
  objRelease(&m);
}
