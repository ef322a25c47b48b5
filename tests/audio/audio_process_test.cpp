// The game's exit statuses when the audio device cannot be had, in a child
// process. Linux only: a child that fails to start SDL's audio is made with
// LD_PRELOAD and started with fork.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "support/files.h"

namespace {

struct FailingDriver {
  const char *what;
  std::map<std::string, std::string> env;
  int status;
};

void expectSilentExit(const FailingDriver &c, const std::string &dir) {
  SCOPED_TRACE(c.what);
  ProcessResult r = runProcess({ATOLL_BINARY}, dir, c.env, 30);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

// The device opens before anything else is read, so an empty folder is
// enough: the game ends at once, silently. SDL 1.2 starts its audio
// subsystem even for a driver it cannot use and only fails when the device
// is opened, so both of these end in the mixer's status.
TEST(AudioProcessTest, ADriverThatCannotOpenEndsTheGameWithStatus8) {
  TempDir dir;
  const FailingDriver cases[] = {
      {"unknown audio driver", {{"SDL_AUDIODRIVER", "no-such-driver"}}, 8},
      {"disk driver writing into a missing folder",
       {{"SDL_AUDIODRIVER", "disk"},
        {"SDL_DISKAUDIOFILE", dir.path() + "/missing/out.raw"}},
       8},
  };
  for (const FailingDriver &c : cases)
    expectSilentExit(c, dir.path());
}

// No setting makes SDL 1.2's audio subsystem refuse to start, so that
// failure is injected: a preloaded SDL_InitSubSystem that reports -1.
TEST(AudioProcessTest, AnAudioSubsystemThatDoesNotStartEndsTheGameWithStatus7) {
  TempDir dir;
  std::string source =
      dir.write("refuse.c", "int SDL_InitSubSystem(unsigned int flags) {\n"
                            "  (void)flags;\n"
                            "  return -1;\n"
                            "}\n");
  std::string library = dir.path() + "/refuse.so";
  std::string compile =
      "cc -shared -fPIC -o '" + library + "' '" + source + "' 2>/dev/null";
  if (std::system(compile.c_str()) != 0)
    GTEST_SKIP() << "no C compiler to build the preload library";
  expectSilentExit({"audio subsystem refuses to start",
                    {{"SDL_AUDIODRIVER", "dummy"}, {"LD_PRELOAD", library}},
                    7},
                   dir.path());
}

} // namespace
