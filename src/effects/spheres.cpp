#include "effects/spheres.h"
void drawSolidSphere(double, int, int) {}
void drawWireSphere(double, int, int) {}
