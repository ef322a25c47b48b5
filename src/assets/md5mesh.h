// MD5 mesh reader (.md5mesh, version 10), CPU skinning and the quaternion
// operations shared with the animation code. All floats are single precision;
// a quaternion is x, y, z, w.
#pragma once
#include <cstdint>

struct md5Joint {
  char name[64];   // as read, quotes included
  int32_t parent;  // -1 for a root
  float pos[3];    // model space
  float orient[4]; // model space, x y z w
};

struct md5Vert {
  float s, t;
  int32_t startWeight;
  int32_t countWeight;
};

struct md5Tri {
  int32_t index[3];
};

struct md5Weight {
  int32_t joint;
  float bias;
  float pos[3];
};

struct md5Mesh {
  md5Vert *verts;
  md5Tri *tris;
  md5Weight *weights;
  int32_t numVerts;
  int32_t numTris;
  int32_t numWeights;
  char shader[256];
};

class animModel;

// Reads an md5mesh file into the model's baseSkeleton, meshes, numJoints,
// numMeshes, maxVerts and maxTris. 1 on success, 0 on failure (messages on
// the error stream; nothing the failed load allocated is left behind).
int loadMeshFile(const char *path, animModel *model);
// Fills the model's indexArray, vertexArray and normalArray for one mesh.
void skinMesh(animModel *model, const md5Mesh *mesh, const md5Joint *skeleton);
void faceNormal(const float a[3], const float b[3], const float c[3],
                float out[3]);
void releaseMeshes(animModel *model);

void quatCompleteW(float q[4]);
void quatNormalize(float q[4]);
void quatMultiply(const float a[4], const float b[4], float out[4]);
void quatMultiplyVector(const float q[4], const float v[3], float out[4]);
void rotateByQuat(const float q[4], const float v[3], float out[3]);
