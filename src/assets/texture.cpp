#include "assets/texture.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

const char *const safetyPath = "textures/oops.bmp";
const long fileHeaderSize = 14;
const long infoHeaderSize = 40;

int32_t readInt32(const unsigned char *p) {
  return static_cast<int32_t>(
      static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
      static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// The size of `file` in bytes, or -1 if unknown.
long fileSize(FILE *file) {
  if (std::fseek(file, 0, SEEK_END) != 0)
    return -1;
  return std::ftell(file);
}

// Reads `height` rows of width * 3 bytes into `pixels` (packed), starting at
// the current position, and skips the padding that follows every row but the
// last: BMP rows are padded to whole 4-byte words.
bool readRows(FILE *file, const bmpImage &image, unsigned char *pixels) {
  size_t row = static_cast<size_t>(image.width) * 3;
  size_t padding = (4 - row % 4) % 4;
  if (padding == 0) // the rows are packed in the file too: one read
    return std::fread(pixels, row * static_cast<size_t>(image.height), 1,
                      file) == 1;
  unsigned char skip[3];
  for (int32_t y = 0; y < image.height; ++y) {
    if (std::fread(pixels + row * static_cast<size_t>(y), row, 1, file) != 1)
      return false;
    if (y + 1 < image.height && std::fread(skip, padding, 1, file) != 1)
      return false;
  }
  return true;
}

bmpResult readOpenBmp(FILE *file, bmpImage *image, std::ostream &log) {
  unsigned char headers[fileHeaderSize + infoHeaderSize];
  if (std::fread(headers, sizeof headers, 1, file) != 1)
    return bmpShortRead;
  const unsigned char *info = headers + fileHeaderSize;
  image->width = readInt32(info + 4);
  image->height = readInt32(info + 8);
  image->bitCount = static_cast<uint16_t>(info[14] | info[15] << 8);
  log << "biWidth: " << image->width << "\n";
  log << "biHeight: " << image->height << "\n";
  log << "biBitCount: " << image->bitCount << "\n";
  if (image->bitCount != 24)
    return bmpNot24Bit;

  // The block size is the signed 32-bit product: anything that does not fit
  // (or a side that is not positive) is no image we can hand to GL.
  if (image->width <= 0 || image->height <= 0)
    return bmpBadSize;
  int64_t count = static_cast<int64_t>(image->width) * image->height;
  if (count > INT32_MAX / 3)
    return bmpBadSize;
  int64_t size = count * 3;

  // The pixels start where the file header says, which is after a larger
  // info header when the writer used one (108 or 124 bytes are common); an
  // offset inside the headers we read, or past the end, is no image.
  uint32_t offset = static_cast<uint32_t>(readInt32(headers + 10));
  long length = fileSize(file);
  if (offset < sizeof headers ||
      (length >= 0 && static_cast<int64_t>(offset) >= length))
    return bmpBadSize;
  // The last row needs no padding after it. A file too short for its rows
  // fails exactly as its read would; looking first spares allocating up to
  // 2 GB for a few bytes of header.
  int64_t stride = (static_cast<int64_t>(image->width) * 3 + 3) / 4 * 4;
  int64_t needed = stride * (image->height - 1) + image->width * int64_t(3);
  if (length < 0 || length - int64_t(offset) < needed ||
      std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0)
    return bmpShortRead;

  auto *pixels = static_cast<unsigned char *>(std::malloc(size));
  if (!pixels)
    return bmpNoMemory;
  if (!readRows(file, *image, pixels)) {
    std::free(pixels);
    return bmpShortRead;
  }
  for (int64_t i = 0; i < size; i += 3) {
    unsigned char blue = pixels[i];
    pixels[i] = pixels[i + 2];
    pixels[i + 2] = blue;
  }
  image->pixels = pixels;
  return bmpLoaded;
}

bool isPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// Minification is GL_LINEAR, not a mipmap filter, so GL only ever samples
// level 0: the smaller levels that gluBuild2DMipmaps makes in software are
// never seen, and cost start-up time (about half of all texture loading) and
// a third more texture memory. An image whose sides are powers of two that GL
// takes as they are is uploaded as level 0 alone, exactly the level 0 GLU
// would have uploaded. Other images still go through GLU, which first scales
// them to sides GL takes, and the picture depends on that scaling.
bool uploadsAsIs(const bmpImage &image) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  return isPowerOfTwo(image.width) && isPowerOfTwo(image.height) &&
         image.width <= largest && image.height <= largest;
}

unsigned int upload(const bmpImage &image, int repeat) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  if (repeat == 1) {
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // The block holds packed rows. GL's default unpack alignment of 4 would
  // make it read past the end of the block whenever width * 3 is not a
  // multiple of 4, so the rows are described as packed for this upload.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  if (uploadsAsIs(image))
    glTexImage2D(GL_TEXTURE_2D, 0, 3, image.width, image.height, 0, GL_RGB,
                 GL_UNSIGNED_BYTE, image.pixels);
  else
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image.width, image.height, GL_RGB,
                      GL_UNSIGNED_BYTE, image.pixels);
  glPopClientAttrib();
  return name;
}

[[noreturn]] void fail(const char *message, int status) {
  std::cerr << message;
  std::exit(status);
}

// Both loaders: the safety texture ends the process where a normal texture
// falls back to it.
unsigned int load(const char *path, int repeat, bool safety) {
  std::cerr << (safety ? "Loading safety texture '" : "Loading texture '")
            << path << "'...\n";
  bmpImage image;
  switch (readBmp(path, &image, std::cerr)) {
  case bmpLoaded:
    break;
  case bmpMissing:
    std::cerr << "ERROR: file does not exist.\n";
    if (safety)
      std::exit(-2);
    return loadSafetyTexture(repeat);
  case bmpNot24Bit:
    std::cerr << "ERROR: Bpp is not 24.\n";
    if (safety)
      std::exit(-3);
    return loadSafetyTexture(repeat);
  case bmpBadSize:
    std::cerr << "ERROR: bad image size.\n";
    if (safety)
      std::exit(-5);
    return loadSafetyTexture(repeat);
  case bmpNoMemory:
    fail("ERROR: malloc failed.", -4);
  case bmpShortRead:
    fail("ERROR: can not read texture.", -5);
  }
  unsigned int name = upload(image, repeat);
  std::free(image.pixels);
  return name;
}

} // namespace

bmpResult readBmp(const char *path, bmpImage *image, std::ostream &log) {
  *image = bmpImage();
  FILE *file = std::fopen(path, "rb");
  if (!file)
    return bmpMissing;
  bmpResult result = readOpenBmp(file, image, log);
  std::fclose(file);
  return result;
}

unsigned int loadTexture(const char *path, int repeat) {
  return load(path, repeat, false);
}

unsigned int loadSafetyTexture(int repeat) {
  return load(safetyPath, repeat, true);
}
