// Packet checks on arbitrary bytes: the checksum, the header reader, the
// framing rule and the errorReply writer stay inside their buffers and agree
// with each other whatever arrives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/netobjects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // A block passes exactly when it holds a header and byte 6 is the
  // complement of the sum of every other byte.
  uint8_t others = 0;
  for (size_t i = 0; i < size; i++)
    if (i != 6)
      others = static_cast<uint8_t>(others + data[i]);
  bool expected = size >= headerSize && data[6] == uint8_t(~others);
  if (checkPacket(data, size) != expected)
    std::abort();

  if (size >= headerSize) {
    uint8_t again[headerSize];
    netHeader::read(data).write(again);
    for (size_t i = 0; i < headerSize; i++)
      if (again[i] != data[i])
        std::abort(); // every header survives a round trip unchanged
  }

  // The framing rule gives a packet's length as soon as it can, never changes
  // its mind as more bytes arrive, and gives only lengths a packet can have.
  size_t length = framedLength(data, size);
  for (size_t have = 0; have < size; have++) {
    size_t early = framedLength(data, have);
    if (early && early != length)
      std::abort();
  }
  // Only the marker followed by a kind of no known length is taken whole.
  bool unknownKind = size > 1 && data[0] == 0x23 && data[1] != errorReply &&
                     data[1] != deltaBatch && data[1] != playerMove;
  if ((length == unframed) != unknownKind)
    std::abort();
  bool possible = length == 0 || length == notAPacket || length == unframed ||
                  length == errorReplySize || length == playerMoveSize ||
                  (length >= headerSize && length <= maxDeltaPacket &&
                   (length - headerSize) % 16 == 0);
  if (!possible)
    std::abort();

  // The first byte chooses a capacity; the reply respects it.
  size_t capacity = size ? data[0] % 40 : 0;
  uint8_t buffer[40];
  size_t written = makeErrorReply(buffer, capacity, size > 1 ? data[1] : 0);
  if (written > capacity || (written && (buffer[0] != 0x23 || buffer[1] != 1)))
    std::abort();
  return 0;
}
