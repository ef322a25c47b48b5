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

// 1 after reading the whole file, 0 on failure (with a message; the caller
// releases what was allocated with releaseAnim).
int loadAnimFile(const char *path, md5Anim *anim);
int animFitsModel(const animModel *model, const md5Anim *anim);
void releaseAnim(md5Anim *anim);
void blendSkeletons(const md5Joint *skelA, const md5Joint *skelB, int numJoints,
                    float t, md5Joint *out);
float quatDot(const float a[4], const float b[4]);
void quatSlerp(const float a[4], const float b[4], float t, float out[4]);
// Moves `state` forward by dt (the game passes 30 per 30 ms tick).
void advanceAnim(const md5Anim &anim, animState &state, double dt);
