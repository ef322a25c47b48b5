#include "assets/animstate.h"

#include <gtest/gtest.h>

namespace {

TEST(AnimState, ResetRewindsButKeepsTheFrameTime) {
  const int slots[] = {0, 1};
  for (int slot : slots) {
    animState s;
    s.frame = 7;
    s.nextFrame = 8;
    s.elapsed = 0.03;
    s.frameTime = 1.0 / 24;
    s.animIndex = 1 - slot;
    resetAnimState(s, slot);
    EXPECT_EQ(s.frame, 0);
    EXPECT_EQ(s.nextFrame, 1);
    EXPECT_EQ(s.elapsed, 0.0);
    EXPECT_EQ(s.animIndex, slot);
    EXPECT_EQ(s.frameTime, 1.0 / 24);
  }
}

TEST(AnimState, StartsAllZero) {
  animState s;
  EXPECT_EQ(s.frame, 0);
  EXPECT_EQ(s.nextFrame, 0);
  EXPECT_EQ(s.elapsed, 0.0);
  EXPECT_EQ(s.frameTime, 0.0);
  EXPECT_EQ(s.animIndex, 0);
}

} // namespace
