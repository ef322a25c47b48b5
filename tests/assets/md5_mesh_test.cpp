// The md5mesh reader, skinning and the quaternion operations.
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "assets/animmodel.h"
#include "assets/md5mesh.h"
#include "support/console.h"
#include "support/files.h"

namespace {

// Path to the two-mesh, two-joint fixture file, built from the ATOLL_FIXTURE_DIR macro that the
// build supplies.
const std::string kQuads =
    std::string(ATOLL_FIXTURE_DIR) + "/md5/quads.md5mesh";

// A file with one mesh of `numVerts` vertices in a row along x, each bound
// to joint 0 by one weight, and triangles over consecutive vertices.
std::string rowMesh(int numVerts, float x0) {
  // The mesh body starts with a shader name and the vertex count. Each count line comes before the
  // lines it counts, as the loader requires.
  std::string s =
      "\tshader \"row\"\n\tnumverts " + std::to_string(numVerts) + "\n";
  // Each vert line reads "vert index ( s t ) startWeight weightCount", so vertex i takes one
  // weight, weight i.
  for (int i = 0; i < numVerts; ++i)
    s += "\tvert " + std::to_string(i) + " ( 0 0 ) " + std::to_string(i) +
         " 1\n";
  // A row of n vertices gives n - 2 triangles, so n below 3 gives a count of zero or less.
  s += "\tnumtris " + std::to_string(numVerts - 2) + "\n";
  // Triangle i joins vertices i, i + 1 and i + 2, so the last triangle, n - 3, ends on vertex n -
  // 1.
  for (int i = 0; i + 2 < numVerts; ++i)
    s += "\ttri " + std::to_string(i) + " " + std::to_string(i) + " " +
         std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
  // Each weight reads "weight index joint bias ( x y z )". Weight i has bias 1 on joint 0 at (x0 +
  // i, i % 2, 0). The alternating y keeps consecutive triangles from being flat. For rowMesh(500,
  // 1000), weight 499 sits at (1499, 1, 0).
  s += "\tnumweights " + std::to_string(numVerts) + "\n";
  for (int i = 0; i < numVerts; ++i)
    s += "\tweight " + std::to_string(i) + " 0 1 ( " + std::to_string(x0 + i) +
         " " + std::to_string(i % 2) + " 0 )\n";
  // The header and joints block must come before this block; kOneJoint or the tests' own headers
  // supply them.
  return "mesh {\n" + s + "}\n";
}

// Version 10 header with one root joint at the origin with a zero orientation, and one declared
// mesh. Callers append the mesh block.
const char *kOneJoint = "MD5Version 10\nnumJoints 1\nnumMeshes 1\n"
                        "joints {\n\t\"root\" -1 ( 0 0 0 ) ( 0 0 0 )\n}\n";

// Compares the three components one by one, each within an absolute tolerance.
void expectVec(const float *got, float x, float y, float z, float tol = 1e-5f) {
  EXPECT_NEAR(got[0], x, tol);
  EXPECT_NEAR(got[1], y, tol);
  EXPECT_NEAR(got[2], z, tol);
}

TEST(Md5Mesh, ReadsTheUsualLayout) {
  animModel model;
  ConsoleCapture console;
  // loadMeshFile returns 1 on success and 0 on failure.
  ASSERT_EQ(loadMeshFile(kQuads.c_str(), &model), 1);
  console.stop();
  // A sound file writes nothing to the error stream.
  EXPECT_EQ(console.err(), "");

  ASSERT_EQ(model.numJoints, 2);
  // Joint names keep their surrounding quotes.
  EXPECT_STREQ(model.baseSkeleton[1].name, "\"tip\"");
  EXPECT_EQ(model.baseSkeleton[1].parent, 0);
  expectVec(model.baseSkeleton[1].pos, 0, 0, 2);
  // Only x, y and z are stored in the file. With all three zero, the completed w is -sqrt(1 - 0) =
  // -1.
  EXPECT_EQ(model.baseSkeleton[1].orient[3], -1.0f); // the negative root

  ASSERT_EQ(model.numMeshes, 2);
  // maxVerts and maxTris are the largest counts over all meshes, not their sums.
  EXPECT_EQ(model.maxVerts, 4);
  EXPECT_EQ(model.maxTris, 2);
  const md5Mesh &right = model.meshes[1];
  EXPECT_STREQ(right.shader, "quad_right");
  EXPECT_EQ(right.numWeights, 4);
  // Triangle indices are kept as written, 0-based.
  EXPECT_EQ(right.tris[1].index[2], 3);
  EXPECT_FLOAT_EQ(right.verts[2].s, 0.75f);
  EXPECT_EQ(right.verts[2].startWeight, 2);
  EXPECT_EQ(right.weights[1].joint, 0);
  // Weight offsets are read as given, relative to their joint.
  expectVec(right.weights[1].pos, 6, 0, -4);
}

TEST(Md5Mesh, UnreadableFilesReportAndLeaveNothing) {
  TempDir dir;
  // A wrong version rejects the file even though counts follow it.
  std::string v11 = dir.write("v11.md5mesh", "MD5Version 11\nnumJoints 3\n");
  // The version is checked wherever its line appears, even after the counts.
  std::string v10late =
      dir.write("late.md5mesh", "numJoints 3\nnumMeshes 1\nMD5Version 11\n");
  // This path is never created, so opening it fails.
  std::string missing = dir.path() + "/missing.md5mesh";
  struct {
    std::string path, err;
  } cases[] = {
      {v11, "Error: bad model version in \"" + v11 + "\"\n"},
      {v10late, "Error: bad model version in \"" + v10late + "\"\n"},
      {missing, "Error: couldn't open \"" + missing + "\"!\n"},
  };
  for (const auto &c : cases) {
    animModel model;
    ConsoleCapture console;
    EXPECT_EQ(loadMeshFile(c.path.c_str(), &model), 0) << c.path;
    console.stop();
    EXPECT_EQ(console.err(), c.err);
    // After any failure nothing stays allocated and the counts are back to zero.
    EXPECT_EQ(model.baseSkeleton, nullptr);
    EXPECT_EQ(model.meshes, nullptr);
    EXPECT_EQ(model.numJoints, 0);
  }
}

TEST(Md5Mesh, JointLinesKeepWhatTheyMatch) {
  TempDir dir;
  std::string path = dir.write("joints.md5mesh",
                               "MD5Version 10\nnumJoints 4\nnumMeshes 1\n"
                               "joints {\n"
                               "\t\"whole\"\t-1 ( 1 2 3 ) ( 0.1 0.2 0.3 )\n"
                               "\t\"short\"\t0 ( 4 5 oops ) ( 0.1 0.2 0.3 )\n"
                               "\t\"long\"\t0 ( 0 0 0 ) ( 0.8 0.8 0.1 )\n"
                               "\tno_quotes 2 ( 0 0 0 ) ( 0 0 0 )\n"
                               "}\nmesh {\n}\n");
  animModel model;
  ASSERT_EQ(loadMeshFile(path.c_str(), &model), 1);
  const md5Joint *j = model.baseSkeleton;

  EXPECT_STREQ(j[0].name, "\"whole\"");
  EXPECT_EQ(j[0].parent, -1);
  expectVec(j[0].pos, 1, 2, 3);
  const float x = 0.1f, y = 0.2f, z = 0.3f;
  // The file gives x, y and z, and w is completed as -sqrt(1 - x² - y² - z²), about -0.927 here.
  EXPECT_FLOAT_EQ(j[0].orient[3], -std::sqrt(1.0f - x * x - y * y - z * z));

  // Matching stops at "oops": name, parent and two positions survive, the
  // rest stays zero and w is not completed.
  EXPECT_STREQ(j[1].name, "\"short\"");
  EXPECT_EQ(j[1].parent, 0);
  expectVec(j[1].pos, 4, 5, 0);
  for (float c : j[1].orient)
    EXPECT_EQ(c, 0.0f);

  // 0.8² + 0.8² + 0.1² = 1.29 is more than 1, so the square root would be taken of a negative
  // number; w is set to 0 instead.
  EXPECT_EQ(j[2].orient[3], 0.0f); // x, y, z longer than a unit quaternion
  // A name without quotes is still taken, as the first word.
  EXPECT_STREQ(j[3].name, "no_quotes");
  EXPECT_EQ(j[3].parent, 2);
}

// Block headers and the closing brace of a mesh count only at the start of
// a line: indented, they are ordinary lines that match nothing.
TEST(Md5Mesh, BlockLinesCountOnlyAtTheStartOfALine) {
  TempDir dir;
  std::string path =
      dir.write("indented.md5mesh", "MD5Version 10\nnumJoints 1\nnumMeshes 1\n"
                                    "  joints {\n"
                                    "\t\"indented\" -1 ( 1 2 3 ) ( 0 0 0 )\n"
                                    "}\n"
                                    "joints {\n"
                                    "\t\"root\" -1 ( 4 5 6 ) ( 0 0 0 )\n"
                                    "}\n"
                                    "mesh {\n\tnumverts 2\n"
                                    "\tvert 0 ( 0.5 0 ) 0 0\n"
                                    "\t}\n"
                                    "\tvert 1 ( 0.25 0 ) 0 0\n"
                                    "}\n");
  animModel model;
  ConsoleCapture console;
  ASSERT_EQ(loadMeshFile(path.c_str(), &model), 1);
  console.stop();
  EXPECT_STREQ(model.baseSkeleton[0].name, "\"root\"");
  expectVec(model.baseSkeleton[0].pos, 4, 5, 6);
  EXPECT_FLOAT_EQ(model.meshes[0].verts[1].s, 0.25f);
}

TEST(Md5Mesh, ShaderNamesAreCutToTheirField) {
  TempDir dir;
  std::string longName(400, 'x');
  std::string path = dir.write(
      "shader.md5mesh", "MD5Version 10\nnumJoints 1\nnumMeshes 2\njoints {\n"
                        "\t\"root\" -1 ( 0 0 0 ) ( 0 0 0 )\n}\n"
                        "mesh {\n\tshader \"" +
                            longName + "\"\n}\nmesh {\n\tshader \"no end\n}\n");
  animModel model;
  ASSERT_EQ(loadMeshFile(path.c_str(), &model), 1);
  // The shader field keeps at most 255 characters of a longer name.
  EXPECT_EQ(std::string(model.meshes[0].shader), longName.substr(0, 255));
  // A shader name with no closing quote leaves the field empty.
  EXPECT_STREQ(model.meshes[1].shader, "");
}

TEST(Md5Mesh, BrokenCountsAndIndicesFailTheLoad) {
  const std::string head = kOneJoint;
  // A sound mesh: three vertices, one weight each, one triangle, and three weights on joint 0.
  const std::string quad = "mesh {\n\tnumverts 3\n"
                           "\tvert 0 ( 0 0 ) 0 1\n\tvert 1 ( 0 0 ) 1 1\n"
                           "\tvert 2 ( 0 0 ) 2 1\n\tnumtris 1\n"
                           "\ttri 0 0 1 2\n\tnumweights 3\n"
                           "\tweight 0 0 1 ( 0 0 0 )\n"
                           "\tweight 1 0 1 ( 1 0 0 )\n"
                           "\tweight 2 0 1 ( 0 1 0 )\n}\n";
  const std::string root = "\t\"root\" -1 ( 0 0 0 ) ( 0 0 0 )\n";
  // Replaces the first occurrence of `from` in the sound mesh and puts the header in front. `from`
  // must occur, or find returns npos.
  auto edit = [&](const std::string &from, const std::string &to) {
    std::string s = quad;
    s.replace(s.find(from), from.size(), to);
    return head + s;
  };
  // Each case has a name, a whole file, and a piece of the expected error, or nullptr for a file
  // that must load. Some cases, worked through: in "weight range", vert 2 takes weights 2 and 3,
  // but only 0 to 2 exist. In "verts before their count", the vert line is checked against a count
  // of 0. In "mesh without its brace", the last two characters, "}\n", are cut off.
  struct {
    const char *name;
    std::string file;
    const char *message;
  } cases[] = {
      {"sound", head + quad, nullptr},
      {"extra mesh", head + quad + quad,
       "more \"mesh {\" blocks than numMeshes 1"},
      {"vert index", edit("vert 2 (", "vert 3 ("),
       "vert 3 is outside numverts 3"},
      {"negative vert", edit("vert 2 (", "vert -1 ("), "vert -1 is outside"},
      {"tri index", edit("tri 0 0", "tri 1 0"), "tri 1 is outside numtris 1"},
      {"tri vertex", edit("tri 0 0 1 2", "tri 0 0 1 3"),
       "tri 0 of mesh 0 uses vert 3, outside numverts 3"},
      {"weight index", edit("weight 2 0", "weight 7 0"),
       "weight 7 is outside numweights 3"},
      {"weight joint", edit("weight 2 0", "weight 2 1"),
       "weight 2 of mesh 0 uses joint 1, outside numJoints 1"},
      {"weight range", edit("vert 2 ( 0 0 ) 2 1", "vert 2 ( 0 0 ) 2 2"),
       "vert 2 of mesh 0 uses 2 weights from 2, outside numweights 3"},
      {"negative weight start",
       edit("vert 2 ( 0 0 ) 2 1", "vert 2 ( 0 0 ) -1 1"),
       "uses 1 weights from -1"},
      {"negative count", edit("numtris 1", "numtris -1"),
       "numtris -1 is negative"},
      {"count twice", edit("numtris 1", "numtris 1\n\tnumtris 1"),
       "numtris given twice"},
      {"huge counts", edit("numverts 3", "numverts 2000000000"), "more than"},
      {"verts before their count",
       head + "mesh {\n\tvert 0 ( 0 0 ) 0 0\n\tnumverts 1\n}\n",
       "vert 0 is outside numverts 0"},
      // What the file declares must all be there, once and whole.
      {"empty file", "", "no joints"},
      {"no joints", "MD5Version 10\nnumMeshes 1\n" + quad, "no joints"},
      {"no joints block", "MD5Version 10\nnumJoints 1\nnumMeshes 1\n" + quad,
       "no joints block"},
      {"no meshes", "MD5Version 10\nnumJoints 1\njoints {\n" + root + "}\n",
       "no meshes"},
      {"no mesh block", head, "0 of its numMeshes 1 \"mesh {\" blocks"},
      {"joints short",
       "MD5Version 10\nnumJoints 2\nnumMeshes 1\njoints {\n" + root + "}\n" +
           quad,
       "the joints block has 1 of its 2 lines"},
      {"joints long",
       "MD5Version 10\nnumJoints 1\nnumMeshes 1\njoints {\n" + root + root +
           "}\n" + quad,
       "the joints block does not end after its 1 lines"},
      {"part of a vert", edit("vert 2 ( 0 0 ) 2 1", "vert 2 ( 0 0 ) 2"),
       "a vert line of mesh 0 cannot be read"},
      {"part of a tri", edit("tri 0 0 1 2", "tri 0 0 1"),
       "a tri line of mesh 0 cannot be read"},
      {"part of a weight", edit("weight 2 0 1 ( 0 1 0 )", "weight 2 0 1 ( 0 1"),
       "a weight line of mesh 0 cannot be read"},
      {"vert given twice", edit("vert 2 (", "vert 1 ("),
       "vert 1 of mesh 0 is given twice"},
      {"missing tri", edit("numtris 1", "numtris 2"),
       "mesh 0 has 1 of its numtris 2 tris"},
      {"mesh without its brace",
       (head + quad).substr(0, (head + quad).size() - 2),
       "mesh 0 has no closing brace"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.write("m.md5mesh", c.file);
    animModel model;
    ConsoleCapture console;
    int loaded = loadMeshFile(path.c_str(), &model);
    console.stop();
    // Only the sound case takes this branch, and it expects no error text at all.
    if (!c.message) {
      EXPECT_EQ(loaded, 1);
      EXPECT_EQ(console.err(), "");
      continue;
    }
    EXPECT_EQ(loaded, 0);
    // rfind at position 0 tests only whether the text starts with "Error: ".
    EXPECT_EQ(console.err().rfind("Error: ", 0), 0u) << console.err();
    EXPECT_NE(console.err().find(c.message), std::string::npos)
        << console.err();
    // Every message names the file it came from.
    EXPECT_NE(console.err().find(path), std::string::npos);
    // A failed load leaves no arrays and zero maxima, whatever stage it failed at.
    EXPECT_EQ(model.baseSkeleton, nullptr);
    EXPECT_EQ(model.meshes, nullptr);
    EXPECT_EQ(model.maxVerts, 0);
    EXPECT_EQ(model.maxTris, 0);
  }
}

TEST(Md5Mesh, MeshesOfDifferentSizesShareTheArrays) {
  TempDir dir;
  std::string path = dir.write(
      "two.md5mesh", std::string("MD5Version 10\nnumJoints 1\n"
                                 "numMeshes 2\njoints {\n"
                                 "\t\"root\" -1 ( 0 0 10 ) ( 0 0 0 )\n"
                                 "}\n") +
                         rowMesh(300, 0) + rowMesh(500, 1000));
  ConsoleCapture console; // "init: no animation loaded."
  // Loading through the constructor with no animation file sizes the shared vertex, normal and
  // index arrays.
  animModel model(path.c_str(), nullptr, 0);
  console.stop();
  // The arrays are sized for the larger mesh: 500 vertices and 500 - 2 = 498 triangles.
  EXPECT_EQ(model.maxVerts, 500);
  EXPECT_EQ(model.maxTris, 498);

  // Skinning writes three floats per vertex into vertexArray and three indices per triangle into
  // indexArray.
  skinMesh(&model, &model.meshes[1], model.baseSkeleton);
  // Vertex 499 uses weight 499 at (1000 + 499, 499 % 2, 0) = (1499, 1, 0). The root at (0, 0, 10)
  // with no turn moves it to (1499, 1, 10).
  expectVec(model.vertexArray + 3 * 499, 1499, 1, 10);
  // Triangle 497, the last of mesh 1, ends on vertex 497 + 2 = 499.
  EXPECT_EQ(model.indexArray[3 * 497 + 2], 499u);
  // Skinning the smaller mesh rewrites only the first 300 vertices and 298 triangles of the shared
  // arrays.
  skinMesh(&model, &model.meshes[0], model.baseSkeleton);
  // In mesh 0, x0 is 0, so vertex 299 comes out at (299, 299 % 2, 0) plus the root's (0, 0, 10).
  expectVec(model.vertexArray + 3 * 299, 299, 1, 10);
  // Triangle 297, the last of mesh 0, ends on vertex 299.
  EXPECT_EQ(model.indexArray[3 * 297 + 2], 299u);
  expectVec(model.vertexArray + 3 * 499, 1499, 1, 10); // left over, untouched
}

// Skins one hand-made mesh: positions from weighted joints, the origin for a
// vertex without weights, and one normal per vertex.
TEST(Md5Mesh, SkinningPlacesVerticesAndAveragesNormals) {
  TempDir dir;
  // Joint 1 is turned 90 degrees about z (w negative, as the format keeps it).
  const float h = std::sqrt(0.5f);
  // Joint b stores only x, y and z. Its w is completed to -sqrt(1 - 0.5) = -h, giving (0, 0, -h,
  // -h).
  std::string path = dir.write(
      "skin.md5mesh",
      "MD5Version 10\nnumJoints 3\nnumMeshes 1\njoints {\n"
      "\t\"a\" -1 ( 0 0 0 ) ( 0 0 0 )\n"
      "\t\"b\" 0 ( 10 0 0 ) ( 0 0 -0.70710678 )\n"
      "\t\"c\" 0 ( 0 5 0 ) ( 0.8 0.8 0.1 )\n}\n" // longer than a unit
      "mesh {\n\tnumverts 8\n"
      "\tvert 0 ( 0 0 ) 0 1\n" // (0, 0, 0)
      "\tvert 1 ( 0 0 ) 1 1\n" // (1, 0, 0)
      "\tvert 2 ( 0 0 ) 2 1\n" // (0, 1, 0)
      "\tvert 3 ( 0 0 ) 3 1\n" // (0, 0, 1)
      "\tvert 4 ( 0 0 ) 4 2\n" // half of joint a's and half of joint b's
      "\tvert 5 ( 0 0 ) 0 0\n" // no weights: the origin
      "\tvert 6 ( 0 0 ) 1 1\n" // only in a triangle without area
      "\tvert 7 ( 0 0 ) 6 1\n" // on joint c
      "\tnumtris 3\n"
      "\ttri 0 0 1 2\n" // faces +z
      "\ttri 1 0 3 1\n" // faces +y
      "\ttri 2 6 6 1\n" // no area
      "\tnumweights 7\n"
      "\tweight 0 0 1 ( 0 0 0 )\n"
      "\tweight 1 0 1 ( 1 0 0 )\n"
      "\tweight 2 0 1 ( 0 1 0 )\n"
      "\tweight 3 0 1 ( 0 0 1 )\n"
      "\tweight 4 0 0.5 ( 2 0 0 )\n"
      "\tweight 5 1 0.5 ( 2 0 0 )\n"
      "\tweight 6 2 1 ( 1 2 3 )\n}\n");
  ConsoleCapture console;
  animModel model(path.c_str(), nullptr, 0);
  console.stop();
  // Skinning uses the base skeleton, since the model has no animation.
  skinMesh(&model, &model.meshes[0], model.baseSkeleton);

  const float *p = model.vertexArray;
  // Weight 1 hangs on joint a, at the origin with no turn, so its offset is the position.
  expectVec(p + 3 * 1, 1, 0, 0);
  // 0.5 * (2, 0, 0) + 0.5 * ((10, 0, 0) + (2, 0, 0) turned to (0, 2, 0))
  expectVec(p + 3 * 4, 6, 1, 0);
  // With zero weights nothing is added, so the vertex stays at the origin.
  expectVec(p + 3 * 5, 0, 0, 0);
  // Whatever the quaternion's length, skinning turns offsets as rotateByQuat.
  const md5Joint &c = model.baseSkeleton[2];
  const float offset[3] = {1, 2, 3};
  float turned[3];
  // The expected value goes through rotateByQuat, so the test holds whatever w joint c's
  // completion gave.
  rotateByQuat(c.orient, offset, turned);
  expectVec(p + 3 * 7, c.pos[0] + turned[0], c.pos[1] + turned[1],
            c.pos[2] + turned[2]);

  // Normals are three floats per vertex, in the same order as the positions.
  const float *n = model.normalArray;
  expectVec(n + 3 * 0, 0, h, h); // both faces, summed and normalised
  expectVec(n + 3 * 1, 0, h, h);
  // Vertex 2 is only in triangle 0, whose face normal is (0, 0, 1).
  expectVec(n + 3 * 2, 0, 0, 1);
  // Vertex 3 is only in triangle 1, whose face normal is (0, 1, 0).
  expectVec(n + 3 * 3, 0, 1, 0);
  expectVec(n + 3 * 4, 0, 0, 1); // in no triangle
  expectVec(n + 3 * 6, 0, 0, 1); // only in the triangle without area
  // The first seven normals must all be finite, including those of vertices 1 and 6, which touch
  // the triangle with no area.
  for (int i = 0; i < 7 * 3; ++i)
    EXPECT_TRUE(std::isfinite(n[i])) << i;
}

TEST(Md5Mesh, FaceNormal) {
  float a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, c[3] = {0, 3, 0}, out[3];
  // The face normal is the normalised cross product of b - a and c - a. Here (2, 0, 0) × (0, 3, 0)
  // = (0, 0, 6), which normalises to (0, 0, 1).
  faceNormal(a, b, c, out);
  expectVec(out, 0, 0, 1);
  // Swapping the last two corners reverses the winding, so the normal points the other way.
  faceNormal(a, c, b, out);
  expectVec(out, 0, 0, -1);
  faceNormal(a, b, b, out); // no area: no direction, and no NaN
  expectVec(out, 0, 0, 0);
}

TEST(Md5Mesh, QuaternionOperations) {
  float q[4] = {0.6f, 0.0f, 0.0f, 9.0f};
  // The old w of 9 is ignored and replaced: w = -sqrt(1 - 0.36) = -0.8.
  quatCompleteW(q);
  EXPECT_FLOAT_EQ(q[3], -0.8f);
  float big[4] = {1.0f, 0.5f, 0.0f, 9.0f};
  // 1 + 0.25 = 1.25 is more than 1, so w becomes 0.
  quatCompleteW(big);
  EXPECT_EQ(big[3], 0.0f);

  float n[4] = {0, 3, 0, 4};
  // The length of (0, 3, 0, 4) is 5, so each component is divided by 5.
  quatNormalize(n);
  EXPECT_FLOAT_EQ(n[1], 0.6f);
  EXPECT_FLOAT_EQ(n[3], 0.8f);
  float zero[4] = {0, 0, 0, 0};
  // The zero quaternion has no length to divide by, and w comes out 0 rather than NaN.
  quatNormalize(zero);
  EXPECT_EQ(zero[3], 0.0f);

  // i * j = k, j * i = -k
  float i[4] = {1, 0, 0, 0}, j[4] = {0, 1, 0, 0}, out[4];
  // Components are ordered x, y, z, w, and the product depends on the order of its operands.
  quatMultiply(i, j, out);
  EXPECT_EQ(out[2], 1.0f);
  quatMultiply(j, i, out);
  EXPECT_EQ(out[2], -1.0f);

  float v[3] = {1, 2, 3}, qv[4];
  float k[4] = {0, 0, 1, 0};
  // The vector is taken as the pure quaternion (x, y, z, 0) and multiplied on the right of k.
  quatMultiplyVector(k, v, qv); // k * (1, 2, 3, 0) = (-2, 1, 0, -3)
  EXPECT_FLOAT_EQ(qv[0], -2);
  EXPECT_FLOAT_EQ(qv[1], 1);
  EXPECT_FLOAT_EQ(qv[2], 0);
  EXPECT_FLOAT_EQ(qv[3], -3);

  const float h = std::sqrt(0.5f);
  float zTurn[4] = {0, 0, h, h}, x[3] = {1, 0, 0}, r[3];
  // (0, 0, h, h) is a 90-degree turn about z, so it carries the x axis onto the y axis.
  rotateByQuat(zTurn, x, r);
  expectVec(r, 0, 1, 0);
  float flipped[4] = {0, 0, -h, -h}; // the same rotation
  // The rotation is quadratic in q, so negating every component gives the same result.
  rotateByQuat(flipped, x, r);
  expectVec(r, 0, 1, 0);
}

} // namespace
