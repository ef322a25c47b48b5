// The icon built into the executables is the desktop icon: the same
// generator draws both, so at the sizes both have the pictures are the same
// bytes, and the sizes only the programs carry are there too; beside them,
// the Windows installer's page picture.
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

  // The installer's page picture: an uncompressed 24-bit BMP of the size
  // NSIS's welcome and finish pages show, 164 x 314.
  const std::string bmp = readFile(dir.path() + "/icons/installer.bmp");
  ASSERT_EQ(bmp.size(), size_t(54 + 164 * 314 * 3));
  auto le = [&](size_t at, int bytes) {
    unsigned v = 0;
    for (int i = bytes - 1; i >= 0; --i)
      v = v << 8 | static_cast<unsigned char>(bmp[at + i]);
    return v;
  };
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(le(18, 4), 164u);
  EXPECT_EQ(le(22, 4), 314u);
  EXPECT_EQ(le(28, 2), 24u);
  EXPECT_EQ(le(30, 4), 0u);
}

} // namespace
