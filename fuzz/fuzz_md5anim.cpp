// Feeds arbitrary bytes to the md5anim reader (through a file, as the reader
// takes a path), then plays and blends whatever loads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "assets/md5anim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string path =
      "/tmp/fuzz_md5anim_" + std::to_string(getpid()) + ".md5anim";
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  md5Anim anim;
  if (loadAnimFile(path.c_str(), &anim)) {
    if (anim.numFrames < 1 || anim.numJoints < 1)
      std::abort(); // an animation has frames of a skeleton
    std::vector<md5Joint> pose(size_t(anim.numJoints));
    animState state;
    state.nextFrame = anim.numFrames > 1 ? 1 : 0;
    state.frameTime = 1.0 / 24;
    for (int i = 0; i < anim.numFrames; ++i) {
      blendSkeletons(anim.frameSkeletons[state.frame],
                     anim.frameSkeletons[state.nextFrame], anim.numJoints, 0.5f,
                     pose.data());
      advanceAnim(anim, state, 30.0);
    }
  }
  releaseAnim(&anim);
  return 0;
}
