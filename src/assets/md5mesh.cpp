#include "assets/md5mesh.h"
#include "assets/animmodel.h"
int loadMeshFile(const char *, animModel *) { return 0; }
void skinMesh(animModel *, const md5Mesh *, const md5Joint *) {}
void faceNormal(const float *, const float *, const float *, float *) {}
void releaseMeshes(animModel *) {}
void quatCompleteW(float *) {}
void quatNormalize(float *) {}
void quatMultiply(const float *, const float *, float *) {}
void quatMultiplyVector(const float *, const float *, float *) {}
void rotateByQuat(const float *, const float *, float *) {}
