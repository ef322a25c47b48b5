// A water shader the GL cannot compile ends the game at start-up with status
// 247 (exit(-9)) and the compiler's log on its console. Every build of the
// game must end so: this build's, and the one ATOLL_E2E_GAME names (the
// arm64 game under qemu, the Windows game under Wine), each started in the
// same copy of the generated data whose fragment shader is not GLSL, must
// end with the same status and the same console.
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "files.h"
#include "game_process.h"

namespace {

namespace fs = std::filesystem;

// Whether `text` ends with `tail`; `before` gets what comes before it.
bool endsWith(const std::string &text, const std::string &tail,
              std::string *before) {
  if (text.size() < tail.size() ||
      text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  *before = text.substr(0, text.size() - tail.size());
  return true;
}

TEST(BrokenShader, EndsEveryGameWithStatus247AndTheSameConsole) {
  if (!getenv("DISPLAY"))
    GTEST_SKIP() << "no X display";
  const fs::path data = ATOLL_DATA_DIR;
  if (!fs::exists(data / "model"))
    GTEST_SKIP() << "no generated data in " << data;
  TempDir tmp;
  const fs::path broken = fs::path(tmp.path()) / "broken";
  fs::copy(data, broken, fs::copy_options::recursive);
  tmp.write("broken/shaders/FLight.glsl", "this is not GLSL\n");

  const int limit = 60 * GameProcess::timeScale(); // a hang, not a verdict
  const std::map<std::string, std::string> env = {{"SDL_AUDIODRIVER", "dummy"}};
  const ProcessResult native =
      runProcess({ATOLL_BINARY}, broken.string(), env, limit);
  EXPECT_EQ(native.status, 247) << native.out << native.err;
  // The failure is named on both streams: the compiler's complaint on the
  // standard output, start-up's last step on the error stream.
  EXPECT_NE(native.out.find("Error compiling the shader"), std::string::npos)
      << native.out;
  EXPECT_NE(native.err.find("INFO: Loading Shaders... FAILED\n"),
            std::string::npos)
      << native.err;

  const std::string other = setting("ATOLL_E2E_GAME");
  if (other.empty())
    return;
  const ProcessResult r = runProcess({other}, broken.string(), env, limit);
  EXPECT_EQ(r.status, native.status) << other << "\n" << r.out << r.err;
  EXPECT_EQ(r.out, native.out) << other;
  // Under Wine, freeglut's Windows layer cannot ask the display for its size
  // and warns so before the game's first line ("freeglut (<the program's
  // path>): fgPlatformInitialize: CreateDC failed, ..." over two lines): the
  // library's words about Wine's display, not the game's. After them the
  // error stream is the native game's, line for line.
  std::string extra;
  ASSERT_TRUE(endsWith(r.err, native.err, &extra))
      << other << "\n"
      << r.err << "\nthe native game's:\n"
      << native.err;
  EXPECT_TRUE(extra.empty() || extra.rfind("freeglut (", 0) == 0)
      << other << " wrote more than the native game:\n"
      << extra;
}

} // namespace
