// Shader sources, compiling and linking the water program, info logs and
// uniform lookup; and the start-up sequence in the real game.
#include <gtest/gtest.h>

#include <cstdlib>

#include "assets/glsl_helper.h"
#include "assets/shader.h"
#include "support/console.h"
#include "support/files.h"
#include "support/gl_context.h"
#include "support/mini_data.h"

namespace {

// Fails to compile as either stage; the start-up cases below also write it over the game's shader
// files.
const char *const notGlsl = "this is not GLSL\n";
// Compiles, but the program cannot link without a main.
const char *const noMainFragment = "#version 120\nvoid shade() {}\n";

// False whenever `end` is longer than `s`, so compare is never handed a position before the start;
// an empty `end` always matches.
bool endsWith(const std::string &s, const std::string &end) {
  return s.size() >= end.size() &&
         s.compare(s.size() - end.size(), end.size(), end) == 0;
}

using ShaderTest = GlTest;

TEST_F(ShaderTest, InstallsTheWaterProgramWithItsTimeUniform) {
  ConsoleCapture console;
  // installShader returns 1 on success and leaves the linked program in the shared shaderProgram,
  // which the lookup and the GL checks below read.
  ASSERT_EQ(installShader(miniVertexShader, miniFragmentShader), 1);
  GLint location = uniformLocation(shaderProgram, "wTime");
  console.stop();
  EXPECT_TRUE(endsWith(console.out(), "sucessfully installed shader\n"))
      << console.out();
  EXPECT_EQ(console.err(), "");
  EXPECT_TRUE(glIsProgram(shaderProgram));
  GLint linked = 0;
  glGetProgramiv(shaderProgram, GL_LINK_STATUS, &linked);
  EXPECT_EQ(linked, GL_TRUE);
  EXPECT_GE(location, 0);
  glUseProgram(shaderProgram);
  // The value is set and then read back through the program, so the location must name a live
  // uniform: 1234 * 0.03 = 37.02, cast to float on both sides before comparing.
  glUniform1f(location, static_cast<float>(1234u * 0.03));
  GLfloat back = 0;
  glGetUniformfv(shaderProgram, location, &back);
  glUseProgram(0);
  EXPECT_FLOAT_EQ(back, static_cast<float>(1234u * 0.03));
}

TEST_F(ShaderTest, ACompileFailurePrintsTheLogAndBothStatuses) {
  struct {
    const char *vertex, *fragment, *statuses;
  } cases[] = {
      {miniVertexShader, notGlsl, "vertex: 1 frag: 0"},
      {notGlsl, miniFragmentShader, "vertex: 0 frag: 1"},
      {notGlsl, notGlsl, "vertex: 0 frag: 0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.statuses);
    // Cleared before each case so the final check proves this call made no program, rather than an
    // earlier case leaving none.
    shaderProgram = 0;
    ConsoleCapture console;
    EXPECT_EQ(installShader(c.vertex, c.fragment), 0);
    console.stop();
    EXPECT_NE(console.out().find("Shader InfoLog:\n"), std::string::npos)
        << console.out();
    // The statuses close the output after a blank line, 1 for a stage that compiled and 0 for one
    // that failed: the first case, with only the fragment source broken, reads "vertex: 1 frag:
    // 0".
    EXPECT_TRUE(
        endsWith(console.out(),
                 std::string("\n\nError compiling the shader ") + c.statuses))
        << console.out();
    EXPECT_EQ(shaderProgram, 0u) << "no program is made";
  }
}

TEST_F(ShaderTest, ALinkFailureIsReported) {
  ConsoleCapture console;
  // This fragment compiles, so the failure can only come from linking, and its message must be the
  // last output.
  EXPECT_EQ(installShader(miniVertexShader, noMainFragment), 0);
  console.stop();
  EXPECT_NE(console.out().find("Program InfoLog:\n"), std::string::npos)
      << console.out();
  EXPECT_TRUE(endsWith(console.out(), "Error linking the shader program\n"))
      << console.out();
}

TEST_F(ShaderTest, AMissingSourceIsReportedNotCompiled) {
  ConsoleCapture console;
  EXPECT_EQ(installShader(miniVertexShader, nullptr), 0);
  EXPECT_EQ(installShader(nullptr, miniFragmentShader), 0);
  console.stop();
  // Each call names only the stage it lacks and prints no info log, so the output is exactly these
  // two lines, in call order.
  EXPECT_EQ(console.out(), "Error: no source for the fragment shader\n"
                           "Error: no source for the vertex shader\n");
}

// A uniform that is not declared, or declared but optimised away, is not
// active: each lookup (the display makes one per frame) reports it, and
// setting it does nothing.
TEST_F(ShaderTest, AMissingUniformIsReportedOnEveryLookup) {
  const char *vertices[] = {
      "#version 120\nvoid main() { gl_Position = ftransform(); }\n",
      "#version 120\nuniform float wTime;\n"
      "void main() { gl_Position = ftransform(); }\n",
  };
  const char *fragment =
      "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";
  for (const char *vertex : vertices) {
    SCOPED_TRACE(vertex);
    ConsoleCapture console;
    int installed = installShader(vertex, fragment);
    console.stop();
    ASSERT_EQ(installed, 1) << console.out();
    ConsoleCapture frames;
    glUseProgram(shaderProgram);
    // Two lookups stand for two frames, so the message must appear once for every lookup.
    for (int frame = 0; frame < 2; ++frame) {
      GLint location = uniformLocation(shaderProgram, "wTime");
      EXPECT_EQ(location, -1);
      // GL silently ignores a set at location -1, which the glGetError check after the loop
      // confirms.
      glUniform1f(location, 0.9f);
    }
    glUseProgram(0);
    frames.stop();
    EXPECT_EQ(frames.out(),
              "No such uniform named wTime\nNo such uniform named wTime\n");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST(ReadTextFileTest, ReadsWholeFilesAndNullOtherwise) {
  TempDir dir;
  // Carriage return and tab must come back byte for byte, so the reader may not translate line
  // ends.
  std::string text = "line one\nline two\r\n\tend";
  std::string full = dir.write("a.glsl", text);
  std::string empty = dir.write("empty.glsl", "");
  // The returned buffer is the caller's to release with std::free.
  char *got = readTextFile(full.c_str());
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string(got), text);
  std::free(got);
  // An empty file gives null, just like a missing path, a folder or a null path.
  EXPECT_EQ(readTextFile(empty.c_str()), nullptr);
  EXPECT_EQ(readTextFile((dir.path() + "/none.glsl").c_str()), nullptr);
  EXPECT_EQ(readTextFile(dir.path().c_str()), nullptr) << "a folder";
  EXPECT_EQ(readTextFile(nullptr), nullptr);
}

// The real game's start-up with the shader files broken in different ways:
// each ends in "FAILED" and status -9 (247 as the parent sees it), naming the
// cause on standard output.
TEST(ShaderStartupTest, BrokenShaderFilesEndStartUpWithStatusMinus9) {
  struct {
    const char *what;
    MiniDataOptions data;
    std::string out; // what standard output must hold
  } cases[] = {
      {"fragment shader does not compile",
       {{}, {{"shaders/FLight.glsl", notGlsl}}},
       "Error compiling the shader vertex: 1 frag: 0"},
      {"vertex shader does not compile",
       {{}, {{"shaders/VWave.glsl", notGlsl}}},
       "Error compiling the shader vertex: 0 frag: 1"},
      {"program does not link",
       {{}, {{"shaders/FLight.glsl", noMainFragment}}},
       "Error linking the shader program\n"},
      {"vertex shader missing",
       {{"shaders/VWave.glsl"}, {}},
       "Error: shader file \"shaders/VWave.glsl\" is missing or empty\n"},
      {"fragment shader empty",
       {{}, {{"shaders/FLight.glsl", ""}}},
       "Error: shader file \"shaders/FLight.glsl\" is missing or empty\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Each case starts from a fresh mini data tree with one shader file removed or replaced, so no
    // case inherits another's files.
    writeMiniData(dir.path(), c.data);
    ProcessResult r = runAtoll(dir.path());
    // The game exits with -9; the parent sees it as an 8-bit status, 256 - 9 = 247.
    EXPECT_EQ(r.status, 247) << r.err;
    // The error stream must end right after FAILED, so nothing follows it there; the cause goes to
    // standard output instead.
    EXPECT_TRUE(endsWith(r.err, "INFO: Init glew... OK\n"
                                "INFO: Loading Shaders... FAILED\n"))
        << r.err;
    // Searched, not matched at the end, because the compile messages are preceded by the info log
    // and some causes have no trailing newline.
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
  }
}

} // namespace
