// Drawing OBJ models with their MTL materials, with a real GL context.
#include <gtest/gtest.h>

#include <string>

#include "assets/objmodel.h"
#include "support/console.h"
#include "support/files.h"
#include "support/gl_context.h"

namespace {

// One triangle's vertices, to which each test adds its faces.
const char *const triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// Drawing, with a real GL context.
class ObjDrawTest : public GlTest {
protected:
  void TearDown() override {
    objRelease(&mesh);
    mtlRelease(&library);
  }
  void loadMesh(const std::string &text) {
    TempDir dir;
    const std::string path = dir.write("m.obj", text);
    ConsoleCapture quiet;
    ASSERT_EQ(loadObjFile(path.c_str(), &mesh), 1);
  }
  void diffuse(GLfloat out[4]) { glGetMaterialfv(GL_FRONT, GL_DIFFUSE, out); }
  objMesh mesh{};
  mtlLibrary library;
};

// The start-up entry sets the clear colour, smooth shading and light 0 before
// it reads; the light's position is taken through the current modelview.
TEST_F(ObjDrawTest, StartUpLoadSetsTheSceneState) {
  glClearColor(0, 0, 0, 0);
  glShadeModel(GL_FLAT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(1, 2, 3);
  TempDir dir;
  std::string path = dir.write("m.obj", std::string(triangle) + "f 1 2 3\n");
  ConsoleCapture console;
  loadObjOrExit(path.c_str(), &mesh);
  console.stop();
  glPopMatrix();
  EXPECT_EQ(mesh.numFaces, 1);
  GLfloat clear[4], light[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1};
  const GLfloat moved[4] = {6, 12, 3, 1};
  glGetLightfv(GL_LIGHT0, GL_POSITION, light);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(clear[i], grey[i]) << i;
    EXPECT_FLOAT_EQ(light[i], moved[i]) << i;
  }
  GLint shading = 0;
  glGetIntegerv(GL_SHADE_MODEL, &shading);
  EXPECT_EQ(shading, GL_SMOOTH);
}

TEST_F(ObjDrawTest, PlainIndicesDrawNoTextureCoordinatesOrNormals) {
  loadMesh(std::string(triangle) + "f 1 2 3\n");
  EXPECT_EQ(mesh.hasTexCoords, 0);
  EXPECT_EQ(mesh.hasNormals, 0);
  glTexCoord4f(0.25f, 0.5f, 0.75f, 1);
  glNormal3f(0.6f, 0.8f, 0);
  drawObj(&mesh);
  GLfloat tex[4], normal[3];
  glGetFloatv(GL_CURRENT_TEXTURE_COORDS, tex);
  glGetFloatv(GL_CURRENT_NORMAL, normal);
  EXPECT_FLOAT_EQ(tex[0], 0.25f);
  EXPECT_FLOAT_EQ(tex[2], 0.75f);
  EXPECT_FLOAT_EQ(normal[0], 0.6f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  objRelease(&mesh);
  loadMesh(std::string(triangle) + "vt 0.1 0.2 0.3\nvn 0 0 1\n" +
           "f 1/1/1 2/1/1 3/1/1\n");
  drawObj(&mesh);
  glGetFloatv(GL_CURRENT_TEXTURE_COORDS, tex);
  glGetFloatv(GL_CURRENT_NORMAL, normal);
  EXPECT_FLOAT_EQ(tex[2], 0.3f);
  EXPECT_FLOAT_EQ(normal[2], 1);
}

// Each corner takes its normal by its own normal index, whatever its texture
// coordinate index is: here the two always differ.
TEST_F(ObjDrawTest, NormalsComeByTheirOwnIndices) {
  const std::string table = "vt 0.1 0.2 0\nvt 0.3 0.4 0\n"
                            "vn 0 0 1\nvn 0.6 0.8 0\n";
  struct {
    const char *face;
    GLfloat tex[2], normal[3];
  } cases[] = {
      {"f 1/1/2 2/1/2 3/1/2\n", {0.1f, 0.2f}, {0.6f, 0.8f, 0}},
      {"f 1/2/1 2/2/1 3/2/1\n", {0.3f, 0.4f}, {0, 0, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.face);
    objRelease(&mesh);
    loadMesh(std::string(triangle) + table + c.face);
    glNormal3f(-1, 0, 0);
    drawObj(&mesh);
    GLfloat tex[4], normal[3];
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, tex);
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    for (int k = 0; k < 2; ++k)
      EXPECT_FLOAT_EQ(tex[k], c.tex[k]) << k;
    for (int k = 0; k < 3; ++k)
      EXPECT_FLOAT_EQ(normal[k], c.normal[k]) << k;
  }
}

TEST_F(ObjDrawTest, DrawsTheFacesWhereTheirVerticesSay) {
  // A square over the left half of the window, lit by nothing but its
  // current colour.
  loadMesh("v -1 -1 0\nv 0 -1 0\nv 0 1 0\nv -1 1 0\nf 1 2 3 4\n");
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(1, 0, 0);
  drawObj(&mesh);
  EXPECT_TRUE(colourNear(readPixel(200, 300), 1, 0, 0));
  EXPECT_TRUE(colourNear(readPixel(600, 300), 0, 0, 0));
}

TEST_F(ObjDrawTest, MaterialsCarryOverThroughGlState) {
  TempDir dir;
  std::string mtl = dir.write("m.mtl", "newmtl green\nKa 0 0.5 0\nKd 0 1 0\n"
                                       "Ks 0 0 0\nNi 0.5\ndl 8\n"
                                       "newmtl blue\nKd 0 0 1\n");
  ConsoleCapture console;
  ASSERT_NE(loadMtlFile(mtl.c_str(), &library, 4), 0);
  console.stop();
  // The green face is followed by one without a material: green stays.
  loadMesh(std::string(triangle) +
           "usemtl green\nf 1 2 3\nf 1 2 3\nusemtl 1digit\nf 1 2 3\n");
  const GLfloat red[4] = {1, 0, 0, 1};
  glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
  drawObjLit(&mesh, &library);
  GLfloat d[4];
  diffuse(d);
  EXPECT_FLOAT_EQ(d[1], 1);
  EXPECT_FLOAT_EQ(d[3], 0.5f) << "Ni is the alpha";
  GLfloat shininess = 0;
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_FLOAT_EQ(shininess, 8);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

  // Another model whose material the library does not know: still green.
  objRelease(&mesh);
  loadMesh(std::string(triangle) + "usemtl nosuch\nf 1 2 3\n");
  drawObjLit(&mesh, &library);
  diffuse(d);
  EXPECT_FLOAT_EQ(d[1], 1);
  EXPECT_FLOAT_EQ(d[2], 0);

  objRelease(&mesh);
  loadMesh(std::string(triangle) + "usemtl blue\nf 1 2 3\n");
  drawObjLit(&mesh, &library);
  diffuse(d);
  EXPECT_FLOAT_EQ(d[1], 0);
  EXPECT_FLOAT_EQ(d[2], 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The game's libraries hold four entries (capacity 4), and the palm's and
// the bush's last entries are in use: a face naming the fourth gets its Kd,
// with Ni as the alpha.
TEST_F(ObjDrawTest, TheLastOfFourMaterialsIsFound) {
  TempDir dir;
  std::string mtl =
      dir.write("m.mtl", "newmtl bark\nKd 0.1 0.1 0.1\nNi 0.1\n"
                         "newmtl leaf\nKd 0.2 0.2 0.2\nNi 0.2\n"
                         "newmtl frond\nKd 0.3 0.3 0.3\nNi 0.3\n"
                         "newmtl coconut\nKd 0.5 0.25 0\nNi 0.75\n");
  ConsoleCapture console;
  ASSERT_NE(loadMtlFile(mtl.c_str(), &library, 4), 0);
  console.stop();
  loadMesh(std::string(triangle) + "usemtl coconut\nf 1 2 3\n");
  const GLfloat red[4] = {1, 0, 0, 1};
  glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
  drawObjLit(&mesh, &library);
  GLfloat d[4];
  diffuse(d);
  const GLfloat want[4] = {0.5f, 0.25f, 0, 0.75f};
  for (int k = 0; k < 4; ++k)
    EXPECT_FLOAT_EQ(d[k], want[k]) << k;
}

} // namespace
