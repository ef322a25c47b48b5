// The animated character model: loading, animation slots, posing and drawing.
#include "support/gl_context.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "assets/animmodel.h"
#include "support/console.h"
#include "support/death.h"
#include "support/files.h"

namespace {

const std::string kFixtures = std::string(ATOLL_FIXTURE_DIR) + "/md5/";
const std::string kQuads = kFixtures + "quads.md5mesh";
const std::string kSlide = kFixtures + "slide.md5anim";
const char *kFrameRateLine = "md5anim: animation's frame rate is 24\n";

// An animation of two joints that are both roots: it cannot drive the quads.
std::string writeMismatch(const TempDir &dir) {
  return dir.write(
      "mismatch.md5anim",
      "MD5Version 10\nnumFrames 2\nnumJoints 2\nframeRate 24\n"
      "numAnimatedComponents 0\n"
      "hierarchy {\n\t\"a\" -1 0 0\n\t\"b\" -1 0 0\n}\n"
      "baseframe {\n\t( 0 0 0 ) ( 0 0 0 )\n\t( 0 0 0 ) ( 0 0 0 )\n}\n"
      "frame 0 {\n}\nframe 1 {\n}\n");
}

animState stateAt(int animIndex, int frame, int nextFrame, double elapsed) {
  animState s;
  s.animIndex = animIndex;
  s.frame = frame;
  s.nextFrame = nextFrame;
  s.elapsed = elapsed;
  s.frameTime = 1.0 / 24;
  return s;
}

TEST(AnimModel, ConstructorLoadsMeshAnimationAndFirstMeshTexCoords) {
  ConsoleCapture console;
  animModel model(kQuads.c_str(), kSlide.c_str(), 7);
  console.stop();
  EXPECT_EQ(console.out(), kFrameRateLine);
  EXPECT_EQ(console.err(), "");
  EXPECT_EQ(model.numAnims, 1);
  EXPECT_EQ(model.anims[0].numFrames, 3);
  EXPECT_NE(model.skeleton, nullptr);
  EXPECT_EQ(model.texture, 7u);
  for (int i = 0; i < 4; ++i) { // (s, -t) of the first mesh's vertices
    EXPECT_FLOAT_EQ(model.texCoordArray[2 * i], 0.25f);
    EXPECT_FLOAT_EQ(model.texCoordArray[2 * i + 1], -0.75f);
  }
}

TEST(AnimModel, AnimationsThatCannotLoadLeaveTheModelInItsBindPose) {
  TempDir dir;
  std::string mismatch = writeMismatch(dir);
  std::string missing = dir.path() + "/none.md5anim";
  const std::string noAnim = "init: no animation loaded.\n";
  struct {
    const char *name;
    const char *animPath;
    std::string out, err;
  } cases[] = {
      {"no path", nullptr, noAnim, ""},
      {"missing file", missing.c_str(), noAnim,
       "error: couldn't open \"" + missing + "\"!\n"},
      {"joints differ", mismatch.c_str(), kFrameRateLine + noAnim,
       "invalid animation in \"" + mismatch + "\"\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleCapture console;
    animModel model(kQuads.c_str(), c.animPath, 0);
    console.stop();
    EXPECT_EQ(console.out(), c.out);
    EXPECT_EQ(console.err(), c.err);
    EXPECT_EQ(model.numAnims, 0);
    EXPECT_EQ(model.anims[0].frameSkeletons, nullptr);
    EXPECT_EQ(model.pose(stateAt(0, 1, 2, 0)), model.baseSkeleton);
  }
}

TEST(AnimModel, AddAnimFillsTheFreeSlotsInOrder) {
  TempDir dir;
  std::string mismatch = writeMismatch(dir);
  ConsoleCapture console;
  animModel model(kQuads.c_str(), nullptr, 0);
  console.stop();

  ConsoleCapture quiet;
  EXPECT_EQ(model.addAnim(mismatch.c_str()), -1); // refused without a word
  quiet.stop();
  EXPECT_EQ(quiet.err(), "");
  EXPECT_EQ(model.numAnims, 0);
  EXPECT_EQ(model.addAnim(nullptr), -1);

  ConsoleCapture loading;
  EXPECT_EQ(model.addAnim(kSlide.c_str()), 1); // slot 0, pose buffer made
  EXPECT_EQ(model.addAnim(kSlide.c_str()), 2);
  loading.stop();
  ASSERT_NE(model.skeleton, nullptr);
  EXPECT_NE(model.skeleton, model.baseSkeleton);
  EXPECT_FLOAT_EQ(model.pose(stateAt(1, 1, 2, 0))[0].pos[0], 10.0f);

  md5Joint **slot0 = model.anims[0].frameSkeletons;
  md5Joint **slot1 = model.anims[1].frameSkeletons;
  ConsoleCapture third;
  EXPECT_EQ(model.addAnim(kSlide.c_str()), -1); // both full: nothing is read
  third.stop();
  EXPECT_EQ(third.out(), "");
  EXPECT_EQ(model.numAnims, 2);
  EXPECT_EQ(model.anims[0].frameSkeletons, slot0);
  EXPECT_EQ(model.anims[1].frameSkeletons, slot1);
  EXPECT_EQ(model.anims[1].numFrames, 3);
}

TEST(AnimModel, PoseBlendsTheStatesTwoFrames) {
  ConsoleCapture console;
  animModel model(kQuads.c_str(), kSlide.c_str(), 0);
  console.stop();
  const md5Anim &anim = model.anims[0];

  // Elapsed 0: exactly the frame.
  const md5Joint *pose = model.pose(stateAt(0, 1, 2, 0));
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(pose[j].pos[k], anim.frameSkeletons[1][j].pos[k]);
      EXPECT_EQ(pose[j].orient[k], anim.frameSkeletons[1][j].orient[k]);
    }

  // Half a frame: halfway in position, the half turn in orientation.
  pose = model.pose(stateAt(0, 0, 1, 0.5 / 24));
  EXPECT_FLOAT_EQ(pose[0].pos[0], 5.0f);
  EXPECT_FLOAT_EQ(pose[1].pos[2], 2.0f);
  const float *a = anim.frameSkeletons[0][1].orient;
  const float *b = anim.frameSkeletons[1][1].orient;
  float mid[4], length = 0;
  for (int k = 0; k < 4; ++k) {
    mid[k] = a[k] + b[k];
    length += mid[k] * mid[k];
  }
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(pose[1].orient[k], mid[k] / std::sqrt(length), 1e-5f);

  // States that do not fit: a slot that is empty shows the bind pose, frames
  // outside the animation are clamped into it.
  EXPECT_EQ(model.pose(stateAt(1, 0, 1, 0)), model.baseSkeleton);
  EXPECT_EQ(model.pose(stateAt(-3, 0, 1, 0)), model.baseSkeleton);
  EXPECT_FLOAT_EQ(model.pose(stateAt(0, 99, 99, 0))[0].pos[0], 20.0f);
  EXPECT_FLOAT_EQ(model.pose(stateAt(0, -5, -5, 0))[0].pos[0], 0.0f);
}

// The game's figures as the data generator writes them: both load with their
// two animations, and every frame skins to finite positions and unit normals.
TEST(AnimModel, TheGamesFiguresLoadAndPoseInEveryFrame) {
  const std::string dir = std::string(ATOLL_DATA_DIR) + "/model/";
  if (!std::filesystem::exists(dir + "hero.md5mesh"))
    GTEST_SKIP() << "no generated game data in " << dir;
  struct {
    const char *mesh, *first, *second, *third;
  } figures[] = {
      {"hero.md5mesh", "hero_idle.md5anim", "hero_walk.md5anim",
       "hero_attack_sword.md5anim"},
      {"characterModel.md5mesh", "characterModelIdle.md5anim",
       "characterModelRunning2.md5anim", nullptr},
  };
  for (const auto &f : figures) {
    SCOPED_TRACE(f.mesh);
    ConsoleCapture console;
    animModel model((dir + f.mesh).c_str(), (dir + f.first).c_str(), 0);
    EXPECT_EQ(model.addAnim((dir + f.second).c_str()), 2);
    if (f.third) {
      EXPECT_EQ(model.addAnim((dir + f.third).c_str()), -1);
    }
    console.stop();
    EXPECT_EQ(console.err(), "");
    ASSERT_EQ(model.numAnims, 2);

    for (int slot = 0; slot < 2; ++slot)
      for (int frame = 0; frame < model.anims[slot].numFrames; ++frame) {
        animState s =
            stateAt(slot, frame, (frame + 1) % model.anims[slot].numFrames,
                    0.5 / model.anims[slot].frameRate);
        const md5Joint *pose = model.pose(s);
        for (int m = 0; m < model.numMeshes; ++m) {
          skinMesh(&model, &model.meshes[m], pose);
          for (int v = 0; v < model.meshes[m].numVerts; ++v) {
            const float *p = model.vertexArray + 3 * v;
            const float *n = model.normalArray + 3 * v;
            ASSERT_TRUE(std::isfinite(p[0] + p[1] + p[2])) << slot << frame;
            ASSERT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-4f);
          }
        }
      }
  }
}

