// MTL reading: any bytes fill at most the given number of entries, each
// name a terminated string inside its field. The first byte picks the
// capacity (0 to 5), the rest is the file.
#include <cstdlib>
#include <cstring>

#include "assets/objmodel.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  int capacity = data[0] % 6;
  const char *path = writeInputFile(data + 1, size - 1);
  mtlLibrary library;
  if (!loadMtlFile(path, &library, capacity) || library.capacity != capacity)
    std::abort();
  for (int i = 0; i < capacity; ++i) {
    if (std::memchr(library.materials[i].name, 0, 256) == nullptr)
      std::abort();
  }
  mtlRelease(&library);
  return 0;
}
