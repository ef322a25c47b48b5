// Installing the game: `cmake --install` into a temporary prefix gives a game
// that starts from any directory and finds its data, a desktop entry and an
// icon; without its data it says where it looked. The Debian package holds
// the same layout and names the libraries the game needs.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "files.h"
#include "game_process.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = ATOLL_INSTALL_BINDIR;

bool hasDisplay() { return getenv("DISPLAY") && *getenv("DISPLAY"); }

// One install per test process, shared by the tests that read it.
class Installed : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    prefix_ = std::make_unique<TempDir>();
    result_ = runProcess({CMAKE_COMMAND, "--install", ATOLL_BUILD_DIR,
                          "--prefix", prefix_->path()},
                         "/", {}, 300);
  }
  static void TearDownTestSuite() { prefix_.reset(); }
  void SetUp() override {
    ASSERT_EQ(result_.status, 0) << result_.out << result_.err;
  }
  static std::string path(const std::string &rel) {
    return prefix_->path() + "/" + rel;
  }
  static std::unique_ptr<TempDir> prefix_;
  static ProcessResult result_;
};
std::unique_ptr<TempDir> Installed::prefix_;
ProcessResult Installed::result_;

TEST_F(Installed, LaysOutBinaryDataDesktopEntryIconAndReadme) {
  EXPECT_EQ(access(path(kBin + "/atoll").c_str(), X_OK), 0);
  for (const char *file :
       {"share/atoll/textures/crate.bmp", "share/atoll/model/afro hut.obj",
        "share/atoll/music/beach.mp3", "share/atoll/shaders/VWave.glsl",
        "share/applications/atoll.desktop", "share/doc/atoll/README.md"})
    EXPECT_TRUE(fs::is_regular_file(path(file))) << file;
  // The data folder holds the game's data and nothing else.
  std::vector<std::string> top;
  for (const auto &e : fs::directory_iterator(path("share/atoll")))
    top.push_back(e.path().filename().string());
  std::sort(top.begin(), top.end());
  EXPECT_EQ(
      top, (std::vector<std::string>{"model", "music", "shaders", "textures"}));
  for (const char *size : {"48x48", "64x64", "128x128", "256x256"}) {
    std::string icon =
        readFile(path("share/icons/hicolor/") + size + "/apps/atoll.png");
    EXPECT_EQ(icon.substr(0, 8), "\x89PNG\r\n\x1a\n") << size;
  }
  // The menu entry starts the launcher on the PATH and shows that icon.
  std::string entry = readFile(path("share/applications/atoll.desktop"));
  for (const char *line :
       {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=atoll\n",
        "\nIcon=atoll\n", "\nTerminal=false\n", "\nCategories=Game;"})
    EXPECT_NE(entry.find(line), std::string::npos) << line;
}

TEST_F(Installed, StartsFromTheRootDirectoryAndQuitsFromTheMenu) {
  if (!hasDisplay())
    GTEST_SKIP() << "no X display";
  TempDir logs;
  GameProcess game(path(kBin + "/atoll"), "/", logs.path());
  std::string id = game.waitForWindow();
  ASSERT_FALSE(id.empty()) << "no window; console:\n" << game.err();
  ASSERT_TRUE(game.waitFor([&] {
    return game.err().find("INFO: Init glew... OK\n") != std::string::npos ||
           !game.running();
  })) << game.err();
  game.focus(id);
  // Down highlights "quit", Enter takes it.
  xdo("key Down");
  xdo("key Return");
  EXPECT_EQ(game.exitStatus(), 0) << game.err();
  EXPECT_EQ(game.err().find("ERROR"), std::string::npos) << game.err();
}

TEST_F(Installed, WithoutItsDataSaysWhereItLookedAndFailsAsBefore) {
  if (!hasDisplay())
    GTEST_SKIP() << "no X display"; // the first missing file is read after
                                    // the window opens
  // The installed binary alone under another prefix, started from the root.
  TempDir bare;
  const std::string prefix = fs::canonical(bare.path()).string();
  fs::create_directories(prefix + "/" + kBin);
  fs::copy_file(path(kBin + "/atoll"), prefix + "/" + kBin + "/atoll");
  ProcessResult r = runProcess({prefix + "/" + kBin + "/atoll"}, "/",
                               {{"SDL_AUDIODRIVER", "dummy"}}, 60);
  EXPECT_EQ(r.status, 254) << r.err;
  EXPECT_EQ(r.err.find("ERROR: no game data (model/, textures/, music/, "
                       "shaders/) in /, " +
                       prefix + "/" + kBin + "/data or " + prefix +
                       "/share/atoll; start atoll from the folder that holds "
                       "them (a build's data/ or an install's share/atoll).\n"),
            0u)
      << r.err;
  EXPECT_NE(r.err.find("ERROR: file does not exist.\n"), std::string::npos);
}

// Builds the package from this build tree and reads it back with dpkg-deb.
TEST(Package, DebHoldsTheLayoutAndNamesTheLibrariesTheGameLinks) {
  if (system("command -v dpkg-shlibdeps >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "dpkg-shlibdeps (dpkg-dev) is not installed";
  TempDir out;
  ProcessResult r = runProcess(
      {CPACK_COMMAND, "-G", "DEB", "--config",
       std::string(ATOLL_BUILD_DIR) + "/CPackConfig.cmake", "-B", out.path()},
      out.path(), {}, 600);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string deb;
  for (const auto &e : fs::directory_iterator(out.path()))
    if (e.path().extension() == ".deb")
      deb = e.path().string();
  ASSERT_FALSE(deb.empty()) << r.out;
  EXPECT_EQ(fs::path(deb).filename().string().rfind("atoll_", 0), 0u) << deb;

  std::string files = commandOutput("dpkg-deb -c '" + deb + "'");
  for (const std::string &entry : std::vector<std::string>{
           "./usr/" + kBin + "/atoll\n",
           "./usr/share/atoll/textures/crate.bmp\n",
           "./usr/share/atoll/model/palmTree.obj\n",
           "./usr/share/atoll/music/beach.mp3\n",
           "./usr/share/atoll/shaders/FLight.glsl\n",
           "./usr/share/applications/atoll.desktop\n",
           "./usr/share/icons/hicolor/48x48/apps/atoll.png\n",
           "./usr/share/doc/atoll/README.md\n"})
    EXPECT_NE(files.find(entry), std::string::npos) << entry << files;

  std::string depends = commandOutput("dpkg-deb -f '" + deb + "' Depends");
  for (const char *package :
       {"libc6", "libstdc++6", "libgl1", "libglu1-mesa", "libglut3", "libglew2",
        "libsdl1.2debian", "libsdl-mixer1.2"})
    EXPECT_NE(depends.find(package), std::string::npos)
        << package << " in " << depends;
  EXPECT_EQ(commandOutput("dpkg-deb -f '" + deb + "' Section"), "games\n");
}

} // namespace
