#include "assets/shader.h"
GLuint shaderProgram = 0;
int installShader(const char *, const char *) { return 0; }
void initGlewAndShaders() {}
