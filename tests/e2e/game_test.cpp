// The real game under the test's X server, driven by real X input (xdotool):
// menu, ability choice, walking, every ability, the beam, the debug list and
// quitting, and the window closed from the window manager in the menu and in
// a game. Keeps screenshots of the menu and the running game. Every step waits
// for what the game shows (a console line, a window, a pixel), with a
// generous deadline, never for a fixed time.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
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
// starts in, ATOLL_E2E_ARTIFACTS where its console and pictures go,
// ATOLL_E2E_REFERENCE_MENU a picture of the menu that this one must match
// and ATOLL_E2E_REFERENCE_CONSOLE a folder holding the out.txt and err.txt
// this run's console must equal.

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
      std::this_thread::sleep_for(500ms); // between pictures, not a verdict
    takePicture(window, picture);
    share = readPng(picture, &got) ? differingShare(want, got, 8) : 1;
  }
  return share;
}

// The game as each test starts it: its window shown (800 x 600, title
// "Atoll"), start-up finished and the keyboard focus on it.
class EndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    if (!getenv("DISPLAY"))
      GTEST_SKIP() << "no X display";
    binary = setting("ATOLL_E2E_GAME", ATOLL_BINARY);
    const std::string data = ATOLL_DATA_DIR;
    if (binary == ATOLL_BINARY && !fs::exists(data + "/model"))
      GTEST_SKIP() << "no generated data in " << data;
    ASSERT_EQ(system("command -v xdotool >/dev/null"), 0);
    const std::string name =
        ::testing::UnitTest::GetInstance()->current_test_info()->name();
    artifacts =
        setting("ATOLL_E2E_ARTIFACTS", fs::current_path().string() + "/e2e") +
        (name == "MenuToGameToQuitWithRealInput" ? "" : "/" + name);
    fs::create_directories(artifacts);
    // Its standard output goes to a file, so the debug lines reach it only
    // because the game line-buffers them.
    // Every sound the mixer starts goes to sounds.txt by name, the list the
    // browser's end-to-end test compares its own with.
    game = std::make_unique<GameProcess>(
        binary, setting("ATOLL_E2E_CWD", data), artifacts,
        std::map<std::string, std::string>{
            {"ATOLL_SOUND_LOG", artifacts + "/sounds.txt"}});
    window = game->waitForStartUp();
    ASSERT_FALSE(window.empty()) << "start-up did not end; console:\n"
                                 << game->err();
    game->focus(window);
  }

  // Presses `keys` (xdotool key names) and waits until the error stream holds
  // `line` `times` times: the game has then handled every key before it.
  void keysUntil(const std::string &keys, const std::string &line,
                 int times = 1) {
    xdo("key " + keys);
    ASSERT_TRUE(game->waitFor([&] {
      return countLines(game->err(), line) >= times || !game->running();
    })) << "waiting for \""
        << line << "\" after " << keys << "\n"
        << game->err();
    ASSERT_TRUE(game->running()) << game->err();
  }
  // Enter on "new game", then one of each of the five offered attacks.
  void chooseFiveAbilities() {
    xdo("key Return");
    keysUntil("Return", "choose attack 0");
    for (int i = 1; i < 5; ++i) {
      keysUntil("Up", "indexa = " + std::to_string(i));
      keysUntil("Return", "choose attack " + std::to_string(i));
    }
    ASSERT_TRUE(game->waitFor([&] {
      return game->err().find("INFO: init model.. ") != std::string::npos ||
             !game->running();
    })) << game->err();
    ASSERT_TRUE(game->running()) << game->err();
  }
  // Presses `keys` in the game, then 'r', and waits for the n-th pointer line
  // 'r' prints: the game has handled the keys before it.
  void gameKeys(const std::string &keys) {
    xdo("key " + keys + " r");
    const int want = ++pointerLines;
    ASSERT_TRUE(game->waitFor([&] {
      return countLines(game->out(), "coordinates: ") >= want ||
             !game->running();
    })) << game->out();
    ASSERT_TRUE(game->running()) << game->err();
  }

  // Closes the window as a window manager does: status 0, nothing more on
  // either console stream.
  void expectClosingEndsQuietly() {
    const std::string out = game->out(), err = game->err();
    ASSERT_TRUE(closeFromWindowManager(window));
    EXPECT_EQ(game->exitStatus(), 0) << game->err();
    EXPECT_EQ(game->out(), out);
    EXPECT_EQ(game->err(), err);
  }

  std::string binary, artifacts, window;
  std::unique_ptr<GameProcess> game;
  int pointerLines = 0;
};

