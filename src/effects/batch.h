// Effects drawn in runs. An effect that draws the particle sprite or an unlit
// sphere hands it to a batch together with its placement and colour; the
// batch collects consecutive pieces of one kind into one vertex array and
// draws them with a single call, setting the GL state once for the run.
// Triangles keep their order, so blending and depth come out as if each
// effect had drawn itself; the GL state after a run is what the last
// effect's own drawing left (lighting on, texturing off, its colour).
//
// Anything else drawn while a batch is open must flush it first (an effect
// without a batched form does so through particle::drawInto).
#pragma once

class particle;

// A placement as GL's glTranslate, glRotate and glScale build it, applied on
// the CPU: each call multiplies on the right, like the matrix stack does.
struct xform {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

  xform &translate(double x, double y, double z);
  xform &rotate(double degrees, double x, double y, double z);
  xform &scale(double x, double y, double z);
  xform &scale(double s) { return scale(s, s, s); }
  // The point p placed.
  void apply(const float p[3], float out[3]) const;
};

class effectBatch {
public:
  effectBatch() = default;
  ~effectBatch() { flush(); }
  effectBatch(const effectBatch &) = delete;
  effectBatch &operator=(const effectBatch &) = delete;

  // Display list 1's three textured squares, placed by m, in this colour
  // (the sprite texture gives the alpha).
  void sprite(const xform &m, const float rgba[4]);
  // A solid sphere drawn with lighting off, placed by m; radius 0 draws
  // nothing.
  void sphere(const xform &m, double radius, int slices, int stacks,
              const float rgba[4]);
  // Draws what has been collected.
  void flush();

private:
  enum runKind { noRun, spriteRun, sphereRun };
  void startRun(runKind kind, const float rgba[4]);

  runKind run_ = noRun;
  float lastColour_[4] = {0, 0, 0, 0};
};

// Draws one effect on its own: a batch of its pieces, flushed at once.
void drawAlone(particle &effect);
