// Installing the game: `cmake --install` into a temporary prefix gives a game
// that starts from any directory and finds its data, a desktop entry, an icon,
// the manual page, the metainfo and the licence; without its data it says
// where it looked. The Debian package holds the same layout, names the
// libraries the game needs, and passes Debian's checkers: lintian, AppStream's
// and the desktop entry's validators, the manual page linter.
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
const std::string kAppId = ATOLL_APP_ID;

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
  for (const std::string &file : std::vector<std::string>{
           "share/atoll/textures/crate.bmp", "share/atoll/model/afro hut.obj",
           "share/atoll/music/beach.mp3", "share/atoll/shaders/VWave.glsl",
           "share/applications/" + kAppId + ".desktop",
           "share/metainfo/" + kAppId + ".metainfo.xml",
           "share/man/man6/atoll.6.gz", "share/doc/atoll/README.md",
           "share/doc/atoll/copyright", "share/doc/atoll/changelog.gz"})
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
  std::string entry =
      readFile(path("share/applications/" + kAppId + ".desktop"));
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
  const std::string window = game.waitForStartUp();
  ASSERT_FALSE(window.empty()) << "start-up did not end; console:\n"
                               << game.err();
  EXPECT_EQ(game.quitFromMenu(window), 0) << game.err();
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

// The full path of a program on the PATH, or "" when it is not installed.
std::string toolPath(const std::string &name) {
  std::string path = commandOutput("command -v '" + name + "'");
  while (!path.empty() && path.back() == '\n')
    path.pop_back();
  return path;
}

// Lines of `text` that begin with one of `prefixes`.
std::string linesStartingWith(const std::string &text,
                              const std::vector<std::string> &prefixes) {
  std::string found, line;
  for (size_t pos = 0; pos < text.size();) {
    size_t eol = text.find('\n', pos);
    line = text.substr(pos, eol == std::string::npos ? eol : eol - pos);
    for (const std::string &p : prefixes)
      if (line.rfind(p, 0) == 0)
        found += line + "\n";
    pos = eol == std::string::npos ? text.size() : eol + 1;
  }
  return found;
}

// One .deb built from this build tree per test process, and its files
// unpacked, for the tests that read it.
class Package : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    out_ = std::make_unique<TempDir>();
    if (toolPath("dpkg-shlibdeps").empty())
      return;
    build_ = runProcess({CPACK_COMMAND, "-G", "DEB", "--config",
                         std::string(ATOLL_BUILD_DIR) + "/CPackConfig.cmake",
                         "-B", out_->path() + "/build"},
                        out_->path(), {}, 600);
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(out_->path() + "/build", ec))
      if (e.path().extension() == ".deb")
        deb_ = e.path().string();
    if (!deb_.empty())
      commandOutput("dpkg-deb -x '" + deb_ + "' '" + root() + "'");
  }
  static void TearDownTestSuite() { out_.reset(); }
  void SetUp() override {
    if (toolPath("dpkg-shlibdeps").empty())
      GTEST_SKIP() << "dpkg-shlibdeps (dpkg-dev) is not installed";
    ASSERT_EQ(build_.status, 0) << build_.out << build_.err;
    ASSERT_FALSE(deb_.empty()) << build_.out;
  }
  // The unpacked package's root folder.
  static std::string root() { return out_->path() + "/root"; }
  // A field of the package's control file, without the line's end.
  static std::string field(const std::string &name) {
    std::string value = commandOutput("dpkg-deb -f '" + deb_ + "' " + name);
    if (!value.empty() && value.back() == '\n')
      value.pop_back();
    return value;
  }
  // Runs a checker on the PATH (the test has skipped if it is missing).
  static ProcessResult check(const std::string &tool,
                             std::vector<std::string> args) {
    args.insert(args.begin(), toolPath(tool));
    return runProcess(args, out_->path(), {}, 300);
  }
  static std::unique_ptr<TempDir> out_;
  static ProcessResult build_;
  static std::string deb_;
};
std::unique_ptr<TempDir> Package::out_;
ProcessResult Package::build_;
std::string Package::deb_;

#define SKIP_WITHOUT(tool, package)                                            \
  if (toolPath(tool).empty())                                                  \
  GTEST_SKIP() << tool " (" package ") is not installed"

