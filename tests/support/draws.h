// Scripted random draws: what rand() will return after srand(seed), recorded
// and then replayed to the code under test, so that a test can name the raw
// numbers a constructor or an update consumes and check what it made of them.
#pragma once
#include <functional>
#include <vector>

// The next n values of rand() after srand(seed); rand() is seeded with `seed`
// again on return, so the code under test draws the same values.
std::vector<int> replay(unsigned seed, int n);

// The first seed from 1 whose first n draws satisfy `wanted`; rand() is left
// seeded with it. Lets a test reach a particular random outcome through the
// real constructor instead of overwriting fields. Gives up after 100000 seeds
// and returns 0 (the caller's checks on the outcome then fail).
unsigned seedWhere(int n,
                   const std::function<bool(const std::vector<int> &)> &wanted);

// True when the next rand() is `expected`, i.e. nothing drew in between.
bool nextDrawIs(int expected);

// The hand-worked tables of expected values name the raw draws of glibc's
// generator, the Linux build's C library: there srand(seed) gives the numbers
// a table lists. The Windows C runtime has a generator of its own, so a test
// built on such a table skips there; the tests of ranges, sets of values and
// draw counts run on both.
bool drawsAreGlibcs();
#define SKIP_UNLESS_GLIBC_DRAWS()                                              \
  do {                                                                         \
    if (!drawsAreGlibcs())                                                     \
      GTEST_SKIP() << "its table names the draws of glibc's rand()";           \
  } while (0)