TEST(AnimModelDeathTest, AMeshThatCannotLoadEndsTheProcess) {
  SKIP_WITHOUT_DEATH_TESTS();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  std::string v11 = dir.write("v11.md5mesh", "MD5Version 11\n");
  std::string empty = dir.write("empty.md5mesh", "");
  std::string missing = dir.path() + "/none.md5mesh";
  EXPECT_EXIT(animModel(missing.c_str(), nullptr, 0),
              ::testing::ExitedWithCode(1),
              "Error: couldn't open \".*none.md5mesh\"!\nCouldn't load "
              "'.*none.md5mesh'\\.\\.\\.\n");
  EXPECT_EXIT(animModel(v11.c_str(), nullptr, 0), ::testing::ExitedWithCode(1),
              "Error: bad model version in \".*v11.md5mesh\"\nCouldn't load "
              "'.*v11.md5mesh'\\.\\.\\.");
  // An empty file is not a model without meshes: it is refused as well.
  EXPECT_EXIT(animModel(empty.c_str(), nullptr, 0),
              ::testing::ExitedWithCode(1),
              "Error: no joints in \".*empty.md5mesh\"\nCouldn't load "
              "'.*empty.md5mesh'\\.\\.\\.");
}

class AnimModelDraw : public GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped())
      return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // 2 x 2 texels: red, green on the first row; blue, white on the second.
    const unsigned char texels[] = {255, 0, 0,   0,   255, 0,
                                    0,   0, 255, 255, 255, 255};
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  void TearDown() override {
    if (IsSkipped())
      return;
    glDeleteTextures(1, &texture_);
  }

  void expectDrawStateRestored() {
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }

  GLuint texture_ = 0;
};

