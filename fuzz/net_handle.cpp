// handleMessage on arbitrary blocks, answering over a real socket pair: no
// block may crash it, read past its length or leave a non-finite motion.
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/netobjects.h"

namespace {
int serverEnd = -1, peerEnd = -1;
gamestate_t *game = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
    std::abort();
  serverEnd = ends[0];
  peerEnd = ends[1];
  game = new gamestate_t(0, "fuzz");
  for (uint16_t id : {0, 1, 0x3232, 0xFFFF}) {
    game->players.emplace_back(0);
    game->players.back().id = id;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // An exact-size copy, so any read past the block is caught.
  uint8_t *block = new uint8_t[size];
  for (size_t i = 0; i < size; i++)
    block[i] = data[i];
  handleMessage(size % 2 ? game : nullptr, serverEnd, block, size);
  delete[] block;

  // At most one reply per block; drain it so the pair never fills.
  uint8_t reply[64];
  ssize_t got = recv(peerEnd, reply, sizeof reply, MSG_DONTWAIT);
  if (got > 0 && (got != 24 || reply[0] != 0x23 || reply[1] != 1))
    std::abort();
  for (const playerstate_t &p : game->players)
    if (!std::isfinite(p.motion.x) || !std::isfinite(p.motion.y))
      std::abort();
  return 0;
}
