// 24-bit BMP files to GL textures with mipmaps, with a visible placeholder
// (textures/oops.bmp) standing in for missing or unusable files.
#pragma once

// The new texture name, left bound to GL_TEXTURE_2D. `repeat` 1 sets
// GL_REPEAT wrapping explicitly. Ends the process on fatal errors (-2..-5).
unsigned int loadTexture(const char *path, int repeat);
unsigned int loadSafetyTexture(int repeat);
