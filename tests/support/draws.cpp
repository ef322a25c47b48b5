#include "draws.h"

#include <cstdlib>

std::vector<int> replay(unsigned seed, int n) {
  srand(seed);
  std::vector<int> draws(n);
  for (int &v : draws)
    v = rand();
  srand(seed);
  return draws;
}

unsigned
seedWhere(int n, const std::function<bool(const std::vector<int> &)> &wanted) {
  for (unsigned seed = 1; seed <= 100000; seed++)
    if (wanted(replay(seed, n)))
      return seed;
  return 0;
}

bool nextDrawIs(int expected) { return rand() == expected; }

bool drawsAreGlibcs() {
  srand(1);
  bool glibc = rand() == 1804289383 && rand() == 846930886;
  srand(1); // the C library's starting state
  return glibc;
}
