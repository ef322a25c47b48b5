// Feeds arbitrary bytes to the md5mesh reader (through a file, as the reader
// takes a path) and skins whatever loads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "assets/animmodel.h"
#include "assets/md5mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string path =
      "/tmp/fuzz_md5mesh_" + std::to_string(getpid()) + ".md5mesh";
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  animModel model;
  if (loadMeshFile(path.c_str(), &model)) {
    // A loaded model has a skeleton and something to draw on it.
    if (model.numJoints < 1 || model.numMeshes < 1)
      std::abort();
    // The arrays the model's constructor allocates.
    model.vertexArray = new float[size_t(model.maxVerts) * 3];
    model.normalArray = new float[size_t(model.maxVerts) * 3];
    model.indexArray = new uint32_t[size_t(model.maxTris) * 3];
    model.jointMatrices = new float[size_t(model.numJoints) * 9];
    for (int i = 0; i < model.numMeshes; ++i)
      skinMesh(&model, &model.meshes[i], model.baseSkeleton);
  }
  return 0;
}
