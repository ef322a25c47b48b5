/*
 * Builds the water's GLSL program from two source files and records whether this machine supports
 * shaders at all. initGlewAndShaders runs the start-up: it initialises GLEW, sets shadersAvailable
 * from whether glCreateShader was loaded, then reads both sources and passes them to
 * installShader. installShader compiles each stage, prints its log, links them into the global
 * shaderProgram and returns 1 or 0. Once shaders are known to be available, any failure ends the
 * process.
 */
#include "assets/shader.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "assets/glsl_helper.h"
#include "shell/globals.h"

// Stays 0 until installShader reaches glCreateProgram, and is set from then on even when linking
// fails.
GLuint shaderProgram = 0;

namespace {

const char *const vertexPath = "shaders/VWave.glsl";
const char *const fragmentPath = "shaders/FLight.glsl";

// Returns the shader object even when compilation failed. The log is printed either way, so the
// errors of both stages appear before the caller checks `status`.
GLuint compile(GLenum kind, const char *source, GLint *status) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  glGetShaderiv(shader, GL_COMPILE_STATUS, status);
  printShaderLog(shader);
  return shader;
}

[[noreturn]] void shadersFailed() {
  std::cerr << "FAILED" << std::endl;
  std::exit(-9);
}

} // namespace

int installShader(const char *vertexSource, const char *fragmentSource) {
  // GL would read through a null source; name what is missing instead.
  if (!vertexSource || !fragmentSource) {
    std::printf("Error: no source for the %s shader\n",
                !vertexSource ? "vertex" : "fragment");
    return 0;
  }
  GLint vertexOk = GL_FALSE, fragmentOk = GL_FALSE;
  GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, &vertexOk);
  GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, &fragmentOk);
  if (!vertexOk || !fragmentOk) {
    std::printf("Error compiling the shader vertex: %d frag: %d", vertexOk,
                fragmentOk);
    return 0;
  }
  shaderProgram = glCreateProgram();
  glAttachShader(shaderProgram, vertex);
  glAttachShader(shaderProgram, fragment);
  glLinkProgram(shaderProgram);
  GLint linked = GL_FALSE;
  glGetProgramiv(shaderProgram, GL_LINK_STATUS, &linked);
  printProgramLog(shaderProgram);
  // A program that did not link cannot be made current; say so rather than
  // report success and draw the water with GL errors.
  if (!linked) {
    std::printf("Error linking the shader program\n");
    return 0;
  }
  std::printf("sucessfully installed shader\n");
  return 1;
}

void initGlewAndShaders() {
  std::cerr << "INFO: Init glew... ";
  if (glewInit() != GLEW_OK) {
    std::cerr << "FAILED" << std::endl;
    std::exit(-8);
  }
  std::cerr << "OK" << std::endl;

  // Under GLEW, glCreateShader is a function pointer filled by glewInit. Null means the driver
  // offers no shader entry points, and the program carries on without them.
  shadersAvailable = glCreateShader != nullptr;
  if (!shadersAvailable) {
    std::cerr << "Shaders don't work on this computer. Going without."
              << std::endl;
    return;
  }
  std::cerr << "INFO: Loading Shaders... ";
  // The sources stay allocated for the life of the process.
  char *fragmentSource = readTextFile(fragmentPath);
  char *vertexSource = readTextFile(vertexPath);
  if (!fragmentSource)
    std::printf("Error: shader file \"%s\" is missing or empty\n",
                fragmentPath);
  if (!vertexSource)
    std::printf("Error: shader file \"%s\" is missing or empty\n", vertexPath);
  // Both missing files are reported before the process exits with -9.
  if (!vertexSource || !fragmentSource ||
      !installShader(vertexSource, fragmentSource))
    shadersFailed();
  std::cerr << "OK" << std::endl;
}
