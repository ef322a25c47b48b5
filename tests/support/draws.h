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

// The hand-worked tables of expected values name the raw draws of a
// particular generator, and the C libraries differ: glibc's (the Linux build),
// the Windows C runtime's (msvcrt and ucrtbase alike, RAND_MAX 32767) and
// musl's (the browser build's C library: a 64-bit linear congruential state,
// rand() gives its top 31 bits). So such a table carries a row for each of the
// three, and a test runs the row of the generator in use; under any other C
// library it skips. The tests of ranges, sets of values and draw counts run
// everywhere.
enum class drawSource { glibc, windowsCrt, musl, other };

// Told apart by the first two draws after srand(1); rand() is left seeded
// with 1, the C library's starting state.
drawSource drawsInUse();

// The row for the generator in use: `glibc`, `windowsCrt` or `musl`. Call it
// after SKIP_UNLESS_KNOWN_DRAWS(), which leaves no fourth choice, and before
// seeding: it seeds rand() with 1. It returns one of its arguments: a copy
// outlives temporaries, a reference serves named tables (arrays included).
template <class Row>
const Row &rowForDraws(const Row &glibc, const Row &windowsCrt,
                       const Row &musl) {
  switch (drawsInUse()) {
  case drawSource::glibc:
    return glibc;
  case drawSource::windowsCrt:
    return windowsCrt;
  default:
    return musl;
  }
}

#define SKIP_UNLESS_KNOWN_DRAWS()                                              \
  do {                                                                         \
    if (drawsInUse() == drawSource::other)                                     \
      GTEST_SKIP() << "its table names the draws of glibc's, the Windows C "   \
                      "runtime's and musl's rand() only";                      \
  } while (0)
