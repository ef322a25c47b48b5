// Emscripten's GLUT ships the standard GLUT header alone; the game uses
// nothing of freeglut's extensions.
#pragma once
#include <GL/glut.h>
