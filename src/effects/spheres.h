// Solid and wire spheres for effects, drawn from display lists compiled once
// per (slices, stacks) pair and scaled, instead of rebuilding the geometry on
// every call. Same picture as glutSolidSphere / glutWireSphere.
//
// Needs a current GL context. A radius of 0 draws nothing. The lists never take
// the names 1 to 6, which the game compiles with fixed numbers.
#pragma once

void drawSolidSphere(double radius, int slices, int stacks);
void drawWireSphere(double radius, int slices, int stacks);
