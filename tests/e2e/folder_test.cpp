// The game in a folder whose name is not plain ASCII (a Downloads folder
// under a user name with accents, Cyrillic or Japanese letters, and spaces),
// started from another working folder: it finds the data beside itself and
// plays; without the data it names the folders it tried, in UTF-8.
//
// By default the Linux build is copied into such a folder. The Windows run
// (scripts/test windows) brings its own: ATOLL_E2E_GAME the program with its
// data beside it, ATOLL_E2E_BARE_GAME the same program without data,
// ATOLL_E2E_CWD the working folder, ATOLL_E2E_FOLDER the name (UTF-8) of the
// folder that holds them, and ATOLL_E2E_PLAY=1 to start a game as well.
// ATOLL_E2E_GAME without ATOLL_E2E_FOLDER is the main end-to-end run's, and
// these cases leave it alone.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "files.h"
#include "game_process.h"

namespace {

namespace fs = std::filesystem;

class Folder : public ::testing::Test {
protected:
  struct Layout {
    std::string game, bare, cwd, folder;
    bool play = true;
  };

  // The Linux build copied under a named folder: <name>/bin/atoll with
  // data/ linked beside it, <name>/bare/atoll alone, and a working folder
  // outside both.
  static void SetUpTestSuite() {
    if (!setting("ATOLL_E2E_GAME").empty()) {
      if (setting("ATOLL_E2E_FOLDER").empty())
        return;
      layout_ = std::make_unique<Layout>(
          Layout{setting("ATOLL_E2E_GAME"), setting("ATOLL_E2E_BARE_GAME"),
                 setting("ATOLL_E2E_CWD"), setting("ATOLL_E2E_FOLDER"),
                 setting("ATOLL_E2E_PLAY") == "1"});
      return;
    }
    if (!fs::exists(fs::path(ATOLL_DATA_DIR) / "model"))
      return;
    tmp_ = std::make_unique<TempDir>();
    const std::string name = "Zo\u00eb \u0418\u0433\u0440\u044b "
                             "\u30b2\u30fc\u30e0";
    const fs::path home = fs::path(tmp_->path()) / name;
    for (const char *dir : {"bin", "bare", "elsewhere"})
      fs::create_directories(home / dir);
    fs::copy_file(ATOLL_BINARY, home / "bin" / "atoll");
    fs::copy_file(ATOLL_BINARY, home / "bare" / "atoll");
    fs::create_directory_symlink(ATOLL_DATA_DIR, home / "bin" / "data");
    layout_ = std::make_unique<Layout>(
        Layout{(home / "bin" / "atoll").string(),
               (home / "bare" / "atoll").string(), tmp_->path(), name, true});
  }
  static void TearDownTestSuite() {
    layout_.reset();
    tmp_.reset();
  }

  void SetUp() override {
    if (!getenv("DISPLAY"))
      GTEST_SKIP() << "no X display";
    if (!layout_)
      GTEST_SKIP() << "no named folder for this run";
    ASSERT_EQ(system("command -v xdotool >/dev/null"), 0);
    logs_ = std::make_unique<TempDir>();
  }

  std::unique_ptr<GameProcess> start(const std::string &binary) {
    return std::make_unique<GameProcess>(binary, layout_->cwd, logs_->path());
  }

  static std::unique_ptr<Layout> layout_;
  static std::unique_ptr<TempDir> tmp_;
  std::unique_ptr<TempDir> logs_;
};

std::unique_ptr<Folder::Layout> Folder::layout_;
std::unique_ptr<TempDir> Folder::tmp_;

TEST_F(Folder, MenuDownEnterQuits) {
  auto game = start(layout_->game);
  const std::string window = game->waitForStartUp();
  ASSERT_FALSE(window.empty()) << "no menu; console:\n" << game->err();
  EXPECT_EQ(game->quitFromMenu(window), 0) << game->err();
  EXPECT_EQ(game->err().find("ERROR"), std::string::npos) << game->err();
}

TEST_F(Folder, StartsAGameWithFiveAbilities) {
  if (!layout_->play)
    GTEST_SKIP() << "ATOLL_E2E_PLAY is not 1";
  auto game = start(layout_->game);
  const std::string window = game->waitForStartUp();
  ASSERT_FALSE(window.empty()) << "no menu; console:\n" << game->err();
  game->focus(window);
  for (int i = 0; i < 6; ++i) // new game, then five abilities
    xdo("key Return");
  ASSERT_TRUE(game->waitFor([&] {
    return game->err().find("INFO: init ai.. ") != std::string::npos ||
           !game->running();
  })) << game->err();
  ASSERT_TRUE(game->running()) << game->err();
  EXPECT_NE(game->err().find("choose attack 0\n"), std::string::npos)
      << game->err();
  xdo("key q");
  EXPECT_EQ(game->exitStatus(), 0) << game->err();
}

TEST_F(Folder, WithoutDataNamesTheFoldersItTriedInUtf8) {
  if (layout_->bare.empty())
    GTEST_SKIP() << "ATOLL_E2E_BARE_GAME is not set";
  auto game = start(layout_->bare);
  // It fails on the first missing file, as it always has.
  EXPECT_EQ(game->exitStatus(), exitStatusSeen(-2)) << game->err();
  std::string err = game->err();
  size_t at = err.find("ERROR: no game data");
  ASSERT_NE(at, std::string::npos) << err;
  std::string line = err.substr(at, err.find('\n', at) - at);
  // The data folder beside the program and the installed share, both under
  // the named folder, spelt right; the working folder lies elsewhere.
  size_t first = line.find(layout_->folder);
  EXPECT_NE(first, std::string::npos) << line;
  EXPECT_NE(line.rfind(layout_->folder), first) << "named twice: " << line;
}

} // namespace
