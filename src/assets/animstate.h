// A character's playback position in one animation. Each character keeps its
// own, so many characters can share one model while standing in different
// frames. Zero-filled states are left alone by advanceAnim.
#pragma once
#include <cstdint>

struct animState {
  int32_t frame = 0;      // current frame index
  int32_t nextFrame = 0;  // frame blended towards
  double elapsed = 0.0;   // time spent in the current frame (animation seconds)
  double frameTime = 0.0; // duration of one frame: 1 / frameRate
  int32_t animIndex = 0;  // which of the model's animation slots to play
};

// frame 0, nextFrame 1, elapsed 0, animIndex as given; frameTime untouched.
void resetAnimState(animState &state, int animIndex);
