// The objects a networked game would keep in step between server and
// clients, and the packet format that carries them. Every packet starts with
// a 12-byte header; multi-byte values are little-endian on the wire whatever
// the host.
//
//   offset 0  marker '#'     offset 6  checksum
//          1  kind           offset 7  record count (delta batches)
//          2-5, 8-11 zero
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/shape.h"
#include "world/vec.h"

// One pending change: 16 opaque bytes, copied as they are into delta packets.
struct gDelta_data {
  uint8_t bytes[16];
};
static_assert(sizeof(gDelta_data) == 16, "a delta is 16 bytes on the wire");

// The networked counterpart of a collision object.
class netobj {
public:
  shape bounds;
  uint16_t id = 0;
  uint8_t health = 0;
  vec2 position;

  // Reserved operations; nothing produces or interprets them yet.
  virtual int netOp1(int32_t a, int32_t b) = 0;
  virtual int netOp2(int32_t a, int32_t b) = 0;
  virtual int netOp3(int32_t a, int32_t b) = 0;
  virtual int kind() const { return 0; }

protected:
  netobj() = default;
  netobj(const netobj &) = default;
  netobj &operator=(const netobj &) = default;
  // Not virtual, so a netobj is never destroyed through this base.
  ~netobj() = default;
};

// The networked counterpart of a character.
class playerstate_t final : public netobj {
public:
  uint32_t simTime; // ms up to which the player has been stepped
  uint8_t energy = 0;
  uint8_t abilities[5] = {0, 0, 0, 0, 0};
  uint8_t reserved = 0;
  vec2 motion; // x = heading (radians), y = speed (units per ms)
  uint8_t actionState = 0;
  uint16_t kills = 0;
  shape reach; // small circle ahead of the player
  std::vector<gDelta_data> deltas;

  explicit playerstate_t(uint32_t time);
  playerstate_t(const playerstate_t &) = default;
  playerstate_t &operator=(const playerstate_t &) = default;

  // Steps the position in 1 ms steps up to `time`, then rebuilds the shapes.
  void advanceTo(uint32_t time);
  void setMotion(double heading, double speed) {
    motion = vec2(heading, speed);
  }
  void setMotion(vec2 m) { motion = m; }

  int netOp1(int32_t, int32_t) override { return 0; }
  int netOp2(int32_t, int32_t) override { return 0; }
  int netOp3(int32_t, int32_t) override { return 0; }
  int kind() const override { return 2; } // a character
};

class gamestate_t final : public netobj {
public:
  static constexpr size_t maxMapName = 50;

  uint32_t simTime;
  uint8_t state = 0; // a failed construction throws instead
  char mapName[maxMapName + 1] = {};
  std::vector<playerstate_t> players;
  std::vector<gDelta_data> deltas; // waiting to be broadcast, oldest first

  // Throws gException "ERROR: Map name length exceeds max len." when the name
  // has more than 50 characters. A null name is taken as empty.
  gamestate_t(uint32_t time, const char *name);

  int netOp1(int32_t, int32_t) override { return 0; }
  int netOp2(int32_t, int32_t) override { return 0; }
  int netOp3(int32_t, int32_t) override { return 0; }
};

enum packetKind : uint8_t {
  errorReply = 1,  // server to client, 24 bytes
  deltaBatch = 21, // server to all, 12 + 16 * count bytes
  playerMove = 50, // client to server, 36 bytes
};

constexpr uint8_t packetMarker = 0x23; // '#'
constexpr size_t headerSize = 12;
constexpr size_t errorReplySize = 24;
constexpr size_t playerMoveSize = 36;
constexpr size_t maxDeltaRecords = 63;
constexpr size_t maxDeltaPacket = headerSize + maxDeltaRecords * 16; // 1020

struct netHeader {
  uint8_t marker = packetMarker;
  uint8_t kind = 0;
  uint16_t reserved1 = 0;
  uint16_t reserved2 = 0;
  uint8_t checksum = 0;
  uint8_t count = 0;
  uint32_t reserved3 = 0;

  // Writes the 12 wire bytes to `out`.
  void write(uint8_t *out) const;
  // Reads the 12 wire bytes at `in`.
  static netHeader read(const uint8_t *in);
};

// The complement of the byte sum modulo 256.
uint8_t packetChecksum(const uint8_t *bytes, size_t length);
// True when the block holds at least a header and its checksum byte (offset
// 6) matches the checksum of the block taken with that byte as 0.
bool checkPacket(const uint8_t *bytes, size_t length);
// Fills an errorReply with `code` (header, code at offset 12, zeros up to 24)
// and returns 24; returns 0 and writes nothing when the buffer cannot hold it.
size_t makeErrorReply(uint8_t *buffer, size_t capacity, uint8_t code);
struct cInfo;

// The server's reaction to one block received from `from`: malformed blocks
// (wrong marker, bad checksum, a short or non-finite playerMove) are answered
// with an errorReply, queued on from.out; a playerMove sets the motion of
// every player of `game` with its id. The state comes in as an argument,
// since the layer keeps no global state; `game` may be null: the move then
// reaches no player.
void handleMessage(gamestate_t *game, cInfo &from, const uint8_t *bytes,
                   size_t length);

// framedLength's answer for bytes that cannot start any packet.
constexpr size_t notAPacket = SIZE_MAX;
// framedLength's answer for a packet of a kind this layer does not know:
// its length cannot be told, so it is taken to be every byte held.
constexpr size_t unframed = SIZE_MAX - 1;
// The length of the packet that starts at `bytes`, judged from the `have`
// bytes there: 0 while too few have arrived to tell, notAPacket when they
// cannot start a packet (wrong marker, a deltaBatch of more than 63
// records), unframed for the marker followed by an unknown kind.
size_t framedLength(const uint8_t *bytes, size_t have);

// How long an incomplete packet waits for its remaining bytes.
constexpr std::chrono::milliseconds partialPacketWait{1000};

// TCP delivers a byte stream, not messages: one receive may hold several
// packets, or a piece of one. Appends `length` received bytes to from.in and
// hands every whole packet now at its front to handleMessage, in order.
// A packet of an unknown kind is everything held from its marker on, as a
// server that did not frame would take it: with a good checksum it is
// ignored, quietly, so that a peer speaking a newer kind draws no errors.
// Bytes that cannot start a packet, or a whole packet with a bad checksum,
// are answered with one errorReply and everything buffered is dropped: after
// such bytes no packet boundary can be trusted. A packet still incomplete
// partialPacketWait after its first byte arrived is answered and dropped the
// same way. Call it with no bytes to apply that time limit alone.
void takePackets(gamestate_t *game, cInfo &from, const uint8_t *bytes,
                 size_t length, std::chrono::steady_clock::time_point now);
