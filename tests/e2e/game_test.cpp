// The real game under the test's X server, driven by real X input (xdotool):
// menu, ability choice, walking, every ability, the beam, the debug list and
// quitting. Keeps screenshots of the menu and the running game.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "files.h"
#include "game_process.h"
#include "png_image.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The same run drives the Windows game under Wine (scripts/test windows):
// ATOLL_E2E_GAME names the program to start, ATOLL_E2E_CWD the folder it
// starts in, ATOLL_E2E_ARTIFACTS where its console and pictures go, and
// ATOLL_E2E_REFERENCE_MENU a picture of the menu that this one must match.
std::string setting(const char *name, const std::string &fallback) {
  const char *v = std::getenv(name);
  return v && *v ? v : fallback;
}

// A picture of the game's window alone (800 x 600), wherever it lies.
void takePicture(const std::string &window, const std::string &path) {
  system(("import -window " + window + " " + path + " 2>/dev/null").c_str());
}

// Takes pictures of the window until the menu matches the reference (the
// first frame may come late under Wine); the share of differing pixels.
double menuDifference(const std::string &window, const std::string &picture,
                      const std::string &reference) {
  rgbImage want, got;
  if (!readPng(reference, &want))
    return 1;
  double share = 1;
  for (int tries = 0; tries < 20 && share > 0.001; ++tries) {
    if (tries > 0)
      std::this_thread::sleep_for(500ms);
    takePicture(window, picture);
    share = readPng(picture, &got) ? differingShare(want, got, 8) : 1;
  }
  return share;
}

TEST(EndToEnd, MenuToGameToQuitWithRealInput) {
  const std::string data = ATOLL_DATA_DIR;
  if (!getenv("DISPLAY"))
    GTEST_SKIP() << "no X display";
  const std::string binary = setting("ATOLL_E2E_GAME", ATOLL_BINARY);
  if (binary == ATOLL_BINARY && !fs::exists(data + "/model"))
    GTEST_SKIP() << "no generated data in " << data;
  ASSERT_EQ(system("command -v xdotool >/dev/null"), 0);

  const std::string artifacts =
      setting("ATOLL_E2E_ARTIFACTS", fs::current_path().string() + "/e2e");
  fs::create_directories(artifacts);
  // Its standard output goes to a file, so the debug lines below reach it
  // only because the game line-buffers them.
  GameProcess game(binary, setting("ATOLL_E2E_CWD", data), artifacts);

  // The window: title "Atoll", 800x600 at the top-left corner.
  std::string id = game.waitForWindow();
  ASSERT_FALSE(id.empty()) << "no window; console:\n" << game.err();
  EXPECT_EQ(commandOutput("xdotool getwindowname " + id), "Atoll\n");
  std::string geometry = commandOutput("xdotool getwindowgeometry " + id);
  EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << geometry;
  // On Windows the position is the outer frame's: the drawing area the
  // X server sees lies below the title bar that Wine leaves room for.
  if (binary == ATOLL_BINARY) {
    EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
  }
  ASSERT_TRUE(game.waitFor([&] {
    return game.err().find("INFO: Loading Shaders... OK") !=
               std::string::npos ||
           game.err().find("Going without.") != std::string::npos;
  })) << game.err();

  game.focus(id);
  const std::string reference = setting("ATOLL_E2E_REFERENCE_MENU", "");
  if (reference.empty()) {
    takePicture(id, artifacts + "/menu.png");
  } else {
    EXPECT_LE(menuDifference(id, artifacts + "/menu.png", reference), 0.001)
        << "the menu differs from " << reference;
  }

  // Main menu: Enter opens the choice; five choices, one of each attack.
  xdo("key Return");
  xdo("key Return");
  for (int i = 1; i < 5; ++i) {
    xdo("key Up");
    xdo("key Return");
  }
  ASSERT_TRUE(game.waitFor([&] {
    return game.err().find("INFO: init model.. ") != std::string::npos ||
           !game.running();
  })) << game.err();
  ASSERT_TRUE(game.running()) << game.err();
  std::string err = game.err();
  EXPECT_NE(err.find("choose attack 0\n"), std::string::npos);
  EXPECT_NE(err.find("choose attack 4\n"), std::string::npos);
  EXPECT_NE(err.find("INFO: init lighting.. \nINFO: init ai.. \n"),
            std::string::npos);

  // 't' lists every enemy while all fifty still live.
  xdo("key t");
  ASSERT_TRUE(game.waitFor([&] {
    return countLines(game.out(), "hp: ") >= 50;
  })) << game.out();
  std::string out = game.out();
  for (int i = 0; i < 5; ++i)
    EXPECT_NE(out.find("ability " + std::to_string(i) + ": " +
                       std::to_string(i) + "\n"),
              std::string::npos)
        << out;
  EXPECT_EQ(countLines(out, "hp: 10"), 50);

  // Aim up the screen and walk with the right button held.
  xdo("mousemove 400 120");
  xdo("mousedown 3");
  std::this_thread::sleep_for(1500ms);
  xdo("mouseup 3");

  // Every ability key, then the beam held with the left button and dragged.
  for (const char *key : {"a", "s", "d", "f", "g", "w"}) {
    xdo(std::string("key ") + key);
    std::this_thread::sleep_for(300ms);
  }
  xdo("mousedown 1");
  xdo("mousemove 450 150");
  std::this_thread::sleep_for(700ms);
  xdo("mouseup 1");
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(game.running()) << game.err();
  takePicture(id, artifacts + "/game.png");

  xdo("key q");
  EXPECT_EQ(game.exitStatus(), 0) << game.err();
}

} // namespace
