#include "assets/animmodel.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

animModel::animModel(const char *meshPath, const char *animPath,
                     unsigned int texture)
    : texture(texture) {
  if (!loadMeshFile(meshPath, this)) {
    std::fprintf(stderr, "Couldn't load '%s'...\n", meshPath);
    std::exit(1);
  }
  vertexArray = new float[size_t(maxVerts) * 3]();
  indexArray = new uint32_t[size_t(maxTris) * 3]();
  texCoordArray = new float[size_t(maxVerts) * 2]();
  normalArray = new float[size_t(maxVerts) * 3]();
  jointMatrices = new float[size_t(numJoints) * 9]();

  // Every mesh is drawn with the texture coordinates of the first one.
  if (numMeshes > 0)
    for (int i = 0; i < meshes[0].numVerts; ++i) {
      texCoordArray[2 * i] = meshes[0].verts[i].s;
      texCoordArray[2 * i + 1] = -meshes[0].verts[i].t;
    }

  if (animPath && fillSlot(animPath) < 0)
    std::fprintf(stderr, "invalid animation in \"%s\"\n", animPath);
  if (numAnims == 0)
    std::printf("init: no animation loaded.\n");
}

animModel::~animModel() {
  releaseMeshes(this);
  for (md5Anim &anim : anims)
    releaseAnim(&anim);
  delete[] skeleton;
  delete[] vertexArray;
  delete[] indexArray;
  delete[] texCoordArray;
  delete[] normalArray;
  delete[] jointMatrices;
  skeleton = nullptr;
  vertexArray = nullptr;
  indexArray = nullptr;
  texCoordArray = nullptr;
  normalArray = nullptr;
  jointMatrices = nullptr;
}

int animModel::fillSlot(const char *path) {
  md5Anim &slot = anims[numAnims];
  if (!loadAnimFile(path, &slot))
    return 0;
  if (!animFitsModel(this, &slot)) {
    releaseAnim(&slot);
    return -1;
  }
  if (!skeleton)
    skeleton = new md5Joint[size_t(numJoints)]();
  ++numAnims;
  return 1;
}

int animModel::addAnim(const char *path) {
  if (numAnims >= 2 || !path || fillSlot(path) != 1)
    return -1;
  return numAnims;
}

const md5Joint *animModel::pose(const animState &state) {
  // A state that names no loaded slot shows the bind pose, and frames outside
  // the animation are clamped into it: a stray state must never read past
  // the frame tables.
  if (state.animIndex < 0 || state.animIndex >= numAnims)
    return baseSkeleton;
  const md5Anim &anim = anims[state.animIndex];
  int last = anim.numFrames - 1; // a loaded slot has at least frame 0
  int frame = std::clamp(state.frame, 0, last);
  int next = std::clamp(state.nextFrame, 0, last);
  double t = anim.frameRate * state.elapsed;
  blendSkeletons(anim.frameSkeletons[frame], anim.frameSkeletons[next],
                 anim.numJoints, float(t), skeleton);
  return skeleton;
}

void animModel::draw(animState state) {
  glPushMatrix();
  glScalef(0.15f, 0.15f, 0.15f);
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f); // the models are z-up, the scene y-up
  const md5Joint *joints = pose(state);

  glColor3f(1.0f, 1.0f, 1.0f);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The arrays never move, so they are handed to GL once for all meshes.
  glVertexPointer(3, GL_FLOAT, 0, vertexArray);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoordArray);
  glNormalPointer(GL_FLOAT, 0, normalArray);
  for (int i = 0; i < numMeshes; ++i) {
    skinMesh(this, &meshes[i], joints);
    glDrawElements(GL_TRIANGLES, meshes[i].numTris * 3, GL_UNSIGNED_INT,
                   indexArray);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisable(GL_TEXTURE_2D);
  glPopMatrix();
}
