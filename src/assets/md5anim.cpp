/*
 * Loads an MD5 animation as one model-space skeleton per frame, then plays it back. readAnimFile
 * walks the file through md5Reader, keeping the hierarchy, base frame and one frame's values in
 * animTables. Each frame line goes to readFrame, which builds that frame's skeleton with
 * skeletonFromFrame. Count lines must come in order, numFrames before numJoints, because they size
 * the tables later blocks fill. At run time advanceAnim moves an animState's frame pair, and
 * blendSkeletons mixes the two skeletons, using quatSlerp for orientations.
 */
#include "assets/md5anim.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "assets/animmodel.h"

namespace {

// What the reader holds besides the animation itself; freed on every return.
struct animTables {
  md5Hierarchy *hierarchy = nullptr;
  md5BaseJoint *baseFrame = nullptr;
  // One frame's numAnimatedComponents values, overwritten by each frame in turn.
  float *values = nullptr;
  int32_t numComponents = 0;
  // One flag per declared frame, set when its skeleton is built and checked for gaps at the end.
  std::vector<bool> frameRead;
  // Order flags: numJoints needs haveFrames, and a frame needs haveHierarchy and haveBaseFrame.
  bool haveFrames = false;
  bool haveJoints = false;
  bool haveHierarchy = false;
  bool haveBaseFrame = false;

  ~animTables() {
    std::free(hierarchy);
    std::free(baseFrame);
    std::free(values);
  }
};

// Counts only the six component bits 1 to 32, as skeletonFromFrame tests them; flags 41 (1 + 8 +
// 32) gives 3.
int flaggedCount(int32_t flags) {
  int n = 0;
  for (int bit = 1; bit <= 32; bit <<= 1)
    n += (flags & bit) != 0;
  return n;
}

// The hierarchy may only point backwards and read inside the value list;
// checked before each frame, since any block may come late or twice.
bool hierarchyFits(md5Reader &in, const animTables &t, int numJoints) {
  for (int i = 0; i < numJoints; ++i) {
    const md5Hierarchy &h = t.hierarchy[i];
    // A root's -1 passes; parent >= i would make skeletonFromFrame read a parent not yet built.
    if (h.parent >= i)
      return in.fail("joint %d has parent %d, which does not come before it", i,
                     h.parent);
    int n = flaggedCount(h.flags);
    // The sum is taken in 64 bits so that a startIndex near the int32 limit cannot wrap round and
    // pass; a joint with no flags reads nothing, so its startIndex is not checked.
    if (n > 0 && (h.startIndex < 0 ||
                  int64_t(h.startIndex) + n > int64_t(t.numComponents)))
      return in.fail("joint %d reads %d values from %d, outside "
                     "numAnimatedComponents %d",
                     i, n, h.startIndex, t.numComponents);
  }
  return true;
}

// Reads the values of frame `index` (they may span several lines) and builds
// its skeleton.
bool readFrame(md5Reader &in, md5Anim *anim, animTables &t, int index) {
  if (index < 0 || index >= anim->numFrames)
    return in.fail("frame %d is outside numFrames %d", index, anim->numFrames);
  if (!t.haveHierarchy || !t.haveBaseFrame)
    return in.fail("frame %d comes before the hierarchy or the baseframe",
                   index);
  if (!hierarchyFits(in, t, anim->numJoints))
    return false;
  // Values come straight from the file rather than the line buffer, so they may span lines; the
  // next in.next() then reads only the rest of the brace line.
  for (int i = 0; i < t.numComponents; ++i)
    if (std::fscanf(in.file, "%f", &t.values[i]) != 1)
      return in.fail("frame %d has %d of its %d values", index, i,
                     t.numComponents);
  // The values must end the frame: more of them means the file and its
  // numAnimatedComponents disagree.
  char brace[2];
  if (std::fscanf(in.file, " %1[}]", brace) != 1)
    return in.fail("frame %d has more than its %d values", index,
                   t.numComponents);
  // Built at once, so the values buffer is free for the next frame.
  skeletonFromFrame(t.hierarchy, t.baseFrame, t.values,
                    anim->frameSkeletons[index], anim->numJoints);
  t.frameRead[index] = true;
  return true;
}

bool readAnimFile(md5Reader &in, md5Anim *anim, animTables &t) {
  while (in.next()) {
    int version, index, r;
    int32_t n = 0;
    if (std::sscanf(in.line, " MD5Version %d", &version) == 1) {
      if (version != 10)
        return in.fail("bad animation version");
    } else if ((r = in.sizeTable("numFrames", &anim->numFrames,
                                 anim->frameSkeletons))) {
      if (r < 0)
        return false;
      // Frame skeletons are sized when numJoints arrives, so the frame count
      // must be known by then.
      if (t.haveJoints)
        return in.fail("numFrames comes after numJoints");
      // sizeTable has already given frameSkeletons numFrames null pointers, which are filled when
      // numJoints arrives.
      if (!in.alloc(anim->bounds, anim->numFrames))
        return false;
      t.frameRead.assign(size_t(anim->numFrames), false);
      t.haveFrames = true;
    } else if ((r = in.count("numJoints", &n))) {
      if (r < 0)
        return false;
      if (t.haveJoints)
        return in.fail("numJoints given twice");
      if (!t.haveFrames)
        return in.fail("numJoints comes before numFrames");
      t.haveJoints = true;
      anim->numJoints = n;
      for (int f = 0; f < anim->numFrames; ++f)
        if (!in.alloc(anim->frameSkeletons[f], n))
          return false;
      if (!in.alloc(t.hierarchy, n) || !in.alloc(t.baseFrame, n))
        return false;
    } else if (std::sscanf(in.line, " frameRate %d", &n) == 1) {
      // Stored and printed; nothing here derives a frameTime from it.
      anim->frameRate = n;
      std::printf("md5anim: animation's frame rate is %d\n", n);
    } else if ((r = in.sizeTable("numAnimatedComponents", &t.numComponents,
                                 t.values))) {
      if (r < 0)
        return false;
    } else if (in.startsBlock("hierarchy {")) {
      if (!in.readBlock(
              "hierarchy", anim->numJoints, [&](int i, const char *l) {
                md5Hierarchy &h = t.hierarchy[i];
                // Zeroed first so that a row failing partway leaves no stale fields; %63s leaves
                // room for the terminator.
                h = md5Hierarchy{};
                return std::sscanf(l, "%63s %d %d %d", h.name, &h.parent,
                                   &h.flags, &h.startIndex) == 4;
              }))
        return false;
      t.haveHierarchy = true;
    } else if (in.startsBlock("bounds {")) {
      // Before numFrames the block has zero rows, so it fails unless its brace follows at once.
      if (!in.readBlock("bounds", anim->numFrames, [&](int i, const char *l) {
            md5Bounds &b = anim->bounds[i];
            return std::sscanf(l, " ( %f %f %f ) ( %f %f %f )", &b.min[0],
                               &b.min[1], &b.min[2], &b.max[0], &b.max[1],
                               &b.max[2]) == 6;
          }))
        return false;
    } else if (in.startsBlock("baseframe ")) {
      if (!in.readBlock(
              "baseframe", anim->numJoints, [&](int i, const char *l) {
                md5BaseJoint &b = t.baseFrame[i];
                b = md5BaseJoint{};
                if (std::sscanf(l, " ( %f %f %f ) ( %f %f %f )", &b.pos[0],
                                &b.pos[1], &b.pos[2], &b.orient[0],
                                &b.orient[1], &b.orient[2]) != 6)
                  return false;
                // The file gives only x, y and z; w is derived from unit length.
                quatCompleteW(b.orient);
                return true;
              }))
        return false;
      t.haveBaseFrame = true;
    } else if (std::sscanf(in.line, " frame %d", &index) == 1) {
      if (!readFrame(in, anim, t, index))
        return false;
    }
  }
  // An animation is frames of a skeleton (each frame built from the
  // hierarchy and base frame before it); an empty file has neither.
  if (anim->numFrames == 0)
    return in.fail("no frames");
  if (anim->numJoints == 0)
    return in.fail("no joints");
  for (int f = 0; f < anim->numFrames; ++f)
    if (!t.frameRead[size_t(f)])
      return in.fail("frame %d of %d is missing", f, anim->numFrames);
  return true;
}

} // namespace

