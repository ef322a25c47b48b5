#include "assets/texture.h"
unsigned int loadTexture(const char *, int) { return 0; }
unsigned int loadSafetyTexture(int) { return 0; }
