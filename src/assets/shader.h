// The water's GLSL program and the start-up sequence that decides whether
// shaders are used.
#pragma once
#include <GL/glew.h>

extern GLuint shaderProgram;

// 1 when both shaders compiled and the program linked, else 0.
int installShader(const char *vertexSource, const char *fragmentSource);
// Start-up: "INFO: Init glew... ", shadersAvailable, "INFO: Loading
// Shaders... "; ends the process with -8 or -9 on failure.
void initGlewAndShaders();