// An unopened file leaves anim untouched; a later failure frees anim through releaseAnim, while
// tables frees itself.
int loadAnimFile(const char *path, md5Anim *anim) {
  md5Reader in(path);
  if (!in.file) {
    std::fprintf(stderr, "error: couldn't open \"%s\"!\n", path);
    return 0;
  }
  animTables tables;
  if (readAnimFile(in, anim, tables))
    return 1;
  releaseAnim(anim);
  return 0;
}

void skeletonFromFrame(const md5Hierarchy *hierarchy,
                       const md5BaseJoint *baseFrame, const float *values,
                       md5Joint *out, int numJoints) {
  for (int i = 0; i < numJoints; ++i) {
    const md5Hierarchy &h = hierarchy[i];
    float pos[3], orient[4];
    std::memcpy(pos, baseFrame[i].pos, sizeof pos);
    std::memcpy(orient, baseFrame[i].orient, sizeof orient);
    float *targets[6] = {&pos[0],    &pos[1],    &pos[2],
                         &orient[0], &orient[1], &orient[2]};
    // j counts the values used: flags 41 sends values[start], [start+1] and [start+2] to pos x,
    // orient x and orient z, and the rest keep base-frame values.
    int j = 0;
    for (int c = 0; c < 6; ++c)
      if (h.flags & (1 << c))
        *targets[c] = values[h.startIndex + j++];
    // w is recomputed because only x, y and z can be animated.
    quatCompleteW(orient);

    md5Joint &joint = out[i];
    joint.parent = h.parent;
    std::memcpy(joint.name, h.name, sizeof joint.name);
    // A root's local values are already in model space.
    if (h.parent < 0) {
      std::memcpy(joint.pos, pos, sizeof pos);
      std::memcpy(joint.orient, orient, sizeof orient);
    } else {
      const md5Joint &p = out[h.parent];
      float r[3];
      // out[h.parent] is final because parents come first; the child's offset is turned by the
      // parent's orientation and then moved to the parent's position.
      rotateByQuat(p.orient, pos, r);
      for (int k = 0; k < 3; ++k)
        joint.pos[k] = r[k] + p.pos[k];
      quatMultiply(p.orient, orient, joint.orient);
      quatNormalize(joint.orient);
    }
  }
}