// The quads lie in the model's x-z plane; turned upright and scaled by 0.15
// they cover window columns ~40-340 (left mesh) and ~460-760 (right mesh).
// Both are textured red: the coordinates of the first mesh, t negated, pick
// the red texel (without the negation they would pick blue, and the right
// mesh's own coordinates would pick green).
TEST_F(AnimModelDraw, DrawsEveryMeshWithTheFirstMeshsTexCoords) {
  ConsoleCapture console;
  animModel model(kQuads.c_str(), nullptr, texture_);
  console.stop();
  model.draw(animState{});
  EXPECT_TRUE(colourNear(readPixel(200, 300), 1, 0, 0));
  EXPECT_TRUE(colourNear(readPixel(600, 300), 1, 0, 0));
  EXPECT_TRUE(colourNear(readPixel(400, 300), 0, 0, 0));
  EXPECT_TRUE(colourNear(readPixel(200, 520), 0, 0, 0)); // above the quads
  expectDrawStateRestored();
}

TEST_F(AnimModelDraw, DrawsTheAnimatedPose) {
  ConsoleCapture console;
  animModel model(kQuads.c_str(), kSlide.c_str(), texture_);
  console.stop();
  // Frame 1 slides the origin 10 units along x: 1.5 in the window's NDC.
  model.draw(stateAt(0, 1, 2, 0));
  EXPECT_TRUE(colourNear(readPixel(200, 300), 0, 0, 0));
  EXPECT_TRUE(colourNear(readPixel(700, 300), 1, 0, 0));
  expectDrawStateRestored();
}

} // namespace
