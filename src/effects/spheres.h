// Solid and wire spheres for effects, drawn from display lists compiled once
// per (slices, stacks) pair and scaled, instead of rebuilding the geometry on
// every call. Same picture as glutSolidSphere / glutWireSphere.
#pragma once

void drawSolidSphere(double radius, int slices, int stacks);
void drawWireSphere(double radius, int slices, int stacks);
