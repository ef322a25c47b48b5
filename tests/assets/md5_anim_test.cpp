// The md5anim reader, frame skeletons, blending and playback stepping.
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "assets/animmodel.h"
#include "assets/md5anim.h"
#include "support/console.h"
#include "support/files.h"

namespace {

// The fixture has three frames of two joints; the tests below read root x positions of 0, 10 and
// 20 in frames 0, 1 and 2.
const std::string kSlide =
    std::string(ATOLL_FIXTURE_DIR) + "/md5/slide.md5anim";
// Both xyz and w of a quaternion for a quarter turn are sqrt(1/2), since a turn of 90 degrees uses
// sin and cos of 45.
const float kH = std::sqrt(0.5f);

// Compares components one by one, so q and -q count as different even though they are the same
// rotation; a tolerance of 0 demands exact equality.
void expectQuat(const float *got, float x, float y, float z, float w,
                float tol = 1e-5f) {
  EXPECT_NEAR(got[0], x, tol);
  EXPECT_NEAR(got[1], y, tol);
  EXPECT_NEAR(got[2], z, tol);
  EXPECT_NEAR(got[3], w, tol);
}

TEST(Md5Anim, LoadsEveryFrameAsAModelSpaceSkeleton) {
  md5Anim anim;
  ConsoleCapture console;
  ASSERT_EQ(loadAnimFile(kSlide.c_str(), &anim), 1);
  console.stop();
  EXPECT_EQ(console.out(), "md5anim: animation's frame rate is 24\n");
  EXPECT_EQ(console.err(), "");

  EXPECT_EQ(anim.numFrames, 3);
  EXPECT_EQ(anim.numJoints, 2);
  EXPECT_EQ(anim.frameRate, 24);
  EXPECT_EQ(anim.bounds[1].min[0], 4.0f);
  EXPECT_EQ(anim.bounds[2].max[0], 26.0f);

  const md5Joint *f1 = anim.frameSkeletons[1];
  // Joint names are kept with their quotation marks.
  EXPECT_STREQ(f1[1].name, "\"tip\"");
  EXPECT_EQ(f1[0].parent, -1);
  EXPECT_EQ(f1[1].parent, 0);
  EXPECT_FLOAT_EQ(f1[0].pos[0], 10.0f);
  // The root has no turn in frame 1, yet its w comes out as -1 rather than 1, because w is
  // completed negative from a zero xyz.
  expectQuat(f1[0].orient, 0, 0, 0, -1);
  // The tip hangs 2 above its parent and takes the parent's turn first.
  EXPECT_FLOAT_EQ(f1[1].pos[0], 10.0f);
  EXPECT_FLOAT_EQ(f1[1].pos[2], 2.0f);
  expectQuat(f1[1].orient, kH, 0, 0, kH);
  // Frame 2 spreads its values over two lines.
  EXPECT_FLOAT_EQ(anim.frameSkeletons[2][0].pos[0], 20.0f);
  expectQuat(anim.frameSkeletons[2][1].orient, 1, 0, 0, 0);

  // Releasing clears both pointers and the frame count, which is what makes the second call below
  // harmless.
  releaseAnim(&anim);
  EXPECT_EQ(anim.frameSkeletons, nullptr);
  EXPECT_EQ(anim.bounds, nullptr);
  EXPECT_EQ(anim.numFrames, 0);
  releaseAnim(&anim); // an empty record releases to nothing
}

// Each set flag takes the next value from startIndex, in bit order: 1, 2 and 4 replace pos x, y
// and z, and 8, 16 and 32 replace orient x, y and z; unset ones keep the base frame.
TEST(Md5Anim, FlagsPickWhichBaseValuesAFrameReplaces) {
  struct {
    int flags, startIndex;
    float pos[3], orient[3];
  } cases[] = {
      {0, 99, {1, 2, 3}, {0, 0, 0}}, // no flags: the base frame, values unread
      {1 | 4 | 16, 2, {7, 2, 8}, {0, 0.6f, 0}},
      {63, 0, {9, 9, 7}, {8, 0.6f, 0}},
      {8 | 32, 4, {1, 2, 3}, {0.6f, 0, 0}},
  };
  // Traced for 1|4|16 from index 2: pos x = 7, pos z = 8 and orient y = 0.6. Flags 0 read nothing,
  // so start index 99 never reaches this six-value array.
  const float values[6] = {9, 9, 7, 8, 0.6f, 0};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.flags);
    md5Hierarchy h[2] = {{"\"root\"", -1, c.flags, c.startIndex},
                         {"\"child\"", 0, 0, 0}};
    // The base w of 0 plays no part: the expected w is derived from xyz below.
    md5BaseJoint base[2] = {{{1, 2, 3}, {0, 0, 0, 0}},
                            {{0, 1, 0}, {0, 0, 0, 0}}};
    md5Joint out[2] = {};
    skeletonFromFrame(h, base, values, out, 2);
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(out[0].pos[k], c.pos[k]);
      EXPECT_FLOAT_EQ(out[0].orient[k], c.orient[k]);
    }
    // The expected w comes from the same helper, so this checks that w is completed from the
    // replaced xyz, not what the helper computes.
    float o[4] = {c.orient[0], c.orient[1], c.orient[2], 0};
    quatCompleteW(o);
    EXPECT_FLOAT_EQ(out[0].orient[3], o[3]);
    EXPECT_STREQ(out[1].name, "\"child\"");
  }
}

