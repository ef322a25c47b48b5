// The icon built into the executables is the desktop icon: the same
// generator draws both, so at the sizes both have the pictures are the same
// bytes, and the sizes only the programs carry are there too.
#include <gtest/gtest.h>

#include <string>

#include "files.h"
#include "generated.h"

namespace {

TEST(ProgramIcons, AreTheDesktopIconAtEverySize) {
  TempDir dir;
  ProcessResult r = runProcess(
      {ATOLL_ASSETGEN, "--program-icons", dir.path() + "/icons"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  for (int size : {48, 64, 128, 256}) {
    const std::string n = std::to_string(size);
    EXPECT_EQ(
        readFile(dir.path() + "/icons/atoll-" + n + ".png"),
        readFile(dataFile("icons/hicolor/" + n + "x" + n + "/apps/atoll.png")))
        << size;
  }
  // 16 to 32 for Windows' icon group; 192 and 512 for the browser page's
  // manifest.
  for (int size : {16, 24, 32, 192, 512})
    EXPECT_FALSE(
        readFile(dir.path() + "/icons/atoll-" + std::to_string(size) + ".png")
            .empty())
        << size;
  // The window icon's pixels: 32, 48 and 64 pixels, each its width and
  // height and then one number a pixel.
  const std::string inc = readFile(dir.path() + "/icons/window_icon.inc");
  size_t numbers = 0;
  for (size_t at = inc.find("0x"); at != std::string::npos;
       at = inc.find("0x", at + 1))
    ++numbers;
  EXPECT_EQ(numbers, size_t(32 * 32 + 48 * 48 + 64 * 64));
  EXPECT_NE(inc.find("\n32, 32,\n"), std::string::npos);
  EXPECT_NE(inc.find("\n64, 64,\n"), std::string::npos);
}

} // namespace
