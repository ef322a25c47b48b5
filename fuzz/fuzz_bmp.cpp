// BMP header and pixel reading: any bytes either decode into a block of
// exactly width * height * 3 bytes or are refused with a reason.
#include <cstdlib>
#include <ostream>

#include "assets/texture.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *path = writeInputFile(data, size);
  std::ostream quiet(nullptr);
  bmpImage image;
  bmpResult result = readBmp(path, &image, quiet);
  if (result == bmpLoaded) {
    if (image.width <= 0 || image.height <= 0 || image.bitCount != 24 ||
        !image.pixels)
      std::abort();
    // Every byte GL would be given must be inside the block: touch the last.
    size_t last = static_cast<size_t>(image.width) * image.height * 3 - 1;
    volatile unsigned char byte = image.pixels[last];
    (void)byte;
  } else if (image.pixels) {
    std::abort(); // a refused file keeps nothing
  }
  std::free(image.pixels);
  return 0;
}