// A child's model-space orientation is its parent's turn applied after its
// own: parent x child. The parent turns a quarter about z, the child a quarter
// about x (each w completed negative): (0 0 h -h) x (h 0 0 -h), with h*h = 1/2,
// is (-1/2 1/2 -1/2 1/2) by the Hamilton product; child x parent would give
// (-1/2 -1/2 -1/2 1/2).
TEST(Md5Anim, ChildOrientationIsParentTimesChild) {
  md5Hierarchy h[2] = {{"\"root\"", -1, 32, 0}, {"\"child\"", 0, 8, 1}};
  md5BaseJoint base[2] = {{{0, 0, 0}, {0, 0, 0, 0}}, {{0, 0, 0}, {0, 0, 0, 0}}};
  const float values[2] = {kH, kH};
  md5Joint out[2] = {};
  skeletonFromFrame(h, base, values, out, 2);
  // Flag 32 puts values[0] into the root's orient z, and its w is completed negative.
  expectQuat(out[0].orient, 0, 0, kH, -kH);
  expectQuat(out[1].orient, -0.5f, 0.5f, -0.5f, 0.5f);
}

// Block headers count only at the start of a line: an indented one is an
// ordinary line, and its rows match nothing either.
TEST(Md5Anim, BlockHeadersCountOnlyAtTheStartOfALine) {
  TempDir dir;
  std::string path =
      dir.write("indented.md5anim", "MD5Version 10\nnumFrames 1\nnumJoints 1\n"
                                    "numAnimatedComponents 0\n"
                                    "hierarchy {\n\t\"root\" -1 0 0\n}\n"
                                    "\tbaseframe {\n\t( 1 2 3 ) ( 0 0 0 )\n}\n"
                                    "baseframe {\n\t( 4 5 6 ) ( 0 0 0 )\n}\n"
                                    "frame 0 {\n}\n");
  md5Anim anim;
  ConsoleCapture console;
  ASSERT_EQ(loadAnimFile(path.c_str(), &anim), 1);
  console.stop();
  // The indented block is an ordinary line; its rows match nothing.
  const md5Joint &root = anim.frameSkeletons[0][0];
  // The root has flags 0 and frame 0 is empty, so its pose is the unindented base frame ( 4 5 6 ).
  EXPECT_EQ(root.pos[0], 4.0f);
  EXPECT_EQ(root.pos[2], 6.0f);
  releaseAnim(&anim);
}

