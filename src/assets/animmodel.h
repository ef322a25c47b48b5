// The drawable character: one MD5 mesh, up to two animations, one texture and
// the arrays that CPU skinning fills. A model keeps no playback position; each
// character hands its own animState to draw().
#pragma once
#include <cstdint>

#include "assets/animstate.h"
#include "assets/md5anim.h"
#include "assets/md5mesh.h"

class animModel {
public:
  md5Joint *baseSkeleton = nullptr;
  md5Mesh *meshes = nullptr;
  int32_t numJoints = 0;
  int32_t numMeshes = 0;
  md5Anim anims[2];
  int32_t numAnims = 0;
  md5Joint *skeleton = nullptr; // pose buffer; baseSkeleton while no animation
  int32_t maxVerts = 0;
  int32_t maxTris = 0;
  unsigned int texture = 0;
  float *vertexArray = nullptr;
  uint32_t *indexArray = nullptr;
  float *texCoordArray = nullptr;
  float *normalArray = nullptr;

  // Ends the process with status 1 when the mesh cannot be loaded.
  // animPath may be null.
  animModel(const char *meshPath, const char *animPath, unsigned int texture);
  ~animModel();
  animModel(const animModel &) = delete;
  animModel &operator=(const animModel &) = delete;

  // The new number of animations, or -1 (both slots full, or a bad file).
  int addAnim(const char *path);
  // Draws the model posed by `state` at the current modelview matrix.
  void draw(animState state);
};
