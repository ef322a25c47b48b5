// 8-bit RGB images in PNG files (libpng), and the pixel comparison of the
// reference-frame test and the frame benchmark.
#pragma once
#include <string>
#include <vector>

struct rgbImage {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels; // RGB, top row first
};

// False (with nothing written) when the file cannot be made.
bool writePng(const std::string &path, const rgbImage &image);
// False when the file is missing or not a PNG; any PNG is converted to RGB.
bool readPng(const std::string &path, rgbImage *image);

// The share (0 to 1) of pixels in which any channel differs by more than
// `levels`; 1 when the sizes differ.
double differingShare(const rgbImage &a, const rgbImage &b, int levels);
// Black where the two agree within `levels`, the new pixel elsewhere.
rgbImage differenceImage(const rgbImage &reference, const rgbImage &now,
                         int levels);
