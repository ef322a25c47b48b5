// A texture whose pixels the process cannot find memory for. Linux only: the
// test caps the address space, which Windows does not offer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "assets/texture.h"
#include "support/files.h"
#include "support/gl_context.h"
#include "support/mini_data.h"

namespace {

// An image the process cannot find memory for: the address space is capped
// just above what the test already uses, and the file (sparse, so it takes
// no disk) holds a block of 800 MB.
TEST(TextureDeathTest, ABlockThatCannotBeAllocatedEndsWithMinus4) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator aborts instead of returning null";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  ChangeDir cd(dir.path());
  std::string path =
      dir.write("textures/big.bmp", bmpFile(16384, 16384, 24, ""));
  ASSERT_EQ(truncate(path.c_str(), 54 + 16384LL * 16384 * 3), 0);
  auto capAddressSpace = [] {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key && key != "VmSize:")
      ;
    status >> kb;
    rlimit cap{};
    cap.rlim_cur = cap.rlim_max = (kb + 64 * 1024) * 1024;
    setrlimit(RLIMIT_AS, &cap);
  };
  EXPECT_EXIT(
      {
        capAddressSpace();
        loadTexture("textures/big.bmp", 0);
      },
      ::testing::ExitedWithCode(252),
      "biBitCount: 24\nERROR: malloc failed\\.$");
}

} // namespace