TEST(Md5Anim, UnreadableFilesReport) {
  TempDir dir;
  std::string v11 = dir.write("v11.md5anim", "MD5Version 11\n");
  std::string missing = dir.path() + "/none.md5anim";
  struct {
    std::string path, err;
  } cases[] = {{v11, "Error: bad animation version in \"" + v11 + "\"\n"},
               {missing, "error: couldn't open \"" + missing + "\"!\n"}};
  for (const auto &c : cases) {
    md5Anim anim;
    ConsoleCapture console;
    EXPECT_EQ(loadAnimFile(c.path.c_str(), &anim), 0);
    console.stop();
    EXPECT_EQ(console.err(), c.err);
  }
}

TEST(Md5Anim, BrokenCountsAndIndicesFailTheLoad) {
  // Joint a has flag 1 and reads pos x from index 0 of each frame's single value; joint b has no
  // flags, so its start index of 1 is never used.
  const std::string sound = "MD5Version 10\n"
                            "numFrames 2\n"
                            "numJoints 2\n"
                            "frameRate 24\n"
                            "numAnimatedComponents 1\n"
                            "hierarchy {\n"
                            "\t\"a\" -1 1 0\n"
                            "\t\"b\" 0 0 1\n"
                            "}\n"
                            "baseframe {\n"
                            "\t( 0 0 0 ) ( 0 0 0 )\n"
                            "\t( 0 0 1 ) ( 0 0 0 )\n"
                            "}\n"
                            "frame 0 {\n\t0\n}\n"
                            "frame 1 {\n\t1\n}\n";
  // Replaces only the first match. `from` must occur in `sound`, or find returns npos and replace
  // throws out_of_range.
  auto edit = [&](const std::string &from, const std::string &to) {
    std::string s = sound;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct {
    const char *name;
    std::string file;
    const char *message;
  } cases[] = {
      {"sound", sound, nullptr},
      {"numJoints first",
       edit("numFrames 2\nnumJoints 2\n", "numJoints 2\nnumFrames 2\n"),
       "numJoints comes before numFrames"},
      {"frame number", edit("frame 1 {", "frame 2 {"),
       "frame 2 is outside numFrames 2"},
      {"negative frame", edit("frame 1 {", "frame -1 {"),
       "frame -1 is outside numFrames 2"},
      {"start index", edit("\"a\" -1 1 0", "\"a\" -1 1 1"),
       "joint 0 reads 1 values from 1, outside numAnimatedComponents 1"},
      {"flags", edit("\"a\" -1 1 0", "\"a\" -1 3 0"),
       "joint 0 reads 2 values from 0"},
      {"self parent", edit("\"b\" 0 0 1", "\"b\" 1 0 1"),
       "joint 1 has parent 1, which does not come before it"},
      {"later parent", edit("\"a\" -1 1 0", "\"a\" 1 1 0"),
       "joint 0 has parent 1"},
      {"missing frame", edit("frame 1 {\n\t1\n}\n", ""),
       "frame 1 of 2 is missing"},
      {"short frame",
       edit("numAnimatedComponents 1", "numAnimatedComponents 2"),
       "frame 0 has 1 of its 2 values"},
      {"negative count", edit("numFrames 2", "numFrames -2"),
       "numFrames -2 is negative"},
      {"count twice", edit("frameRate 24", "numFrames 2"),
       "numFrames given twice"},
      {"huge counts", edit("numFrames 2", "numFrames 100000000"), "more than"},
      // What the file declares must all be there, once and whole.
      {"empty file", "", "no frames"},
      {"frames only", "MD5Version 10\nnumFrames 2\n", "no joints"},
      {"hierarchy short", edit("\t\"b\" 0 0 1\n", ""),
       "the hierarchy block has 1 of its 2 lines"},
      {"part of a hierarchy line", edit("\"b\" 0 0 1", "\"b\" 0 0"),
       "the hierarchy block has 1 of its 2 lines"},
      {"part of a baseframe line",
       edit("( 0 0 1 ) ( 0 0 0 )", "( 0 0 1 ) ( 0 0"),
       "the baseframe block has 1 of its 2 lines"},
      {"baseframe long",
       edit("\t( 0 0 1 ) ( 0 0 0 )\n", "\t( 0 0 1 ) ( 0 0 0 )\n"
                                       "\t( 0 0 1 ) ( 0 0 0 )\n"),
       "the baseframe block does not end after its 2 lines"},
      {"bounds short",
       edit("baseframe {", "bounds {\n\t( 0 0 0 ) ( 1 1 1 )\n}\n"
                           "baseframe {"),
       "the bounds block has 1 of its 2 lines"},
      {"frame before the baseframe",
       edit("baseframe {", "frame 0 {\n\t0\n}\nbaseframe {"),
       "frame 0 comes before the hierarchy or the baseframe"},
      {"extra frame value", edit("frame 1 {\n\t1\n", "frame 1 {\n\t1 2\n"),
       "frame 1 has more than its 1 values"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own directory, so every file can share one name.
    TempDir dir;
    std::string path = dir.write("a.md5anim", c.file);
    md5Anim anim;
    ConsoleCapture console;
    int loaded = loadAnimFile(path.c_str(), &anim);
    console.stop();
    if (!c.message) {
      EXPECT_EQ(loaded, 1);
      EXPECT_EQ(console.err(), "");
      releaseAnim(&anim);
      continue;
    }
    EXPECT_EQ(loaded, 0);
    // rfind from 0 checks that the text begins with "Error: ".
    EXPECT_EQ(console.err().rfind("Error: ", 0), 0u) << console.err();
    EXPECT_NE(console.err().find(c.message), std::string::npos)
        << console.err();
    EXPECT_NE(console.err().find("in \"" + path + "\"\n"), std::string::npos);
    // A failed load leaves the record empty: no buffers and zero counts.
    EXPECT_EQ(anim.frameSkeletons, nullptr);
    EXPECT_EQ(anim.bounds, nullptr);
    EXPECT_EQ(anim.numFrames, 0);
    EXPECT_EQ(anim.numJoints, 0);
  }
}

TEST(Md5Anim, FitsOnlyAModelWithTheSameHierarchy) {
  md5Anim anim;
  ConsoleCapture console;
  ASSERT_EQ(loadAnimFile(kSlide.c_str(), &anim), 1);
  console.stop();
  struct {
    int numJoints;
    int parents[3];
    int fits;
  } cases[] = {{2, {-1, 0}, 1}, {2, {-1, -1}, 0}, {3, {-1, 0, 1}, 0}};
  for (const auto &c : cases) {
    animModel model;
    model.numJoints = c.numJoints;
    // calloc zeroes each joint, so only the parent needs setting.
    model.baseSkeleton = static_cast<md5Joint *>(
        std::calloc(size_t(c.numJoints), sizeof(md5Joint)));
    for (int i = 0; i < c.numJoints; ++i)
      model.baseSkeleton[i].parent = c.parents[i];
    EXPECT_EQ(animFitsModel(&model, &anim), c.fits) << c.numJoints;
  }
  md5Anim empty;
  animModel none;
  // With no frames there is nothing to compare, so an empty animation fits nothing.
  EXPECT_EQ(animFitsModel(&none, &empty), 0); // no frame to compare with
  releaseAnim(&anim);
}

TEST(Md5Anim, AdvanceStepsWholeFramesAndWraps) {
  const double tick = 1.0 / 24;
  struct {
    const char *name;
    int numFrames, frame, nextFrame;
    double elapsed, frameTime, dt;
    int wantFrame, wantNext;
    double wantElapsed;
  } cases[] = {
      {"one tick, one frame", 10, 0, 1, 0, tick, 30, 1, 2, 0},
      {"half a tick", 10, 0, 1, 0, tick, 15, 0, 1, 15.0 / 720},
      {"three frames at once", 4, 2, 3, 0, tick, 90, 1, 2, 0},
      {"wrap from the last frame", 4, 3, 0, 0.5 * tick, tick, 30, 0, 1,
       0.5 * tick},
      {"unset state", 4, 2, 3, 0.5, 0, 1e6, 2, 3, 0.5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    md5Anim anim;
    anim.numFrames = c.numFrames;
    animState s;
    s.frame = c.frame;
    s.nextFrame = c.nextFrame;
    s.elapsed = c.elapsed;
    s.frameTime = c.frameTime;
    advanceAnim(anim, s, c.dt);
    EXPECT_EQ(s.frame, c.wantFrame);
    EXPECT_EQ(s.nextFrame, c.wantNext);
    EXPECT_NEAR(s.elapsed, c.wantElapsed, 1e-12);
  }
}

// A hundred steps of 30 must land exactly on each frame, modulo 7, with no leftover elapsed
// building up.
TEST(Md5Anim, EveryGameTickMovesOneFrameAtTwentyFourFramesASecond) {
  md5Anim anim;
  anim.numFrames = 7;
  animState s;
  resetAnimState(s, 0);
  s.frameTime = 1.0 / 24;
  for (int tick = 1; tick <= 100; ++tick) {
    advanceAnim(anim, s, 30.0);
    ASSERT_EQ(s.frame, tick % 7) << tick;
    ASSERT_EQ(s.nextFrame, (tick + 1) % 7) << tick;
    ASSERT_NEAR(s.elapsed, 0.0, 1e-12) << tick;
  }
}

TEST(Md5Anim, SlerpTakesTheShorterArcAndStaysFinite) {
  const float q[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  const float minusQ[4] = {-0.5f, -0.5f, -0.5f, -0.5f};
  float out[4];
  // Their dot is -1, so -q is flipped to q and every blend between them gives q.
  quatSlerp(q, minusQ, 0.5f, out); // the second is turned round first
  expectQuat(out, 0.5f, 0.5f, 0.5f, 0.5f);
  quatSlerp(q, minusQ, 0.0f, out);
  expectQuat(out, 0.5f, 0.5f, 0.5f, 0.5f, 0);
  quatSlerp(q, minusQ, 1.0f, out); // the end is b itself, sign and all
  expectQuat(out, -0.5f, -0.5f, -0.5f, -0.5f, 0);

  // The identity and a half turn about x are 90 degrees apart as quaternions, so t = 0.5 gives a
  // quarter turn about x.
  const float id[4] = {0, 0, 0, 1}, xTurn[4] = {1, 0, 0, 0}; // 0 and 180 deg
  quatSlerp(id, xTurn, 0.5f, out);
  expectQuat(out, kH, 0, 0, kH);
  quatSlerp(id, xTurn, 0.25f, out);
  expectQuat(out, std::sin(0.25f * 3.14159265f / 2), 0, 0,
             std::cos(0.25f * 3.14159265f / 2));
  // Only x overlaps: 0.5 * 1.
  EXPECT_FLOAT_EQ(quatDot(q, xTurn), 0.5f);

  // Quaternions longer than 1, as a malformed file gives: the cosine is
  // clamped, the blend turns linear and stays finite.
  const float a[4] = {3, 0, 0, 0}, b[4] = {3, 0, 0.3f, 0};
  quatSlerp(a, b, 0.5f, out);
  expectQuat(out, 3, 0, 0.15f, 0);
  // A dot of 0 with length-2 inputs: only finiteness is asserted.
  const float c[4] = {2, 0, 0, 0}, d[4] = {0, 2, 0, 0};
  quatSlerp(c, d, 0.5f, out);
  for (float v : out)
    EXPECT_TRUE(std::isfinite(v));
}

// Positions blend linearly (2 to 4 gives 3) and orientations by slerp (the identity to a half turn
// about x gives a quarter turn); a root that matches in both stays the identity.
TEST(Md5Anim, BlendMixesPositionsAndTurnsOfEveryJoint) {
  md5Joint a[2] = {}, b[2] = {}, out[2] = {};
  a[0].parent = -1;
  a[1].parent = 0;
  b[1].parent = 5; // ignored: the parent comes from the first skeleton
  a[1].pos[0] = 2;
  b[1].pos[0] = 4;
  a[1].orient[3] = 1;
  b[1].orient[0] = 1;
  a[0].orient[3] = b[0].orient[3] = 1;
  blendSkeletons(a, b, 2, 0.5f, out);
  EXPECT_EQ(out[1].parent, 0);
  EXPECT_FLOAT_EQ(out[1].pos[0], 3.0f);
  expectQuat(out[1].orient, kH, 0, 0, kH);
  expectQuat(out[0].orient, 0, 0, 0, 1);
}

} // namespace
