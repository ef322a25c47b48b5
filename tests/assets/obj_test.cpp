// OBJ models and MTL libraries: both passes and their console lines, the
// element forms, and failures that leave nothing allocated (drawing is in
// obj_draw_test.cpp).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "assets/objmodel.h"
#include "support/console.h"
#include "support/files.h"

namespace {

// Loads OBJ text from a file in a fresh folder, capturing the console.
struct objLoad {
  // loadObjFile's return value, 1 on success and 0 on failure, followed by the captured standard
  // output and error text.
  int result = 0;
  std::string out, err;
  std::string path; // of the file, which is gone once loaded
};

// Writes the text to a new temporary folder, loads it with the console captured, and returns the
// result with both streams. The mesh stays filled, so callers must objRelease it before loading
// into it again.
objLoad loadText(const std::string &text, objMesh *mesh) {
  TempDir dir;
  objLoad r;
  r.path = dir.write("m.obj", text);
  ConsoleCapture console;
  r.result = loadObjFile(r.path.c_str(), mesh);
  console.stop();
  r.out = console.out();
  r.err = console.err();
  return r;
}

// Fixture for OBJ reading. Each test starts from a zeroed mesh and no remembered mtllib name.
class ObjReadTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The mtllib memory is global and outlives each load.
    objHasMtl = 0;
    // Clearing the name keeps one test's mtllib line out of the next test's summary.
    objMtlName[0] = '\0';
  }
  void TearDown() override { objRelease(&mesh); }
  // Value-initialised, so allZero can compare a failed load against a fresh record.
  objMesh mesh{};
};

// Three vertices, which faces refer to by the 1-based indices 1 to 3.
const char *const triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// Compares every byte with a value-initialised record, so any count, flag or pointer left set
// after a failure shows up.
bool allZero(const objMesh &m) {
  objMesh zero{};
  return std::memcmp(&m, &zero, sizeof m) == 0;
}

TEST_F(ObjReadTest, PrintsBothSummariesForACompleteModel) {
  objLoad r = loadText("# a quad\nmtllib things.mtl\n"
                       "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                       "vt 0 0\nvt 1 1\nvn 0 0 1\n"
                       "g group\ns 1\n"
                       "usemtl red\nf 1/1/1 2/2/1 3/2/1 4/1/1\n"
                       "f 1/1/1 2/1/1 3/1/1\n",
                       &mesh);
  ASSERT_EQ(r.result, 1) << r.err;
  EXPECT_EQ(r.err, "");
  // The first pass reports counts, index kinds and the mtllib name. The second pass reports what
  // it actually read.
  EXPECT_EQ(r.out, "first pass results: found\n"
                   "   * 4 vertices\n"
                   "   * 2 texture coords.\n"
                   "   * 1 normal vectors\n"
                   "   * 2 faces\n"
                   "   * has texture coords.: yes\n"
                   "   * has normals: yes\n"
                   "   * has mtl file named: things.mtl\n"
                   "second pass results: read\n"
                   "   * 4 vertices\n"
                   "   * 2 texture coords.\n"
                   "   * 1 normal vectors\n"
                   "   * 2 faces\n");
  ASSERT_EQ(mesh.numFaces, 2);
  const objFace &quad = mesh.faces[0];
  // The material goes only to the face right after usemtl; the next face gets an empty name.
  EXPECT_STREQ(quad.material, "red");
  EXPECT_STREQ(mesh.faces[1].material, "");
  // Indices are stored 0-based: the texture indices 1 2 2 1 become 0 1 1 0, and normal 1 becomes
  // 0.
  const int32_t verts[] = {0, 1, 2, 3}, texs[] = {0, 1, 1, 0},
                norms[] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(quad.vertIndices[i], verts[i]);
    EXPECT_EQ(quad.texIndices[i], texs[i]);
    EXPECT_EQ(quad.normIndices[i], norms[i]);
  }
}

