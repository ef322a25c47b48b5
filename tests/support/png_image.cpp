#include "png_image.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool differs(const unsigned char *a, const unsigned char *b, int levels) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(a[c] - b[c]) > levels)
      return true;
  return false;
}

} // namespace

bool writePng(const std::string &path, const rgbImage &image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  bool ok = png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(),
                                    0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

bool readPng(const std::string &path, rgbImage *image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
    return false;
  png.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    return false;
  }
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->pixels.swap(pixels);
  return true;
}

double differingShare(const rgbImage &a, const rgbImage &b, int levels) {
  if (a.width != b.width || a.height != b.height || a.width * a.height == 0 ||
      a.pixels.size() != b.pixels.size())
    return 1.0;
  size_t n = a.pixels.size() / 3, bad = 0;
  for (size_t i = 0; i < n; ++i)
    bad += differs(&a.pixels[3 * i], &b.pixels[3 * i], levels);
  return static_cast<double>(bad) / static_cast<double>(n);
}

rgbImage differenceImage(const rgbImage &reference, const rgbImage &now,
                         int levels) {
  rgbImage out = now;
  if (reference.pixels.size() != now.pixels.size())
    return out;
  for (size_t i = 0; i + 2 < out.pixels.size(); i += 3)
    if (!differs(&reference.pixels[i], &now.pixels[i], levels))
      out.pixels[i] = out.pixels[i + 1] = out.pixels[i + 2] = 0;
  return out;
}
