// The start-up count, the same on every platform, over the platform's own
// start and release of its socket library (sockets_library.h).
#include "net/sockets.h"
#include "net/sockets_library.h"

#include <atomic>

namespace netsys {

namespace {
// The count of start-ups held. Windows counts them per process and keeps
// its count to itself; this one follows it call for call. It is the seam's
// own state, per process like the library's, kept behind startupsHeld()
// rather than as a global anything else could write; atomic, since clients
// on several threads start and release their own.
std::atomic<int> &held() {
  static std::atomic<int> count{0};
  return count;
}
} // namespace

bool startup(uint16_t version, uint16_t *inUse) {
  if (!startLibrary(version, inUse))
    return false;
  ++held();
  return true;
}

// Counted whether or not Windows still had a start-up to release: a release
// too many is the fault the count is there to show.
void cleanup() {
  releaseLibrary();
  --held();
}

int startupsHeld() { return held(); }

} // namespace netsys
