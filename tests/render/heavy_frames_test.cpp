// The heavy frames of the fixed replay (explosions, smites, shots, splinters,
// blood, the beam, enemies in view) against pictures drawn before the effects
// were batched: however the drawing is organised, the player must see the
// same picture. Set ATOLL_UPDATE_REFERENCE_FRAMES=1 to write new pictures
// into the source tree instead (only when the picture is meant to change).
// A failing frame and its differing pixels are kept in <build>/screenshots.
#include <GL/glew.h>

#include <cstdlib>
#include <filesystem>

#include "render_fixture.h"
#include "shell/globals.h"
#include "support/audio_device.h"
#include "support/console.h"
#include "support/files.h"
#include "support/heavy_replay.h"
#include "world/world.h"

namespace {

std::string screenshotPath(const std::string &name) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(ATOLL_DATA_DIR).parent_path() / "screenshots";
  fs::create_directories(dir);
  return (dir / (name + ".png")).string();
}

TEST(HeavyFrames, MatchTheReferencePictures) {
  ensureGlContext();
  if (!std::filesystem::exists(std::string(ATOLL_DATA_DIR) + "/model"))
    GTEST_SKIP() << "the replay needs the generated data in " << ATOLL_DATA_DIR;
  ChangeDir cd(ATOLL_DATA_DIR);
  AudioDevice device; // the replay's explosions load and play their sound
  const bool update = std::getenv("ATOLL_UPDATE_REFERENCE_FRAMES") != nullptr;
  {
    ConsoleCapture quiet; // start-up's progress lines
    ASSERT_TRUE(startHeavyReplay());
  }
  for (int k = 0; k < kHeavySceneCount; ++k) {
    const heavyScene &scene = kHeavyScenes[k];
    {
      ConsoleCapture quiet;
      replayUntil(scene.tick);
    }
    // The replay must stay heavy, or the comparison proves little.
    EXPECT_GT(gWorld->particles.size(), 600u) << scene.name;
    drawReplayFrame();
    rgbImage now = readFrame();
    const std::string reference = referenceFramePath(scene);
    if (update) {
      std::filesystem::create_directories(
          std::filesystem::path(reference).parent_path());
      EXPECT_TRUE(writePng(reference, now)) << reference;
      continue;
    }
    rgbImage expected;
    ASSERT_TRUE(readPng(reference, &expected)) << reference;
    double share = differingShare(expected, now, kFrameLevels);
    if (share > kFrameTolerance) {
      std::string name = std::string("heavy_") + scene.name;
      writePng(screenshotPath(name), now);
      writePng(screenshotPath(name + "_diff"),
               differenceImage(expected, now, kFrameLevels));
    }
    EXPECT_LE(share, kFrameTolerance)
        << scene.name << ": " << share * 100 << "% of the pixels differ";
  }
  endHeavyReplay();
}

} // namespace
