#include "assets/glsl_helper.h"
char *readTextFile(const char *) { return nullptr; }
void printShaderLog(GLuint) {}
void printProgramLog(GLuint) {}
GLint uniformLocation(GLuint, const char *) { return -1; }
