// What a frame costs the GL, and the two reference frames the heavy game
// frame is measured against, drawn in the same window:
//   A: the same number of triangles from one static vertex buffer in one
//      draw (no per-vertex work on the CPU, no state changes), small and
//      opaque, over the same textured full-screen fill as the ground;
//   B: the same, but the triangles are sized so that the frame makes as many
//      fragment shader invocations as the game frame does, and blended.
// Fragments are counted as the GL's pipeline statistics count fragment
// shader invocations: llvmpipe shades whole 4x4 blocks, depth-tested inside
// the shader, so this is the rasteriser's real work, hidden fragments
// included; the samples that pass the depth test are reported beside it.
#pragma once
#include <cstdint>
#include <functional>

// Triangles entering the clipper, fragment shader invocations and samples
// passing the depth test, as the GL counts them (pipeline statistics and an
// occlusion query).
struct frameCounts {
  uint64_t triangles = 0;
  uint64_t fragments = 0;
  uint64_t samplesPassed = 0;
};
// False when the driver offers no pipeline statistics.
bool canCountFrames();
frameCounts countFrame(const std::function<void()> &draw);

class referenceFrame {
public:
  // Builds the vertex buffer for `triangles` triangles. With `fragments` 0 the
  // triangles are tiny and opaque (reference A); otherwise they are sized so
  // that, with the fill, the frame makes about that many fragment shader
  // invocations, and blended (reference B). `fillTexture` is the fill's
  // texture.
  referenceFrame(uint64_t triangles, uint64_t fragments,
                 unsigned int fillTexture);
  ~referenceFrame();
  referenceFrame(const referenceFrame &) = delete;
  referenceFrame &operator=(const referenceFrame &) = delete;

  // Clears, fills and draws the triangles (no swap).
  void draw() const;

private:
  void build(double legs);
  void drawFill() const;
  void drawPieces(bool withTriangles) const;

  uint64_t triangles_;
  bool blended_;
  unsigned int fillTexture_;
  unsigned int buffer_ = 0;
  int vertexCount_ = 0;
};
