// The particle sprite and the start-up display lists.
#include <GL/glew.h>

#include <vector>

#include "render/environment.h"
#include "render_fixture.h"
#include "shell/globals.h"

namespace {

int spriteAt(int column, int row) { return spriteImage[row * 16 + column]; }

TEST(SpriteImage, FadesFromZeroAtTheEdgesTo153AtTheCentre) {
  buildSpriteImage();
  ASSERT_NE(spriteImage, nullptr);
  struct texel {
    int column, row, value;
  } const cases[] = {
      {0, 0, 0},   {6, 0, 17},   {7, 7, 153}, {8, 7, 153}, {7, 8, 153},
      {8, 8, 153}, {15, 15, 0},  {15, 0, 0},  {0, 15, 0},  {5, 0, 0},
      {3, 4, 34},  {12, 11, 34}, {7, 0, 34},  {0, 7, 34},  {6, 6, 119},
  };
  for (const texel &t : cases)
    EXPECT_EQ(spriteAt(t.column, t.row), t.value)
        << "column " << t.column << " row " << t.row;

  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) {
      EXPECT_EQ(spriteAt(c, r), spriteAt(15 - c, r)) << c << "," << r;
      EXPECT_EQ(spriteAt(c, r), spriteAt(c, 15 - r)) << c << "," << r;
      EXPECT_EQ(spriteAt(c, r) % 17, 0);
      EXPECT_LE(spriteAt(c, r), 153);
    }
}

class SpriteTexture : public GlTest {};

TEST_F(SpriteTexture, IsTheImageAsAlphaAndTurnsBlendingOnForTheRun) {
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glEnable(GL_TEXTURE_2D);
  unsigned int name = makeSpriteTexture();
  ASSERT_NE(name, 0u);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLint src = 0, dst = 0;
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

  glBindTexture(GL_TEXTURE_2D, name);
  GLint value = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
  EXPECT_EQ(value, 16);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &value);
  EXPECT_EQ(value, 16);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT,
                           &value);
  EXPECT_EQ(value, GL_ALPHA);
  const GLenum parameters[4][2] = {{GL_TEXTURE_WRAP_S, GL_REPEAT},
                                   {GL_TEXTURE_WRAP_T, GL_REPEAT},
                                   {GL_TEXTURE_MAG_FILTER, GL_NEAREST},
                                   {GL_TEXTURE_MIN_FILTER, GL_LINEAR}};
  for (const auto &p : parameters) {
    glGetTexParameteriv(GL_TEXTURE_2D, p[0], &value);
    EXPECT_EQ(static_cast<GLenum>(value), p[1]) << std::hex << p[0];
  }
  std::vector<unsigned char> alpha(256);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(alpha[i], spriteImage[i]) << "texel " << i;
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &name);
}

class DisplayLists : public GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    saved = spriteTexture;
    spriteTexture = makeSpriteTexture();
    buildSpriteList();
    buildSceneryLists();
  }
  void TearDown() override {
    glDeleteTextures(1, &spriteTexture);
    spriteTexture = saved;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
  }
  unsigned int saved = 0;
};

// Each list switches lighting and texturing itself; what it leaves behind is
// what the next drawing operation starts from.
TEST_F(DisplayLists, EachListLeavesLightingAndTexturingAsItsDrawingDoes) {
  struct listCase {
    unsigned int list;
    bool lightingAfter;
  } const cases[] = {
      {spriteList, true}, {palmTreeList, false}, {hutList, true},
      {rockAList, true},  {rockBList, true},     {vegList, false},
  };
  for (const listCase &c : cases) {
    SCOPED_TRACE(c.list);
    ASSERT_TRUE(glIsList(c.list));
    for (bool before : {false, true}) {
      if (before) {
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
      } else {
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
      }
      glCallList(c.list);
      EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, c.lightingAfter);
      // The textured lists end with texturing off; the lit ones leave it.
      if (c.list == spriteList || c.list == hutList || c.list == rockAList ||
          c.list == rockBList)
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
      else
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, before);
    }
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The sprite takes the caller's colour and the image's alpha, blended over
// what is already there.
TEST_F(DisplayLists, SpriteListDrawsTheCallersColourWithTheSpriteAlpha) {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(-0.1, 0.1, -0.1, 0.1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(1, 0, 0);
  glCallList(spriteList);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);

  // Texel (column, row) covers 50 by 37.5 pixels of the 800x600 window.
  auto centreOf = [](int column, int row, int &x, int &y) {
    x = static_cast<int>((column + 0.5) * 50);
    y = static_cast<int>((row + 0.5) * 37.5);
  };
  struct texel {
    int column, row;
  } const cases[] = {{7, 7}, {0, 0}, {6, 0}, {12, 3}, {10, 9}};
  for (const texel &t : cases) {
    int x, y;
    centreOf(t.column, t.row, x, y);
    float alpha = spriteImage[t.row * 16 + t.column] / 255.0f;
    EXPECT_TRUE(pixelIs(x, y, alpha, 0, 0, 0.02f))
        << "texel " << t.column << "," << t.row;
  }
}

} // namespace