TEST_F(ObjReadTest, ElementCountsChooseThePrimitive) {
  objLoad r = loadText(std::string(triangle) +
                           "v 1 1 0\nv 2 2 0\nv 3 3 0\n"
                           "f 1 2 3\nf 1 2 3 4\nf 1 2 3 4 5\nf 1 2 3 4 5 6\n",
                       &mesh);
  ASSERT_EQ(r.result, 1) << r.err;
  // Three elements give triangles, four give quads, and five or more give a polygon.
  const GLenum types[] = {GL_TRIANGLES, GL_QUADS, GL_POLYGON, GL_POLYGON};
  ASSERT_EQ(mesh.numFaces, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(mesh.faces[i].type, types[i]) << i;
    EXPECT_EQ(mesh.faces[i].numElems, 3 + i);
  }
}

// Vertex colours (x y z r g b, x y z w r g b) are a common extension: the
// colour is not kept and does not become w.
TEST_F(ObjReadTest, MissingValuesGetTheirDefaultsAndColoursAreSkipped) {
  // Vertex 2 gives w. Vertex 4 has six values, which read as x y z and a colour, so w stays 1.
  // Vertex 5 has seven values, so its fourth, 2, is w.
  objLoad r = loadText("v 1 2 3\nv 4 5 6 7\nv 1 1 1\n"
                       "v 8 9 10 0.5 0.25 0.125\nv 8 9 10 2 0.5 0.25 0.125\n"
                       "vt 0.5 0.25 0.75\nvt 0.5 0.25\nvt 0.5\n"
                       "f 1/1 2/2 3/3 4/1 5/1\n",
                       &mesh);
  ASSERT_EQ(r.result, 1) << r.err;
  // Four floats per vertex, with w defaulting to 1.
  const float vertices[] = {1, 2, 3, 1, 4,  5, 6, 7, 1,  1,
                            1, 1, 8, 9, 10, 1, 8, 9, 10, 2};
  // Three floats per texture coordinate, with missing ones set to 0.
  const float texCoords[] = {0.5f, 0.25f, 0.75f, 0.5f, 0.25f, 0, 0.5f, 0, 0};
  ASSERT_EQ(mesh.numVertices, 5);
  for (int i = 0; i < 20; ++i)
    EXPECT_FLOAT_EQ(mesh.vertices[i], vertices[i]) << i;
  for (int i = 0; i < 9; ++i)
    EXPECT_FLOAT_EQ(mesh.texCoords[i], texCoords[i]) << i;
  EXPECT_EQ(mesh.hasTexCoords, 1);
  EXPECT_EQ(mesh.hasNormals, 0);
}

// Each element form, as the last face line of the file: it decides the
// model's index kinds, and which indices are made 0-based.
TEST_F(ObjReadTest, TheLastFaceDecidesTheIndexKinds) {
  // Each file has three vertices, two texture coordinates, three normals and one face. For
  // "1/2/3", texture index 2 and normal index 3 are stored as 1 and 2.
  struct {
    const char *face;
    int hasTex, hasNorm;
    int32_t tex, norm; // stored for the first element
  } cases[] = {
      {"f 1/2/3 2/2/3 3/2/3", 1, 1, 1, 2},
      {"f 1//3 2//3 3//3", 0, 1, 0, 2},
      {"f 1/2 2/2 3/2", 1, 0, 1, 0},
      {"f 1 2 3", 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.face);
    objRelease(&mesh);
    objLoad r = loadText(std::string(triangle) + "vt 0 0\nvt 1 1\n" +
                             "vn 1 0 0\nvn 0 1 0\nvn 0 0 1\n" + c.face + "\n",
                         &mesh);
    ASSERT_EQ(r.result, 1) << r.err;
    EXPECT_EQ(mesh.hasTexCoords, c.hasTex);
    EXPECT_EQ(mesh.hasNormals, c.hasNorm);
    EXPECT_EQ(mesh.faces[0].vertIndices[0], 0);
    // An index kind is checked only when the face form carries it.
    if (c.hasTex) {
      EXPECT_EQ(mesh.faces[0].texIndices[0], c.tex);
    }
    if (c.hasNorm) {
      EXPECT_EQ(mesh.faces[0].normIndices[0], c.norm);
    }
  }
}

