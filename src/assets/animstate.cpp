/*
 * Puts an animState back at the first frame of a chosen animation slot.
 */
#include "assets/animstate.h"

void resetAnimState(animState &state, int animIndex) {
  state.frame = 0;
  state.nextFrame = 1;
  state.elapsed = 0.0;
  state.animIndex = animIndex;
}