int animFitsModel(const animModel *model, const md5Anim *anim) {
  // Only the joint count and each parent in frame 0 are compared; names are not.
  if (model->numJoints != anim->numJoints || anim->numFrames < 1)
    return 0;
  const md5Joint *frame0 = anim->frameSkeletons[0];
  for (int i = 0; i < model->numJoints; ++i)
    if (model->baseSkeleton[i].parent != frame0[i].parent)
      return 0;
  return 1;
}

void releaseAnim(md5Anim *anim) {
  // The null check covers a load that failed before frameSkeletons existed; unfilled entries are
  // null from calloc.
  for (int f = 0; anim->frameSkeletons && f < anim->numFrames; ++f)
    std::free(anim->frameSkeletons[f]);
  std::free(anim->frameSkeletons);
  std::free(anim->bounds);
  *anim = md5Anim{};
}

void blendSkeletons(const md5Joint *skelA, const md5Joint *skelB, int numJoints,
                    float t, md5Joint *out) {
  for (int i = 0; i < numJoints; ++i) {
    const md5Joint &a = skelA[i];
    const md5Joint &b = skelB[i];
    // Parent comes from a; names are not copied.
    out[i].parent = a.parent;
    for (int k = 0; k < 3; ++k)
      out[i].pos[k] = a.pos[k] + t * (b.pos[k] - a.pos[k]);
    quatSlerp(a.orient, b.orient, t, out[i].orient);
  }
}

float quatDot(const float a[4], const float b[4]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

void quatSlerp(const float a[4], const float b[4], float t, float out[4]) {
  // Outside (0, 1) the ends are copied exactly, with no trigonometry.
  if (t <= 0.0f || t >= 1.0f) {
    std::memcpy(out, t <= 0.0f ? a : b, 4 * sizeof(float));
    return;
  }
  float c = quatDot(a, b);
  float sign = 1.0f;
  if (c < 0.0f) { // take the shorter arc
    sign = -1.0f;
    c = -c;
  }
  // Unit quaternions cannot give a cosine above 1; a malformed file can. The
  // clamp (which also catches NaN) sends such input to the linear blend
  // instead of the square root of a negative number.
  if (!(c <= 1.0f))
    c = 1.0f;
  float k0, k1;
  // Nearly equal orientations make s tiny, so the linear weights avoid dividing by it.
  if (c > 0.9999f) {
    k0 = 1.0f - t;
    k1 = t;
  } else {
    // For a the identity and b 90 degrees about z (c 0.7071), omega is pi/4, and t 0.5 gives k0 =
    // k1 = 0.5412, so out is (0, 0, 0.3827, 0.9239), 45 degrees about z.
    float s = std::sqrt(1.0f - c * c);
    float omega = std::atan2(s, c);
    k0 = std::sin((1.0f - t) * omega) / s;
    k1 = std::sin(t * omega) / s;
  }
  // Signing k1 negates b without copying it; q and -q are the same rotation.
  k1 *= sign;
  for (int k = 0; k < 4; ++k)
    out[k] = k0 * a[k] + k1 * b[k];
}

void advanceAnim(const md5Anim &anim, animState &state, double dt) {
  // A zero frameTime could never be worked off by the loop below.
  if (state.frameTime < 0.00001)
    return;
  // dt 30 adds 30 / 720, about 0.0417.
  state.elapsed += dt / 720;
  // An infinite step could never be worked off frame by frame.
  if (!std::isfinite(state.elapsed))
    state.elapsed = 0.0;
  // A large step moves several frames: frameTime 0.04 and elapsed 0.1 step twice and leave 0.02.
  while (state.elapsed >= state.frameTime) {
    ++state.frame;
    ++state.nextFrame;
    state.elapsed -= state.frameTime;
    if (state.elapsed < 0.0)
      state.elapsed = 0.0;
    // With numFrames 3, frame goes from 2 to 0 while nextFrame goes from 0 to 1, staying one ahead
    // across the wrap.
    if (state.frame > anim.numFrames - 1)
      state.frame = 0;
    if (state.nextFrame > anim.numFrames - 1)
      state.nextFrame = 0;
  }
}