TEST_F(Package, HoldsTheLayoutAndNamesTheLibrariesTheGameLinks) {
  EXPECT_EQ(fs::path(deb_).filename().string().rfind("atoll_", 0), 0u) << deb_;
  std::string files = commandOutput("dpkg-deb -c '" + deb_ + "'");
  for (const std::string &entry : std::vector<std::string>{
           "./usr/" + kBin + "/atoll\n",
           "./usr/share/atoll/textures/crate.bmp\n",
           "./usr/share/atoll/model/palmTree.obj\n",
           "./usr/share/atoll/music/beach.mp3\n",
           "./usr/share/atoll/shaders/FLight.glsl\n",
           "./usr/share/applications/" + kAppId + ".desktop\n",
           "./usr/share/metainfo/" + kAppId + ".metainfo.xml\n",
           "./usr/share/icons/hicolor/48x48/apps/atoll.png\n",
           "./usr/share/man/man6/atoll.6.gz\n",
           "./usr/share/doc/atoll/README.md\n",
           "./usr/share/doc/atoll/copyright\n",
           "./usr/share/doc/atoll/changelog.gz\n"})
    EXPECT_NE(files.find(entry), std::string::npos) << entry << files;

  std::string depends = field("Depends");
  for (const char *package :
       {"libc6", "libstdc++6", "libgl1", "libglu1-mesa", "libglut3", "libglew2",
        "libsdl1.2debian", "libsdl-mixer1.2"})
    EXPECT_NE(depends.find(package), std::string::npos)
        << package << " in " << depends;
  EXPECT_EQ(field("Section"), "games");
}

TEST_F(Package, LintianFindsNoErrorAndNoWarning) {
  SKIP_WITHOUT("lintian", "lintian");
  // A package of games keeps its programs in /usr/games; a tree laid out for
  // bin/ (a source install into ~/.local) makes no package for the archive.
  if (kBin != "games")
    GTEST_SKIP() << "this build installs into " << kBin
                 << "/; configure with -DATOLL_INSTALL_BINDIR=games, as "
                    "scripts/test and scripts/package do";
  // Informational and pedantic tags are allowed; they are listed on failure
  // to show the whole picture.
  ProcessResult r = check("lintian", {"--pedantic", "--display-info", deb_});
  EXPECT_EQ(linesStartingWith(r.out, {"E: ", "W: "}), "") << r.out << r.err;
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST_F(Package, MetainfoAndDesktopEntryValidateAndMatch) {
  SKIP_WITHOUT("appstreamcli", "appstream");
  SKIP_WITHOUT("desktop-file-validate", "desktop-file-utils");
  const std::string metainfo =
      root() + "/usr/share/metainfo/" + kAppId + ".metainfo.xml";
  const std::string desktop =
      root() + "/usr/share/applications/" + kAppId + ".desktop";
  ProcessResult r = check("appstreamcli", {"validate", "--no-net", metainfo});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(linesStartingWith(r.out, {"E: ", "W: "}), "") << r.out;
  r = check("desktop-file-validate", {desktop});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out + r.err, "");

  // Software centres find the menu entry and the binary by these names, and
  // show the release the package carries.
  std::string xml = readFile(metainfo);
  const std::string version = field("Version");
  for (const std::string &element :
       {"<id>" + kAppId + "</id>",
        "<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>",
        std::string("<binary>atoll</binary>"),
        "<release version=\"" + version + "\""})
    EXPECT_NE(xml.find(element), std::string::npos) << element;
}

TEST_F(Package, ManualPageLintsCleanAndChangelogNamesThisVersion) {
  SKIP_WITHOUT("mandoc", "mandoc");
  // mandoc reads the compressed page as man(1) would.
  ProcessResult r =
      check("mandoc", {"-T", "lint", "-W", "all",
                       root() + "/usr/share/man/man6/atoll.6.gz"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out + r.err, "");

  const std::string version = field("Version");
  std::string top = commandOutput(
      "zcat '" + root() + "/usr/share/doc/atoll/changelog.gz' | head -n 1");
  EXPECT_EQ(top.rfind("atoll (" + version + ") ", 0), 0u)
      << top << " for " << version;
}

} // namespace
