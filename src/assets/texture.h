// 24-bit BMP files to GL textures with mipmaps, with a visible placeholder
// (textures/oops.bmp) standing in for missing or unusable files.
#pragma once
#include <cstdint>
#include <iosfwd>

// The new texture name, left bound to GL_TEXTURE_2D. `repeat` 1 sets
// GL_REPEAT wrapping explicitly. Ends the process on fatal errors (-2..-5).
unsigned int loadTexture(const char *path, int repeat);
unsigned int loadSafetyTexture(int repeat);

// The file-reading half of the loader, kept apart from the GL upload so that
// it can be checked (and fuzzed) without a GL context. It never ends the
// process: the caller decides between falling back and exiting.
enum bmpResult {
  bmpLoaded,
  bmpMissing,   // the file cannot be opened
  bmpNot24Bit,  // biBitCount is not 24
  bmpBadSize,   // width or height not positive, the block overflows int32,
                // or the pixel-data offset lies inside the headers or at or
                // past the end of the file
  bmpShortRead, // the headers or the pixel rows are not all there
  bmpNoMemory,  // the pixel block cannot be allocated
};

struct bmpImage {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitCount = 0;
  // width * height * 3 bytes, red green blue, bottom row first, rows packed
  // (the file's row padding dropped); malloc'd, owned by the caller when the
  // result is bmpLoaded, else null.
  unsigned char *pixels = nullptr;
};

// Reads the headers and the pixel rows of `path` (from the pixel-data offset
// the file header gives, each row padded to 4 bytes in the file), printing the
// "biWidth: ", "biHeight: " and "biBitCount: " lines to `log` once the header
// is in, and swaps each pixel from blue-green-red to red-green-blue.
bmpResult readBmp(const char *path, bmpImage *image, std::ostream &log);