// The pixel of a picture of the window at (x, y), origin top-left.
bool pictureShows(const std::string &picture, int x, int y, int r, int g,
                  int b) {
  rgbImage img;
  if (!readPng(picture, &img) || x >= img.width || y >= img.height)
    return false;
  const unsigned char *p = &img.pixels[(static_cast<size_t>(y) * img.width +
                                        static_cast<size_t>(x)) *
                                       3];
  return std::abs(p[0] - r) <= 24 && std::abs(p[1] - g) <= 24 &&
         std::abs(p[2] - b) <= 24;
}

TEST_F(EndToEnd, MenuToGameToQuitWithRealInput) {
  EXPECT_EQ(commandOutput("xdotool getwindowname " + window), "Atoll\n");
  std::string geometry = commandOutput("xdotool getwindowgeometry " + window);
  EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << geometry;
  // On Windows the position is the outer frame's: the drawing area the
  // X server sees lies below the title bar that Wine leaves room for.
  if (binary == ATOLL_BINARY) {
    EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
  }
  const std::string reference = setting("ATOLL_E2E_REFERENCE_MENU");
  if (reference.empty()) {
    takePicture(window, artifacts + "/menu.png");
  } else {
    EXPECT_LE(menuDifference(window, artifacts + "/menu.png", reference), 0.001)
        << "the menu differs from " << reference;
  }

  // Main menu: Enter opens the choice; five choices, one of each attack.
  chooseFiveAbilities();
  std::string err = game->err();
  EXPECT_NE(err.find("INFO: init lighting.. \nINFO: init ai.. \n"),
            std::string::npos);

  // 't' lists every enemy while all fifty still live.
  xdo("key t");
  ASSERT_TRUE(game->waitFor([&] {
    return countLines(game->out(), "hp: ") >= 50;
  })) << game->out();
  std::string out = game->out();
  for (int i = 0; i < 5; ++i)
    EXPECT_NE(out.find("ability " + std::to_string(i) + ": " +
                       std::to_string(i) + "\n"),
              std::string::npos)
        << out;
  EXPECT_EQ(countLines(out, "hp: 10"), 50);

  // Aim up the screen and walk with the right button held while the game
  // handles a few keys.
  xdo("mousemove 400 120");
  xdo("mousedown 3");
  for (int i = 0; i < 3; ++i)
    gameKeys("c");
  xdo("mouseup 3");

  // Every ability key at the pointer: they cost 10 + 3 + 25 + 3 + 50 + 3 of
  // the full 200 energy, which comes back at 5 a second, so the energy bar
  // (right of the health bar, 200 pixels tall when full) shows black at 150
  // pixels above the bottom once the keys have been handled.
  gameKeys("a s d f g w");
  const std::string spent = artifacts + "/energy.png";
  EXPECT_TRUE(game->waitFor([&] {
    takePicture(window, spent);
    return pictureShows(spent, 760, 450, 0, 0, 0);
  })) << "the energy bar never showed what the abilities cost";

  // The beam, held with the left button and dragged.
  xdo("mousedown 1");
  xdo("mousemove 450 150");
  gameKeys("c");
  xdo("mouseup 1");
  gameKeys("c");
  ASSERT_TRUE(game->running()) << game->err();
  takePicture(window, artifacts + "/game.png");
  // The hero is alive: the bottom of its health bar is still red.
  EXPECT_TRUE(pictureShows(artifacts + "/game.png", 720, 595, 128, 0, 0));

  // The sounds: the music from the start of the game, then each ability's
  // own in the order of the keys (regeneration has none), then the
  // fireball's explosion, which comes at the earliest 11 updates after it
  // was cast, long after the keys.
  const std::string sounds = artifacts + "/sounds.txt";
  if (binary == ATOLL_BINARY) {
    EXPECT_TRUE(game->waitFor([&] {
      return readFile(sounds).find("explosion.wav") != std::string::npos;
    })) << readFile(sounds);
  }

  xdo("key q");
  EXPECT_EQ(game->exitStatus(), 0) << game->err();
  if (binary == ATOLL_BINARY) {
    EXPECT_EQ(readFile(sounds), "beach.mp3\nfireball.wav\nrapid.wav\n"
                                "crate.wav\nsmite.wav\nexplosion.wav\n");
  }

  // Another build of the game (a package, an emulated one) says exactly
  // what the native game said on the same input.
  const std::string console = setting("ATOLL_E2E_REFERENCE_CONSOLE");
  if (!console.empty()) {
    EXPECT_EQ(game->out(), readFile(console + "/out.txt"))
        << "stdout differs from " << console;
    EXPECT_EQ(game->err(), readFile(console + "/err.txt"))
        << "stderr differs from " << console;
  }
}

