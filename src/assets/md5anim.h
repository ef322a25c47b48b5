// MD5 animation reader (.md5anim, version 10): every frame becomes a complete
// model-space skeleton at load time, so playback only blends two of them.
#pragma once
#include <cstdint>

#include "assets/animstate.h"
#include "assets/md5mesh.h"

struct md5Bounds {
  float min[3];
  float max[3];
};

struct md5Anim {
  int32_t numFrames = 0;
  int32_t numJoints = 0;
  int32_t frameRate = 0;
  md5Joint **frameSkeletons = nullptr; // numFrames arrays of numJoints joints
  md5Bounds *bounds = nullptr;         // numFrames boxes; kept, not used
};

// Tables that exist only while a file is read.
struct md5Hierarchy {
  char name[64];
  int32_t parent;     // -1 for a root; must come before the joint
  int32_t flags;      // bits 1, 2, 4: pos x y z; 8, 16, 32: orient x y z
  int32_t startIndex; // first of the joint's values in a frame's value list
};

struct md5BaseJoint {
  float pos[3];
  float orient[4];
};

// 1 after reading the whole file, 0 on failure (with a message on the error
// stream naming the file; a failed load leaves `anim` empty). A loaded file
// held what it declared: at least one frame and one joint, hierarchy and
// baseframe blocks of numJoints complete lines before the first frame, a
// bounds block (if any) of numFrames, and every frame once with exactly
// numAnimatedComponents values, so every frame holds a complete skeleton.
int loadAnimFile(const char *path, md5Anim *anim);
// Builds the model-space skeleton of one frame. Parents come before their
// children and every startIndex + flagged count lies inside `values`
// (loadAnimFile checks both before calling it).
void skeletonFromFrame(const md5Hierarchy *hierarchy,
                       const md5BaseJoint *baseFrame, const float *values,
                       md5Joint *out, int numJoints);
int animFitsModel(const animModel *model, const md5Anim *anim);
// Frees the frame skeletons and bounds and empties the record (safe on an
// empty one).
void releaseAnim(md5Anim *anim);
void blendSkeletons(const md5Joint *skelA, const md5Joint *skelB, int numJoints,
                    float t, md5Joint *out);
float quatDot(const float a[4], const float b[4]);
// Spherical blend along the shorter arc; finite for any finite input.
void quatSlerp(const float a[4], const float b[4], float t, float out[4]);
// Moves `state` forward by dt (the game passes 30 per 30 ms tick).
void advanceAnim(const md5Anim &anim, animState &state, double dt);
