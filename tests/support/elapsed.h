// Time measured with the steady clock, for the tests that time a wait (a
// hang limit, or a wait that must last at least so long).
#pragma once
#include <chrono>

// Seconds from `start` (a steady_clock reading) until now.
inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
}
