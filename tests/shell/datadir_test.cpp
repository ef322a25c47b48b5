// The search for the game data: the working directory, then the build's data
// beside the executable, then the installed share/atoll.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "console.h"
#include "files.h"
#include "platform/process.h"
#include "shell/datadir.h"

namespace {

namespace fs = std::filesystem;

void makeDataTree(const fs::path &dir) {
  for (const char *sub : {"model", "textures", "music", "shaders"})
    fs::create_directories(dir / sub);
}

TEST(DataDir, ATreeNeedsAllFourDataFolders) {
  TempDir tmp;
  const fs::path root = tmp.path();
  makeDataTree(root / "full");
  EXPECT_TRUE(holdsGameData((root / "full").string()));
  for (const char *missing : {"model", "textures", "music", "shaders"}) {
    fs::path dir = root / missing;
    makeDataTree(dir);
    fs::remove(dir / missing);
    EXPECT_FALSE(holdsGameData(dir.string())) << "without " << missing;
    // A file of the folder's name is not the folder.
    tmp.write(std::string(missing) + "/" + missing, "");
    EXPECT_FALSE(holdsGameData(dir.string())) << "file " << missing;
  }
  EXPECT_FALSE(holdsGameData((root / "nowhere").string()));
}

TEST(DataDir, CandidatesAreTheBuildDataThenTheInstalledShare) {
  std::vector<fs::path> found = dataDirCandidates("/opt/atoll/bin/atoll");
  ASSERT_EQ(found.size(), 2u);
  // Compared as paths: Windows writes the joins with its own separator.
  EXPECT_EQ(found[0], fs::path("/opt/atoll/bin/data").make_preferred());
  EXPECT_EQ(found[1], fs::path("/opt/atoll/share/atoll").make_preferred());
  EXPECT_TRUE(dataDirCandidates("").empty());
}

TEST(DataDir, TheRunningProgramsOwnPathIsFound) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "a WebAssembly program has no executable file of its own "
                  "(the browser build's data is mounted at /)";
#endif
  EXPECT_EQ(executablePath().stem(), "test_shell");
}

TEST(DataDir, EntersTheFirstFolderThatHoldsTheData) {
  const struct {
    const char *what;
    std::vector<const char *> trees; // data trees under the temporary root
    const char *expected;            // working directory afterwards
  } cases[] = {
      {"working directory first", {"work", "bin/data", "share/atoll"}, "work"},
      {"the build's data beside the binary",
       {"bin/data", "share/atoll"},
       "bin/data"},
      {"the installed share", {"share/atoll"}, "share/atoll"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const fs::path root = fs::canonical(tmp.path());
    // A lone textures folder in the working directory is no data tree.
    fs::create_directories(root / "work/textures");
    for (const char *tree : c.trees)
      makeDataTree(root / tree);
    ChangeDir cd((root / "work").string());
    ConsoleCapture console;
    bool found = enterGameDataDir((root / "bin/atoll").string());
    std::string here = fs::current_path().string();
    console.stop();
    EXPECT_TRUE(found);
    EXPECT_EQ(here, (root / fs::path(c.expected).make_preferred()).string());
    // Finding the data is silent, wherever it was.
    EXPECT_EQ(console.out(), "");
    EXPECT_EQ(console.err(), "");
  }
}

TEST(DataDir, NoDataSaysWhereItLookedAndStaysPut) {
  TempDir tmp;
  const fs::path root = fs::canonical(tmp.path());
  makeDataTree(root / "bin/data-old"); // near, but not a candidate
  ChangeDir cd(root.string());
  ConsoleCapture console;
  bool found = enterGameDataDir((root / "bin/atoll").string());
  std::string here = fs::current_path().string();
  console.stop();
  EXPECT_FALSE(found);
  EXPECT_EQ(here, root.string());
  EXPECT_EQ(console.out(), "");
  EXPECT_EQ(console.err(),
            "ERROR: no game data (model/, textures/, music/, shaders/) in " +
                root.string() + ", " + (root / "bin" / "data").string() +
                " or " + (root / "share" / "atoll").string() +
                "; start atoll from the folder that holds them "
                "(a build's data/ or an install's share/atoll).\n");
}

// Puts the working directory back, whatever its name holds.
struct KeepWorkingDir {
  fs::path old = fs::current_path();
  ~KeepWorkingDir() { fs::current_path(old); }
};

TEST(DataDir, FindsTheDataUnderAFolderNamedInAnyScript) {
  // Accented Latin, Cyrillic and Japanese, with spaces: a Downloads folder
  // under a user name that is not plain ASCII.
  const std::string name = "Zo\u00eb \u0418\u0433\u0440\u044b "
                           "\u30b2\u30fc\u30e0";
  TempDir tmp;
  const fs::path home = fs::canonical(tmp.path()) / fs::u8path(name);
  makeDataTree(home / "bin" / "data");
  fs::create_directories(home / "elsewhere");
  KeepWorkingDir keep;

  fs::current_path(home / "elsewhere");
  ConsoleCapture found;
  EXPECT_TRUE(enterGameDataDir(home / "bin" / "atoll"));
  fs::path here = fs::current_path();
  found.stop();
  EXPECT_EQ(here, home / "bin" / "data");
  EXPECT_EQ(found.err(), "");

  // Without the data the line names every folder it tried, in UTF-8.
  // (Windows removes no folder that is a working directory.)
  fs::current_path(home / "elsewhere");
  fs::remove_all(home / "bin" / "data");
  ConsoleCapture missing;
  EXPECT_FALSE(enterGameDataDir(home / "bin" / "atoll"));
  missing.stop();
  const std::string err = missing.err();
  for (const char *tried : {"elsewhere", "bin/data", "share/atoll"})
    EXPECT_NE(err.find((home / fs::path(tried).make_preferred()).u8string()),
              std::string::npos)
        << tried << " in " << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}

} // namespace
