// Reading shader sources, printing GL info logs, looking up uniforms.
#pragma once
#include <GL/glew.h>

// The whole file as a new NUL-terminated heap string, or null when path is
// null, the file cannot be opened or it is empty.
char *readTextFile(const char *path);
void printShaderLog(GLuint shader);
void printProgramLog(GLuint program);
// Prints "No such uniform named %s\n" when the uniform is not active.
GLint uniformLocation(GLuint program, const char *name);
