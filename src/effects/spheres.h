// Solid and wire spheres for effects, drawn from display lists compiled once
// per (slices, stacks) pair and scaled, instead of rebuilding the geometry on
// every call. Same picture as glutSolidSphere / glutWireSphere.
//
// Needs a current GL context. A radius of 0 draws nothing. The lists never take
// the names 1 to 6, which the game compiles with fixed numbers.
#pragma once
#include <vector>

void drawSolidSphere(double radius, int slices, int stacks);
void drawWireSphere(double radius, int slices, int stacks);

// The triangles glutSolidSphere(1.0, slices, stacks) draws, in its order:
// its distinct corners and, per triangle, three indices into them. Read back
// once per shape through GL's feedback mode. Null while that cannot be done
// (a list is being compiled, or GL is already in feedback or selection
// mode); it is tried again on the next call.
struct sphereMesh {
  std::vector<float> points;       // x, y, z per corner
  std::vector<unsigned> triangles; // 3 per triangle
};
const sphereMesh *unitSphereMesh(int slices, int stacks);
