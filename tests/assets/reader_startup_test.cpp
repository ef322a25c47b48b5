// The real game's start-up over the mini data tree: everything loads, and a
// broken model or safety texture ends it with its own status.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/game_process.h"
#include "support/mini_data.h"

namespace {

TEST(ReaderStartupTest, TheMiniDataTreeStartsCleanly) {
  TempDir dir;
  writeMiniData(dir.path());
  // Start-up ends in the GLUT main loop, which never returns: it is stopped
  // once start-up has ended, as every end-to-end test waits for it (or after
  // a minute, a hang).
  ProcessResult r = runAtoll(dir.path(), 60, {}, startUpEnded);
  EXPECT_TRUE(r.stoppedWhenDone) << "status " << r.status << "\n" << r.err;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("Loading texture 'textures/crate.bmp'...\n"
                       "biWidth: 4\nbiHeight: 4\nbiBitCount: 24\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("INFO: Init glew... OK\nINFO: Loading Shaders... OK\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("sucessfully installed shader\n"), std::string::npos);
  // Six models, two summaries each; the palm tree names its library.
  size_t passes = 0;
  for (size_t at = 0; (at = r.out.find("second pass results: read\n", at)) !=
                      std::string::npos;
       ++at)
    ++passes;
  EXPECT_EQ(passes, 6u) << r.out;
  EXPECT_NE(r.out.find("   * has mtl file named: palm-arecaceae.mtl\n"),
            std::string::npos);
}

// A GL of version 1.5 offers no shader entry points: start-up says so and
// the game runs on without them.
TEST(ReaderStartupTest, WithoutShaderSupportTheGameGoesOnWithout) {
  TempDir dir;
  writeMiniData(dir.path());
  ProcessResult r = runAtoll(
      dir.path(), 60, {{"MESA_GL_VERSION_OVERRIDE", "1.5"}}, startUpEnded);
  EXPECT_TRUE(r.stoppedWhenDone) << "status " << r.status << "\n" << r.err;
  EXPECT_NE(r.err.find("INFO: Init glew... OK\n"
                       "Shaders don't work on this computer. Going without.\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("INFO: Loading Shaders"), std::string::npos);
}

// A texture whose header claims more bytes than a block can hold (its pixel
// count fits in 32 bits, three bytes a pixel do not) is refused by name and
// replaced by the safety texture; start-up goes on to the menu.
TEST(ReaderStartupTest, ATextureTooLargeToHoldIsReplacedAndStartUpGoesOn) {
  TempDir dir;
  MiniDataOptions o;
  o.replace["textures/palm.bmp"] =
      bmpFile(30000, 30000, 24, std::string(48, '\x11'));
  writeMiniData(dir.path(), o);
  ProcessResult r = runAtoll(dir.path(), 60, {}, startUpEnded);
  EXPECT_TRUE(r.stoppedWhenDone) << "status " << r.status << "\n" << r.err;
  EXPECT_NE(r.err.find("Loading texture 'textures/palm.bmp'...\n"
                       "biWidth: 30000\nbiHeight: 30000\nbiBitCount: 24\n"
                       "ERROR: bad image size.\n"
                       "Loading safety texture 'textures/oops.bmp'...\n"
                       "biWidth: 4\nbiHeight: 4\nbiBitCount: 24\n"
                       "Loading texture '"),
            std::string::npos)
      << r.err;
}

TEST(ReaderStartupTest, FatalAssetErrorsEndStartUpWithTheirStatus) {
  struct {
    const char *what;
    MiniDataOptions data;
    int status;
    std::string err; // the end of the error stream
  } cases[] = {
      {"a missing model",
       {{"model/afro hut.obj"}, {}},
       1,
       "Error: couldn't open \"model/afro hut.obj\"!\n"},
      {"a model that points outside its vertices",
       {{}, {{"model/veg.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n"}}},
       1,
       "Error: line 4 of \"model/veg.obj\": face element 3 has no valid vertex "
       "index!\n"},
      {"a model cut short before its faces",
       {{}, {{"model/rock_a.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n"}}},
       1,
       "error: no face found! in \"model/rock_a.obj\"\n"},
      {"a missing texture and no safety texture",
       {{"textures/crate.bmp", "textures/oops.bmp"}, {}},
       254,
       "Loading texture 'textures/crate.bmp'...\n"
       "ERROR: file does not exist.\n"
       "Loading safety texture 'textures/oops.bmp'...\n"
       "ERROR: file does not exist.\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeMiniData(dir.path(), c.data);
    ProcessResult r = runAtoll(dir.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    ASSERT_GE(r.err.size(), c.err.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - c.err.size()), c.err);
  }
}

} // namespace
