#include "net/netobjects.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iostream>

#include "net/connection.h"

namespace {
void put16(uint8_t *out, uint16_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t *out, uint32_t v) {
  for (int i = 0; i < 4; i++)
    out[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t get16(const uint8_t *in) {
  return static_cast<uint16_t>(in[0] | in[1] << 8);
}
uint32_t get32(const uint8_t *in) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; i--)
    v = v << 8 | in[i];
  return v;
}
// An IEEE 754 double stored little-endian.
double getDouble(const uint8_t *in) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; i--)
    bits = bits << 8 | in[i];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

uint8_t byteSum(const uint8_t *bytes, size_t length) {
  uint8_t sum = 0;
  for (size_t i = 0; i < length; i++)
    sum = static_cast<uint8_t>(sum + bytes[i]);
  return sum;
}

// Queues an errorReply; the server sends it when the socket takes it.
void queueErrorReply(cInfo &to) {
  uint8_t reply[errorReplySize];
  makeErrorReply(reply, sizeof reply, 0);
  to.out.insert(to.out.end(), reply, reply + sizeof reply);
}

// Sets the motion of every player with the packet's id.
void applyMove(gamestate_t *game, const uint8_t *packet) {
  uint16_t id = get16(packet + 12);
  double heading = getDouble(packet + 20);
  double speed = getDouble(packet + 28);
  if (game)
    for (playerstate_t &p : game->players)
      if (p.id == id)
        p.setMotion(heading, speed);
  std::cerr << "INFO: Got player move" << std::endl;
}

// A move is usable when it is complete and its motion is a real number: a
// NaN or infinite heading or speed would poison the position for good.
bool moveIsSound(const uint8_t *packet, size_t length) {
  return length >= playerMoveSize && std::isfinite(getDouble(packet + 20)) &&
         std::isfinite(getDouble(packet + 28));
}
} // namespace

// playerstate_t --------------------------------------------------------------

playerstate_t::playerstate_t(uint32_t time) : simTime(time) { advanceTo(time); }

void playerstate_t::advanceTo(uint32_t time) {
  double heading = motion.x, speed = motion.y;
  for (; simTime < time; simTime++)
    if (speed > DBL_EPSILON) {
      position.x += -std::sin(heading) * speed;
      position.y += std::cos(heading) * speed;
    }
  bounds = shape(vec2(position.x, -position.y), 1.0, 1);
  reach = shape(vec2(position.x - std::sin(heading) * 0.6,
                     -position.y - std::cos(heading) * 0.6),
                0.1, 1);
}

// gamestate_t ----------------------------------------------------------------

gamestate_t::gamestate_t(uint32_t time, const char *name) : simTime(time) {
  if (!name)
    name = "";
  size_t length = strnlen(name, maxMapName + 1);
  if (length > maxMapName)
    throw gException("ERROR: Map name length exceeds max len.");
  std::memcpy(mapName, name, length);
  mapName[length] = '\0';
}

// Wire format ----------------------------------------------------------------

void netHeader::write(uint8_t *out) const {
  out[0] = marker;
  out[1] = kind;
  put16(out + 2, reserved1);
  put16(out + 4, reserved2);
  out[6] = checksum;
  out[7] = count;
  put32(out + 8, reserved3);
}

netHeader netHeader::read(const uint8_t *in) {
  netHeader h;
  h.marker = in[0];
  h.kind = in[1];
  h.reserved1 = get16(in + 2);
  h.reserved2 = get16(in + 4);
  h.checksum = in[6];
  h.count = in[7];
  h.reserved3 = get32(in + 8);
  return h;
}

uint8_t packetChecksum(const uint8_t *bytes, size_t length) {
  return static_cast<uint8_t>(~byteSum(bytes, length));
}

