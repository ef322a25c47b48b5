// The generated sea shaders: GLSL 1.20 on built-in inputs that compiles and
// links under the real driver, moves with "wTime" and draws a blue sea.
#include <GL/glew.h> // before any other GL header

#include <gtest/gtest.h>

#include <GL/glu.h>
#include <cmath>

#include "assets/glsl_helper.h"
#include "assets/objmodel.h"
#include "files.h"
#include "generated.h"
#include "gl_context.h"

namespace {

GLuint compile(GLenum type, const std::string &source) {
  GLuint s = glCreateShader(type);
  const char *text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  char log[2048] = "";
  glGetShaderInfoLog(s, sizeof log, nullptr, log);
  EXPECT_EQ(ok, GL_TRUE) << log;
  return s;
}

class SeaShaders : public GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    char *vs = readTextFile(dataFile("shaders/VWave.glsl").c_str());
    char *fs = readTextFile(dataFile("shaders/FLight.glsl").c_str());
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(fs, nullptr);
    vertex = std::string(vs);
    fragment = std::string(fs);
    std::free(vs);
    std::free(fs);
    program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragment));
    glLinkProgram(program);
  }
  void TearDown() override {
    glUseProgram(0);
    glDeleteProgram(program);
  }

  // Draws the sea plane the way the game does, from a camera standing at the
  // far edge of the beach, and returns the colour at the window's centre.
  rgba drawSea(float wTime) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(80, 1, 0.5, 24);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GLfloat light[4] = {1, 20, 1.5f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    gluLookAt(0, 5, -46.5, 0, 0, -50 - 5, 0, 0, -1);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glUniform1f(glGetUniformLocation(program, "wTime"), wTime);
    glPushMatrix();
    glScalef(8, 1, 8);
    glTranslatef(0, 0, -7.2f);
    glDisable(GL_LIGHTING);
    glColor3f(0, 0, 1);
    drawObj(&sea);
    glPopMatrix();
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    return readPixel(400, 300);
  }

  std::string vertex, fragment;
  GLuint program = 0;
  objMesh sea{};
};

} // namespace

TEST_F(SeaShaders, CompileAndLinkOnBuiltInInputsOnly) {
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  EXPECT_EQ(linked, GL_TRUE);
  EXPECT_NE(glGetUniformLocation(program, "wTime"), -1)
      << "the vertex shader uses wTime";
  GLint attributes = -1;
  glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &attributes);
  // Only built-ins (gl_Vertex, gl_Color, ...), which drivers may or may not
  // list; none of our own.
  for (GLint i = 0; i < attributes; ++i) {
    char name[64];
    GLint size;
    GLenum type;
    glGetActiveAttrib(program, GLuint(i), sizeof name, nullptr, &size, &type,
                      name);
    EXPECT_EQ(std::string(name).rfind("gl_", 0), 0u) << name;
  }
  EXPECT_EQ(vertex.rfind("#version 120", 0), 0u);
  EXPECT_EQ(fragment.rfind("#version 120", 0), 0u);
}

TEST_F(SeaShaders, DrawABlueSeaThatMovesWithTime) {
  ASSERT_EQ(loadObjFile(dataFile("model/planeMesh.obj").c_str(), &sea), 1);
  rgba a = drawSea(0);
  EXPECT_GT(a.b, a.r + 0.15f) << "blue, not grey background";
  EXPECT_GT(a.b, 0.3f);
  // Compare a whole row over time: the swell moves.
  std::vector<float> before(800), after(800);
  glReadPixels(0, 300, 800, 1, GL_BLUE, GL_FLOAT, before.data());
  drawSea(0.9f * 40); // forty ticks later
  glReadPixels(0, 300, 800, 1, GL_BLUE, GL_FLOAT, after.data());
  float change = 0;
  for (int i = 0; i < 800; ++i)
    change = std::max(change, std::fabs(before[i] - after[i]));
  EXPECT_GT(change, 0.01f);
  objRelease(&sea);
}
