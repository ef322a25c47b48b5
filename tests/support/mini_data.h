// A minimal but complete game data tree, written from code, so that process
// tests can run the real `atoll` binary without the generated data.
//
// writeMiniData(dir) writes every file that start-up reads into dir:
//   textures/  tiny 24-bit BMPs (4x4, one colour each): oops.bmp, the twelve
//              start-up textures, the six ability icons and the two skins
//   model/     small OBJ models for the six start-up loads ("afro hut.obj"
//              has a space in its name) and the two MTL libraries
//   shaders/   VWave.glsl and FLight.glsl, GLSL 1.20, the vertex shader
//              using the float uniform "wTime"
//   music/     short silent WAVs for the five sound effects
// Not included: the MD5 meshes and animations and music/beach.mp3, which only
// a new game reads (use ATOLL_DATA_DIR for those).
//
// Typical use:
//   TempDir dir;
//   MiniDataOptions o;
//   o.replace["shaders/FLight.glsl"] = "this is not GLSL";
//   o.omit.insert("model/veg.obj");
//   writeMiniData(dir.path(), o);
//   ProcessResult r = runAtoll(dir.path());
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "files.h"

struct MiniDataOptions {
  // Relative paths ("textures/crate.bmp") that are not written.
  std::set<std::string> omit;
  // Relative path -> bytes written instead of the standard content; a path
  // that is not part of the tree is added.
  std::map<std::string, std::string> replace;
};

// A mono 16-bit 44.1 kHz PCM WAV of a 440 Hz tone (amplitude 0: silence).
std::string toneWav(double seconds, int amplitude = 3000);

// The standard tree: relative path -> file content.
std::map<std::string, std::string> miniDataFiles();
// Writes the tree (with the options applied) under `root`.
void writeMiniData(const std::string &root,
                   const MiniDataOptions &options = {});

// Runs the real game in `dir` with SDL's dummy audio driver (and `env` on
// top), under the test's X display, killing it after `timeoutSeconds` or, with
// `until`, once its console satisfies it (the game never ends on its own once
// start-up succeeds).
ProcessResult runAtoll(const std::string &dir, int timeoutSeconds = 60,
                       std::map<std::string, std::string> env = {},
                       const ConsoleCondition &until = nullptr);

// A BMP file: the 14-byte file header, an info header of `infoSize` bytes
// (at least 40) with these fields, then `pixels` exactly as given (no padding
// added), at the offset the file header gives.
std::string bmpFile(int32_t width, int32_t height, uint16_t bitCount,
                    const std::string &pixels, uint32_t infoSize = 40);
// A 24-bit BMP of one colour, rows padded to 4 bytes as BMP writers do.
std::string solidBmp(int width, int height, unsigned char r, unsigned char g,
                     unsigned char b);

// The sources written to shaders/VWave.glsl and shaders/FLight.glsl.
extern const char *const miniVertexShader;
extern const char *const miniFragmentShader;