bool checkPacket(const uint8_t *bytes, size_t length) {
  if (length < headerSize)
    return false;
  // The checksum of the block with byte 6 taken as 0 is the checksum of the
  // bytes on either side of it; no copy is needed.
  uint8_t sum =
      static_cast<uint8_t>(byteSum(bytes, 6) + byteSum(bytes + 7, length - 7));
  return static_cast<uint8_t>(~sum) == bytes[6];
}

size_t makeErrorReply(uint8_t *buffer, size_t capacity, uint8_t code) {
  // Callers send the returned length, so a buffer that cannot hold all 24
  // bytes gets nothing.
  if (capacity < errorReplySize)
    return 0;
  std::memset(buffer, 0, errorReplySize);
  netHeader h;
  h.kind = errorReply;
  h.write(buffer);
  buffer[12] = code;
  return errorReplySize;
}

void handleMessage(gamestate_t *game, cInfo &from, const uint8_t *bytes,
                   size_t length) {
  if (length == 0 || bytes[0] != packetMarker || !checkPacket(bytes, length)) {
    queueErrorReply(from);
    return;
  }
  if (bytes[1] != playerMove)
    return; // other kinds are not for the server
  if (!moveIsSound(bytes, length)) {
    queueErrorReply(from);
    return;
  }
  applyMove(game, bytes);
}

// Framing --------------------------------------------------------------------

size_t framedLength(const uint8_t *bytes, size_t have) {
  if (have == 0)
    return 0;
  if (bytes[0] != packetMarker)
    return notAPacket;
  if (have < 2)
    return 0;
  switch (bytes[1]) {
  case playerMove:
    return playerMoveSize;
  case errorReply:
    return errorReplySize;
  case deltaBatch:
    if (have < 8)
      return 0; // the count is at offset 7
    // sendDeltas never packs more than 63 records; a larger count is noise,
    // and waiting for its bytes would only hold the stream up.
    return bytes[7] > maxDeltaRecords ? notAPacket : headerSize + 16 * bytes[7];
  default:
    return unframed;
  }
}

void takePackets(gamestate_t *game, cInfo &from, const uint8_t *bytes,
                 size_t length, std::chrono::steady_clock::time_point now) {
  std::vector<uint8_t> &in = from.in;
  if (length) {
    if (in.empty())
      from.inSince = now;
    in.insert(in.end(), bytes, bytes + length);
  }
  // Drops the stream so far: nothing after a bad packet can be trusted to
  // start where a packet starts.
  auto refuse = [&] {
    queueErrorReply(from);
    in.clear();
  };
  size_t at = 0;
  while (at < in.size()) {
    const uint8_t *packet = in.data() + at;
    size_t need = framedLength(packet, in.size() - at);
    if (need == notAPacket) {
      refuse();
      return;
    }
    if (need == unframed)
      need = in.size() - at;
    if (need == 0 || in.size() - at < need)
      break;
    if (!checkPacket(packet, need)) {
      refuse();
      return;
    }
    handleMessage(game, from, packet, need);
    at += need;
  }
  if (at) {
    in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(at));
    // What is left arrived with the bytes that completed the last packet.
    from.inSince = now;
  }
  if (!in.empty() && now - from.inSince >= partialPacketWait)
    refuse();
}

// Delta broadcast ------------------------------------------------------------

int server::sendDeltas() {
  if (!game)
    return 0;
  std::vector<gDelta_data> &pending = game->deltas;
  uint8_t packet[maxDeltaPacket];
  size_t next = 0;
  while (next < pending.size()) {
    size_t count = std::min(pending.size() - next, maxDeltaRecords);
    for (size_t i = 0; i < count; i++)
      std::memcpy(packet + headerSize + 16 * i, pending[next + i].bytes, 16);
    size_t length = headerSize + 16 * count;
    netHeader h;
    h.kind = deltaBatch;
    h.count = static_cast<uint8_t>(count);
    h.write(packet);
    packet[6] = packetChecksum(packet, length);
    send(packet, length);
    next += count;
  }
  pending.clear();
  return 0;
}
