// The server's packet handling on arbitrary bytes: handleMessage on the whole
// input as one block, then takePackets on the same bytes cut into pieces that
// arrive at times the input chooses. Nothing may crash, read past its block,
// answer with anything but whole errorReplies, leave a whole packet waiting
// or leave a non-finite motion. A packet of an unknown kind is taken whole,
// as it arrived, and answered exactly when its checksum fails.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/connection.h"
#include "net/netobjects.h"

namespace {
gamestate_t *game = nullptr;

// The marker followed by a kind the server has no length for.
bool unknownKind(const uint8_t *bytes, size_t size) {
  return size > 1 && bytes[0] == 0x23 && bytes[1] != errorReply &&
         bytes[1] != deltaBatch && bytes[1] != playerMove;
}

void expectReplies(const cInfo &c, size_t most) {
  if (c.out.size() % errorReplySize || c.out.size() > most * errorReplySize)
    std::abort();
  for (size_t at = 0; at < c.out.size(); at += errorReplySize)
    if (c.out[at] != 0x23 || c.out[at + 1] != 1)
      std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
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
  cInfo whole{};
  handleMessage(size % 2 ? game : nullptr, whole, block, size);
  expectReplies(whole, 1);
  bool sound = size > 1 && block[0] == 0x23 && checkPacket(block, size);
  if (sound && block[1] != playerMove && !whole.out.empty())
    std::abort(); // only moves are for the server; the rest pass quietly

  // The same bytes as a stream: each piece's length and the time before it
  // come from the bytes themselves.
  cInfo streamed{};
  std::chrono::steady_clock::time_point now{};
  size_t pieces = 0;
  bool unknownFirst = unknownKind(block, size);
  std::vector<vec2> motions;
  for (const playerstate_t &p : game->players)
    motions.push_back(p.motion);
  for (size_t at = 0; at < size; pieces++) {
    size_t piece = std::min<size_t>(size - at, 1 + block[at] % 64);
    now += std::chrono::milliseconds(block[at] % 8 * 150);
    takePackets(game, streamed, block + at, piece, now);
    at += piece;
    // What waits is an unfinished packet of a known kind.
    size_t need = framedLength(streamed.in.data(), streamed.in.size());
    if (need == notAPacket || need == unframed ||
        (need && streamed.in.size() >= need))
      std::abort();
    // A first piece that starts with an unknown kind is one packet, however
    // many packets' bytes it holds: it moves no one.
    if (pieces == 0 && unknownFirst) {
      bool checks = checkPacket(block, piece);
      if (streamed.out.size() != (checks ? 0 : errorReplySize))
        std::abort();
      for (size_t i = 0; i < motions.size(); i++)
        if (game->players[i].motion.x != motions[i].x ||
            game->players[i].motion.y != motions[i].y)
          std::abort();
    }
  }
  takePackets(game, streamed, nullptr, 0, now + partialPacketWait);
  if (!streamed.in.empty())
    std::abort();
  // Each piece draws at most one reply per packet it completes or refuses.
  expectReplies(streamed, size / 12 + pieces + 1);
  delete[] block;

  for (const playerstate_t &p : game->players)
    if (!std::isfinite(p.motion.x) || !std::isfinite(p.motion.y))
      std::abort();
  return 0;
}
