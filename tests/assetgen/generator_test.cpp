// The generator as a program: the whole tree, the same bytes on every run,
// and a clear refusal without a target folder.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "files.h"
#include "generated.h"

namespace {

// Relative paths of all regular files below `root`.
void listFiles(const std::string &root, const std::string &rel,
               std::set<std::string> &out) {
  // Recursive walk: each subfolder is opened with its path relative to root, so entries come out
  // as paths such as textures/crate.bmp.
  DIR *d = opendir((root + "/" + rel).c_str());
  // An ASSERT inside this void helper returns only from the helper, not from the test. The caller
  // then compares whatever set was collected so far.
  ASSERT_NE(d, nullptr) << root << "/" << rel;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..")
      continue;
    std::string path = rel.empty() ? name : rel + "/" + name;
    struct stat st;
    ASSERT_EQ(stat((root + "/" + path).c_str(), &st), 0);
    if (S_ISDIR(st.st_mode))
      listFiles(root, path, out);
    else
      out.insert(path);
  }
  closedir(d);
}

// WritesExactlyTheGameTree requires set equality, so any extra or missing file fails it.
// SecondRunWritesIdenticalBytes compares each listed file byte for byte.
const std::set<std::string> kExpectedTree = {
    "textures/crate.bmp",
    "textures/images.bmp",
    "textures/water.bmp",
    "textures/wood3.bmp",
    "textures/wood34.bmp",
    "textures/palm.bmp",
    "textures/hut.bmp",
    "textures/rock.bmp",
    "textures/rock2.bmp",
    "textures/menu_new.bmp",
    "textures/menu_quit.bmp",
    "textures/herotext.bmp",
    "textures/cmtexture.bmp",
    "textures/fireball.bmp",
    "textures/rapid1.bmp",
    "textures/crate1.bmp",
    "textures/regen.bmp",
    "textures/smite.bmp",
    "textures/spread.bmp",
    "textures/oops.bmp",
    "model/palmTree.obj",
    "model/palm-arecaceae.mtl",
    "model/afro hut.obj",
    "model/rock_a.obj",
    "model/rock_b.obj",
    "model/veg.obj",
    "model/veg.mtl",
    "model/planeMesh.obj",
    "model/hero.md5mesh",
    "model/hero_idle.md5anim",
    "model/hero_walk.md5anim",
    "model/hero_attack_sword.md5anim",
    "model/characterModel.md5mesh",
    "model/characterModelIdle.md5anim",
    "model/characterModelRunning2.md5anim",
    "music/smite.wav",
    "music/rapid.wav",
    "music/crate.wav",
    "music/fireball.wav",
    "music/explosion.wav",
    "music/beach.mp3",
    "shaders/VWave.glsl",
    "shaders/FLight.glsl",
    "icons/hicolor/48x48/apps/atoll.png",
    "icons/hicolor/64x64/apps/atoll.png",
    "icons/hicolor/128x128/apps/atoll.png",
    "icons/hicolor/256x256/apps/atoll.png"};

} // namespace

TEST(Generator, WritesExactlyTheGameTree) {
  // An empty root means the shared generator run failed. Stopping here keeps listFiles from
  // walking "/".
  ASSERT_FALSE(generatedData().empty());
  std::set<std::string> files;
  listFiles(generatedData(), "", files);
  EXPECT_EQ(files, kExpectedTree);
}

TEST(Generator, SecondRunWritesIdenticalBytes) {
  ASSERT_FALSE(generatedData().empty());
  // An independent second run in its own folder, compared against the shared first run's output.
  TempDir again;
  ProcessResult r = runProcess({ATOLL_ASSETGEN, again.path() + "/data"},
                               again.path(), {}, 300);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string &rel : kExpectedTree) {
    std::string a = readFile(dataFile(rel)),
                b = readFile(again.path() + "/data/" + rel);
    EXPECT_FALSE(a.empty()) << rel;
    // A plain boolean check reports only the file name on a mismatch, not the contents of both
    // files.
    EXPECT_TRUE(a == b) << rel << " differs between two runs";
  }
}

TEST(Generator, RewritesAnExistingTreeInPlace) {
  // The build runs it again over its previous output.
  TempDir dir;
  // A stale file already sits at a generated path, and the run must replace it with the same bytes
  // the fresh run wrote.
  dir.write("data/textures/crate.bmp", "stale");
  ProcessResult r =
      runProcess({ATOLL_ASSETGEN, dir.path() + "/data"}, dir.path(), {}, 300);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir.path() + "/data/textures/crate.bmp"),
            readFile(dataFile("textures/crate.bmp")));
}

TEST(Generator, RefusesToRunWithoutATargetFolder) {
  TempDir dir;
  ProcessResult r = runProcess({ATOLL_ASSETGEN}, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
}

TEST(Generator, ReportsAFolderItCannotCreate) {
  TempDir dir;
  // A regular file named blocked stands where the target's parent folder must be created, so
  // creating blocked/data fails. Exit status 1 and the message tell this apart from the usage
  // error's status 2.
  dir.write("blocked", "a file where a folder should go");
  ProcessResult r =
      runProcess({ATOLL_ASSETGEN, dir.path() + "/blocked/data"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot create folder"), std::string::npos) << r.err;
}
