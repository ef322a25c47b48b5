// What the game's window tells the desktop: its class (the name the menu
// entry's StartupWMClass names) and its icon, read back from the X server
// on the real window, the icon compared with the generator's picture.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "game_process.h"
#include "png_image.h"

namespace {

namespace fs = std::filesystem;

// The numbers of a CARDINAL property, as `xprop` prints them in decimal.
std::vector<unsigned long> cardinals(const std::string &window,
                                     const std::string &property) {
  std::string text =
      commandOutput("xprop -id " + window + " -notype -f " + property +
                    " 32c ' $0+' " + property + " 2>/dev/null");
  std::vector<unsigned long> values;
  size_t at = text.find(' ');
  if (at == std::string::npos)
    return values;
  std::istringstream in(text.substr(at));
  std::string item;
  while (std::getline(in, item, ','))
    values.push_back(std::strtoul(item.c_str(), nullptr, 10));
  return values;
}

TEST(WindowIdentity, ClassAndIconReachTheDesktop) {
  if (!getenv("DISPLAY"))
    GTEST_SKIP() << "no X display";
  // The Windows game's icon is a resource of the program, checked there.
  if (getenv("ATOLL_E2E_GAME"))
    GTEST_SKIP() << "the Linux game only";
  const std::string data = ATOLL_DATA_DIR;
  if (!fs::exists(data + "/model"))
    GTEST_SKIP() << "no generated data in " << data;
  TempDir logs;
  GameProcess game(ATOLL_BINARY, data, logs.path());
  std::string id = game.waitForWindow();
  ASSERT_FALSE(id.empty()) << "no window; console:\n" << game.err();

  EXPECT_EQ(commandOutput("xprop -id " + id + " WM_CLASS"),
            "WM_CLASS(STRING) = \"atoll\", \"Atoll\"\n");
  // The menu entry ties itself to windows of that class.
  const std::string entry = readFile(std::string(ATOLL_SOURCE_DIR) +
                                     "/packaging/invalid.atoll.atoll.desktop");
  EXPECT_NE(entry.find("\nStartupWMClass=Atoll\n"), std::string::npos);

  // _NET_WM_ICON: width, height and ARGB pixels for each size in turn.
  std::vector<unsigned long> icon = cardinals(id, "_NET_WM_ICON");
  rgbImage want;
  const fs::path pictures = fs::path(data).parent_path() / "program-icons";
  ASSERT_TRUE(readPng((pictures / "atoll-32.png").string(), &want));
  std::vector<unsigned long> sizes;
  for (size_t at = 0; at + 2 <= icon.size();) {
    unsigned long w = icon[at], h = icon[at + 1];
    ASSERT_LE(at + 2 + w * h, icon.size()) << "icon data cut short";
    sizes.push_back(w);
    EXPECT_EQ(w, h);
    if (w == 32) {
      // Every opaque pixel as in the picture of the menu entry's icon.
      int opaque = 0, differing = 0;
      for (size_t i = 0; i < 32 * 32; ++i) {
        unsigned long argb = icon[at + 2 + i];
        if ((argb >> 24) != 0xff)
          continue;
        ++opaque;
        for (int c = 0; c < 3; ++c)
          if (((argb >> (16 - 8 * c)) & 0xff) != want.pixels[i * 3 + c])
            ++differing;
      }
      EXPECT_GT(opaque, 600);
      EXPECT_EQ(differing, 0);
    }
    at += 2 + w * h;
  }
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), 32ul), sizes.end());
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), 64ul), sizes.end());

  // Down, Enter: quit from the menu.
  game.focus(id);
  xdo("key Down");
  xdo("key Return");
  EXPECT_EQ(game.exitStatus(), 0) << game.err();
}

} // namespace
