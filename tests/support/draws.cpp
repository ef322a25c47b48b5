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

drawSource drawsInUse() {
  srand(1);
  const int first = rand(), second = rand();
  srand(1); // the C library's starting state
  if (first == 1804289383 && second == 846930886)
    return drawSource::glibc;
  if (first == 41 && second == 18467)
    return drawSource::windowsCrt;
  if (first == 0 && second == 740882966)
    return drawSource::musl;
  return drawSource::other;
}