// Closing the window from the window manager (its close button, or the
// desktop's "close") is how most players leave a desktop program: the game
// ends at once with status 0 and adds nothing to its console, in the menu as
// in a game.
TEST_F(EndToEnd, WindowClosedFromTheWindowManagerInTheMenuEndsWithStatusZero) {
  expectClosingEndsQuietly();
}

TEST_F(EndToEnd, WindowClosedFromTheWindowManagerInAGameEndsWithStatusZero) {
  chooseFiveAbilities();
  gameKeys("t");
  expectClosingEndsQuietly();
}

// scripts/play on a machine whose audio device cannot be opened: the game
// ends with status 8, the script says in one line that it plays without
// sound and starts the game again on SDL's dummy driver, which the player
// then quits from the menu. The script runs from a copy of the tree whose
// setup and build steps do nothing and whose release build is this build
// (with the helpers it sources, as they are).
TEST(PlayScript, WithoutAnAudioDeviceItSaysSoAndPlaysWithoutSound) {
  if (!getenv("DISPLAY"))
    GTEST_SKIP() << "no X display";
  if (!setting("ATOLL_E2E_GAME").empty())
    GTEST_SKIP() << "scripts/play starts the Linux game";
  if (!fs::exists(std::string(ATOLL_DATA_DIR) + "/model"))
    GTEST_SKIP() << "no generated data in " << ATOLL_DATA_DIR;
  TempDir tree;
  const std::string root = tree.path();
  fs::create_directories(root + "/scripts/lib");
  fs::create_directories(root + "/build-release");
  for (const char *file : {"play", "lib/common.sh", "lib/targets.sh"})
    fs::copy_file(std::string(ATOLL_SOURCE_DIR) + "/scripts/" + file,
                  root + "/scripts/" + file);
  for (const char *step : {"setup", "build"}) {
    const std::string path =
        tree.write(std::string("scripts/") + step, "#!/bin/sh\nexit 0\n");
    fs::permissions(path, fs::perms::owner_all);
  }
  fs::create_symlink(ATOLL_BINARY, root + "/build-release/atoll");
  fs::create_directory_symlink(ATOLL_DATA_DIR, root + "/build-release/data");

  GameProcess play(root + "/scripts/play", root, root,
                   {{"SDL_AUDIODRIVER", "no-such-driver"}});
  const std::string window = play.waitForStartUp();
  ASSERT_FALSE(window.empty()) << "start-up did not end; console:\n"
                               << play.err();
  EXPECT_EQ(play.quitFromMenu(window), 0) << play.err();
  const std::string err = play.err();
  EXPECT_EQ(err.find("play: no audio device could be opened; playing without "
                     "sound.\n"),
            0u)
      << err;
  EXPECT_EQ(countLines(err, "play: "), 1) << err;
}

} // namespace
