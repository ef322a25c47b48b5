// OBJ reading: any bytes either load into a mesh with faces whose every
// index lies inside its array (so drawing reads nothing outside), or fail
// with nothing left allocated.
#include <cstdlib>
#include <cstring>

#include "assets/objmodel.h"
#include "input_file.h"

namespace {

void checkInside(int32_t index, int32_t count) {
  if (index < 0 || index >= count)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *path = writeInputFile(data, size);
  objMesh mesh;
  std::memset(&mesh, 0xab, sizeof mesh); // loading must not trust the record
  if (loadObjFile(path, &mesh)) {
    // A model has vertices and faces; anything less is refused.
    if (mesh.numVertices < 1 || mesh.numFaces < 1 || !mesh.faces)
      std::abort();
    for (int32_t f = 0; f < mesh.numFaces; ++f) {
      const objFace &face = mesh.faces[f];
      if (face.numElems < 3 || std::memchr(face.material, 0, 104) == nullptr)
        std::abort();
      for (int32_t i = 0; i < face.numElems; ++i) {
        checkInside(face.vertIndices[i], mesh.numVertices);
        if (mesh.hasTexCoords)
          checkInside(face.texIndices[i], mesh.numTexCoords);
        if (mesh.hasNormals)
          checkInside(face.normIndices[i], mesh.numNormals);
      }
    }
    objRelease(&mesh);
  } else {
    objMesh zero;
    std::memset(&zero, 0, sizeof zero);
    if (std::memcmp(&mesh, &zero, sizeof mesh) != 0)
      std::abort();
  }
  return 0;
}
