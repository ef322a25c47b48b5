// Death tests run the statement in a child process, which GoogleTest cannot
// start under Node.js (the browser build's unit suites). There a test that
// needs one skips: it calls SKIP_WITHOUT_DEATH_TESTS() first, and its
// EXPECT_EXIT lines still compile.
#pragma once
#include <gtest/gtest.h>

#if GTEST_HAS_DEATH_TEST
#define SKIP_WITHOUT_DEATH_TESTS()                                             \
  do {                                                                         \
  } while (0)
#else
#define SKIP_WITHOUT_DEATH_TESTS()                                             \
  GTEST_SKIP() << "it checks how the process ends, and GoogleTest has no "     \
                  "death tests under Node.js"
#define EXPECT_EXIT(statement, predicate, regex)                               \
  GTEST_UNSUPPORTED_DEATH_TEST(statement, regex, )
#endif
