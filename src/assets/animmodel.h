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
  md5Joint *skeleton = nullptr; // pose buffer, allocated with the first
                                // animation; draw() uses baseSkeleton while
                                // there is none
  int32_t maxVerts = 0;
  int32_t maxTris = 0;
  unsigned int texture = 0;
  float *vertexArray = nullptr;
  uint32_t *indexArray = nullptr;
  float *texCoordArray = nullptr;
  float *normalArray = nullptr;   // one normal per vertex: maxVerts x 3
  float *jointMatrices = nullptr; // skinning scratch: numJoints x 9

  // Ends the process with status 1 when the mesh cannot be loaded.
  // animPath may be null.
  animModel(const char *meshPath, const char *animPath, unsigned int texture);
  // An empty model, for code that fills it with the loaders itself.
  animModel() = default;
  ~animModel();
  animModel(const animModel &) = delete;
  animModel &operator=(const animModel &) = delete;

  // The new number of animations, or -1 (both slots full, or a bad file).
  int addAnim(const char *path);
  // Draws the model posed by `state` at the current modelview matrix.
  void draw(animState state);
  // The skeleton `state` poses the model in (blended into `skeleton`), or
  // the bind pose; draw() skins every mesh with it.
  const md5Joint *pose(const animState &state);

private:
  // Loads `path` into the next free slot: 1 when it is filled, 0 when the file
  // cannot be read, -1 when its joints do not match the mesh (the slot is
  // left empty on failure).
  int fillSlot(const char *path);
};