TEST_F(ObjReadTest, OddLinesAreReportedAndSkipped) {
  // "vp" is an unknown token. The usemtl after the last face has no face to take it.
  objLoad r = loadText(std::string(triangle) + "vp 0.5 0.5\nf 1 2 3\n"
                                               "usemtl afterTheLastFace\n",
                       &mesh);
  ASSERT_EQ(r.result, 1) << r.err;
  // Unknown lines are warned about on standard output and skipped; the load still succeeds.
  EXPECT_NE(r.out.find("Warning: unknown token \"vp 0.5 0.5\"! (ignoring)\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(mesh.numFaces, 1);
  EXPECT_NE(r.out.find("second pass results: read\n   * 3 vertices\n"
                       "   * 0 texture coords.\n   * 0 normal vectors\n"
                       "   * 1 faces\n"),
            std::string::npos)
      << r.out;
}

// Every failure: its message, naming the file, on the error stream, 0, and
// an empty record. "PATH" in a message stands for the file's path.
TEST_F(ObjReadTest, FailuresReportTheirCauseAndFileAndKeepNothing) {
  // "#" plus 127 characters makes 128: too long for the second pass but within the first pass's
  // 255.
  const std::string longComment = "#" + std::string(127, 'x') + "\n";
  const std::string face = "f 1 2 3\n";
  struct {
    const char *what;
    std::string text;
    std::string err;
  } cases[] = {
      {"negative indices", std::string(triangle) + "f -3 -2 -1\n",
       "Error: a face must have at least 3 vertices! (line 4) in \"PATH\"\n"},
      {"two elements", std::string(triangle) + "f 1 2\n",
       "Error: a face must have at least 3 vertices! (line 4) in \"PATH\"\n"},
      {"a face line that cannot be read", std::string(triangle) + "f x y z\n",
       "Error: found face with no vertex! (line 4) in \"PATH\"\n"},
      {"vertices without faces", triangle,
       "error: no face found! in \"PATH\"\n"},
      {"texture flags without vt", std::string(triangle) + "f 1/1 2/1 3/1\n",
       "error: contradiction between collected info! in \"PATH\"\n"},
      {"normal flags without vn", std::string(triangle) + "f 1//1 2//1 3//1\n",
       "error: contradiction between collected info! in \"PATH\"\n"},
      {"no vertex", "vt 0 0\n", "error: no vertex found! in \"PATH\"\n"},
      {"short vertex", "v 1 2\n" + face,
       "Error reading vertex data! (line 1) in \"PATH\"\n"},
      {"bad texture coordinate", std::string(triangle) + "vt x\n" + face,
       "Error reading texture coordinates! (line 4) in \"PATH\"\n"},
      {"short normal", std::string(triangle) + "vn 0 1\n" + face,
       "Error reading normal vectors! (line 4) in \"PATH\"\n"},
      {"vertex index too big", std::string(triangle) + "f 1 2 4\n",
       "Error: line 4 of \"PATH\": face element 3 has no valid vertex "
       "index!\n"},
      {"vertex index 0", std::string(triangle) + "f 0 1 2\n",
       "Error: line 4 of \"PATH\": face element 1 has no valid vertex "
       "index!\n"},
      {"texture index too big",
       std::string(triangle) + "vt 0 0\nf 1/1 2/2 3/1\n",
       "Error: line 5 of \"PATH\": face element 2 has no valid texture "
       "coordinate index!\n"},
      {"normal index too big",
       std::string(triangle) + "vn 0 0 1\nf 1//1 2//1 3//99999999999\n",
       "Error: line 5 of \"PATH\": face element 3 has no valid normal "
       "index!\n"},
      {"element without the model's texture index",
       std::string(triangle) + "vt 0 0\nf 1 2 3\nf 1/1 2/1 3/1\n",
       "Error: line 5 of \"PATH\": face element 1 has no valid texture "
       "coordinate index!\n"},
      {"unreadable element", std::string(triangle) + "f 1 2 a\n",
       "Error: line 4 of \"PATH\": face element 3 cannot be read!\n"},
      // Damage that runs lines together or overwrites part of one.
      {"text glued to an element", std::string(triangle) + "f 1 2 3x\n",
       "Error: line 4 of \"PATH\": a face line holds more than its "
       "elements!\n"},
      {"a word that is no element", std::string(triangle) + "f 1 2 3 \xa5\n",
       "Error: line 4 of \"PATH\": a face line holds more than its "
       "elements!\n"},
      {"text after a vertex", "v 1 2 3 \xa5 4 5 6\n" + face,
       "Error reading vertex data! (line 1) in \"PATH\"\n"},
      {"text after a normal", std::string(triangle) + "vn 0 0 1x\n" + face,
       "Error reading normal vectors! (line 4) in \"PATH\"\n"},
      {"line too long for the second pass",
       std::string(triangle) + longComment + face,
       "Error: line 4 of \"PATH\" is longer than 127 characters!\n"},
      {"line too long for the first pass",
       "#" + std::string(300, 'x') + "\n" + triangle + face,
       "Error: line 1 of \"PATH\" is longer than 255 characters!\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    objLoad r = loadText(c.text, &mesh);
    EXPECT_EQ(r.result, 0);
    // Each expected message holds "PATH" once, which is swapped for the temporary file's path.
    std::string err = c.err;
    err.replace(err.find("PATH"), 4, r.path);
    EXPECT_EQ(r.err, err);
    // Whatever pass failed, the mesh record is left all zero.
    EXPECT_TRUE(allZero(mesh));
  }
}

TEST_F(ObjReadTest, LinesUpToTheBufferSizeAreRead) {
  // 127 characters, the longest line the second pass takes.
  std::string face = "f 1 2 3";
  // Spaces pad the face line to exactly 127 characters; one more is rejected, as the long comment
  // case shows.
  face += std::string(127 - face.size(), ' ');
  objLoad r = loadText(std::string(triangle) + face + "\n", &mesh);
  EXPECT_EQ(r.result, 1) << r.err;
}

TEST_F(ObjReadTest, AMissingFileIsReported) {
  ConsoleCapture console;
  // No summary is printed when the file cannot be opened.
  EXPECT_EQ(loadObjFile("/nonexistent/model.obj", &mesh), 0);
  console.stop();
  EXPECT_EQ(console.err(),
            "Error: couldn't open \"/nonexistent/model.obj\"!\n");
  EXPECT_EQ(console.out(), "");
}

TEST_F(ObjReadTest, TheMtlFileLineKeepsTheLastNameSeen) {
  // With two mtllib lines, the later name is kept.
  objLoad first = loadText(std::string("mtllib a.mtl\nmtllib b.mtl\n") +
                               triangle + "f 1 2 3\n",
                           &mesh);
  objRelease(&mesh);
  // This file has no mtllib line, yet the summary still names b.mtl: the name is global and is
  // cleared only in SetUp.
  objLoad second = loadText(std::string(triangle) + "f 1 2 3\n", &mesh);
  const std::string line = "   * has mtl file named: b.mtl\n";
  EXPECT_NE(first.out.find(line), std::string::npos) << first.out;
  EXPECT_NE(second.out.find(line), std::string::npos) << second.out;
}

TEST_F(ObjReadTest, LongMaterialNamesAreTruncatedToTheirField) {
  std::string name(110, 'm');
  objLoad r =
      loadText(std::string(triangle) + "usemtl " + name + "\nf 1 2 3\n", &mesh);
  ASSERT_EQ(r.result, 1) << r.err;
  // A 110-character material name keeps its first 103 characters.
  EXPECT_EQ(std::string(mesh.faces[0].material), name.substr(0, 103));
}

// MTL libraries.
class MtlTest : public ::testing::Test {
protected:
  void TearDown() override { mtlRelease(&library); }
  // Each call writes m.mtl again in the same folder, so later calls replace the earlier file.
  // Nonzero means loaded, and the error text is kept for checks.
  int load(const std::string &text, int capacity) {
    std::string path = dir.write("m.mtl", text);
    ConsoleCapture console;
    int r = loadMtlFile(path.c_str(), &library, capacity);
    console.stop();
    err = console.err();
    return r;
  }
  TempDir dir;
  mtlLibrary library;
  std::string err;
};

TEST_F(MtlTest, ReadsEveryKeyOfEachBlock) {
  ASSERT_NE(load("# materials\nnewmtl wood\nNs 12\nKa 0.1 0.2 0.3\n"
                 "Kd 0.4 0.5 0.6\nKs 0.7 0.8 0.9\nNi 0.5\ndl 40\nillum 2\n"
                 "newmtl leaf\nKd 0 1 0\n",
                 4),
            0);
  EXPECT_EQ(err, "");
  // The library has as many entries as the capacity asked for, whatever the file holds.
  ASSERT_EQ(library.capacity, 4);
  const mtlMaterial &wood = library.materials[0];
  EXPECT_STREQ(wood.name, "wood");
  EXPECT_FLOAT_EQ(wood.Ns, 12);
  EXPECT_FLOAT_EQ(wood.Ka[2], 0.3f);
  EXPECT_FLOAT_EQ(wood.Kd[1], 0.5f);
  EXPECT_FLOAT_EQ(wood.Ks[0], 0.7f);
  EXPECT_FLOAT_EQ(wood.Ni, 0.5f);
  // The "dl" key sets shininess.
  EXPECT_FLOAT_EQ(wood.shininess, 40);
  EXPECT_EQ(wood.illum, 2);
  EXPECT_STREQ(library.materials[1].name, "leaf");
  EXPECT_FLOAT_EQ(library.materials[1].Kd[1], 1);
  // Unused entries and unset keys keep GL's defaults: opaque, grey.
  EXPECT_STREQ(library.materials[2].name, "");
  // Ni defaults to 1 and Ka to 0.2, matching GL's default alpha and ambient.
  EXPECT_FLOAT_EQ(library.materials[1].Ni, 1);
  EXPECT_FLOAT_EQ(library.materials[1].Ka[0], 0.2f);
}

TEST_F(MtlTest, ExtraBlocksMergeIntoTheLastEntry) {
  ASSERT_NE(load("newmtl a\nKd 1 0 0\nnewmtl b\nKd 0 1 0\nKs 1 1 1\n"
                 "newmtl c\nKd 0 0 1\n",
                 2),
            0);
  // Capacity 2: "a" takes entry 0, "b" takes entry 1, and "c" renames entry 1, overwriting only
  // the keys it sets.
  EXPECT_EQ(library.capacity, 2);
  EXPECT_STREQ(library.materials[0].name, "a");
  EXPECT_STREQ(library.materials[1].name, "c");
  EXPECT_FLOAT_EQ(library.materials[1].Kd[2], 1) << "c's own value";
  EXPECT_FLOAT_EQ(library.materials[1].Ks[0], 1) << "kept from b";
}

TEST_F(MtlTest, KeysBeforeTheFirstBlockAndOverlongLinesAreIgnored) {
  std::string longName(300, 'n');
  ASSERT_NE(load("Kd 1 0 0\nnewmtl a\n#" + std::string(300, 'x') + "\nnewmtl " +
                     longName.substr(0, 240) + "\n",
                 2),
            0);
  // The Kd before any newmtl has no entry to go to, so entry 0 keeps the default diffuse of 0.8.
  EXPECT_FLOAT_EQ(library.materials[0].Kd[0], 0.8f);
  // The 301-character comment line is reported, but the load still succeeds.
  EXPECT_NE(err.find("longer than 255 characters"), std::string::npos) << err;
  // A 240-character name fits and is kept whole.
  EXPECT_EQ(std::string(library.materials[1].name), longName.substr(0, 240));
  // Capacity 0: newmtl lines have nowhere to go.
  EXPECT_NE(load("newmtl a\nKd 1 1 1\n", 0), 0);
  // With no entries, loading still returns nonzero.
  EXPECT_EQ(library.capacity, 0);
}

TEST_F(MtlTest, AMissingFileKeepsTheEntries) {
  ConsoleCapture console;
  // Returns 0 when the file cannot be opened.
  EXPECT_EQ(loadMtlFile("/nonexistent/m.mtl", &library, 4), 0);
  console.stop();
  EXPECT_EQ(console.err(), "Error: couldn't open \"/nonexistent/m.mtl\"!\n");
  // The library still reports capacity 4 and has a non-null materials array.
  EXPECT_EQ(library.capacity, 4);
  EXPECT_NE(library.materials, nullptr);
}

} // namespace
