// Skinned figures and their animations in the MD5 (version 10) text format.
// The skeleton's bind pose has no rotations, so every weight offset is the
// vertex position minus its joint's position, and an animation is a list of
// per-joint local rotations plus an offset of the root.
#pragma once
#include <string>
#include <vector>

#include "vecmath.h"

struct md5BindJoint {
  std::string name;
  int parent; // earlier in the list, or -1
  vec3f pos;  // model space
};

struct jointWeight {
  int joint;
  float bias;
};

struct skinVert {
  vec3f pos;
  float s, t; // t counts from the top of the skin picture
  std::vector<jointWeight> weights;
};

struct skinnedFigure {
  std::string shader;
  std::vector<md5BindJoint> joints;
  std::vector<skinVert> verts;
  std::vector<int> tris; // three vertex indices each, counter-clockwise outside
};

// One frame: a local rotation per joint and a shift of the root joint.
struct figurePose {
  std::vector<quatf> local;
  vec3f rootShift;
};

std::string md5MeshText(const skinnedFigure &fig);
std::string md5AnimText(const skinnedFigure &fig,
                        const std::vector<figurePose> &frames, int frameRate);
