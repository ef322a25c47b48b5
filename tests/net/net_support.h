// Small helpers for the networking tests: raw loopback sockets on the test's
// side of a connection, packet building, and capture of the error stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/connection.h"

// Runs f and returns the message of the gException it throws ("" if none).
template <class F> std::string thrownBy(F f) {
  try {
    f();
  } catch (const gException &e) {
    return e.what();
  }
  return "";
}

// Owns one descriptor.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(Fd &&o) noexcept : fd(o.fd) { o.fd = -1; }
  Fd &operator=(Fd &&o) noexcept;
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  ~Fd();
};

// How long a test waits for something that must come before it calls the
// wait a hang. Generous on purpose: a busy machine makes replies late, never
// wrong, and only a reply that never comes may fail a test.
constexpr int kHangMs = 60000;

// A raw TCP connection to 127.0.0.1:port; receives time out after kHangMs.
// A receive buffer size above 0 is set before connecting, so that the
// window offered to the server is small from the start.
Fd connectLoopback(int port, int receiveBuffer = 0);
// A blocking stream socket of the test's own, -1 when the family is not
// available here.
Fd openRaw(int family);
// A raw listening socket on 127.0.0.1; its port is written to `port`.
Fd listenLoopback(int &port);
// Waits (kHangMs at most) for a connection on a raw listening socket and
// takes it; -1 when none came.
Fd acceptWaiting(const Fd &listener);
// Gives every receive on fd a time-out, so a missing reply fails a test
// instead of hanging it.
void setReceiveTimeout(int fd, int ms);
// Makes closing fd reset the connection instead of ending it in order
// (linger 0). Wine's close sends an end of stream all the same unless bytes
// wait unread on fd, as they do for a peer that left in a hurry: tests that
// need a reset on both platforms leave some there first.
void resetOnClose(int fd);
// Makes every call on fd return at once instead of waiting.
void setNonBlocking(int fd);
// Reads exactly n bytes; false on time-out, error or end of stream.
bool readExactly(int fd, uint8_t *buffer, size_t n);
// True when nothing arrives on fd within ms.
bool staysQuiet(int fd, int ms);
// True when the peer has closed: the next receive gives end of stream.
bool seesEndOfStream(int fd);

// The Windows build runs under Wine. Wine's server watches every socket for
// the process and may take a reset's error off it before the program asks:
// the program's next receive then reads an end of stream instead (always so
// for a socket the server side accepted and polls).
bool underWine();
// The message a server's poll throws when a client resets its connection:
// "recv failed.", or none under Wine (the entry is closed all the same).
std::string resetMessage();

// Connects a raw client to a listening server, lets the server take it, then
// resets the connection (with bytes unread, see resetOnClose) and polls
// until the server has closed the entry; returns what the polls threw.
std::string resetNewClient(server &srv);

// Number of descriptors (on Windows: handles) the process has open.
size_t openDescriptors();

// Sets the checksum byte of a packet whose byte 6 is 0.
void seal(std::vector<uint8_t> &packet);
// A sealed playerMove, written byte by byte in little-endian order.
std::vector<uint8_t> movePacket(uint16_t id, double heading, double speed);

// The port of a listening server as a service string.
std::string portOf(const server &srv);
// Polls until done() holds or maxPasses polls have run; returns done().
bool pollUntil(server &srv, const std::function<bool()> &done,
               int maxPasses = 10);

// A server on an ephemeral port with `count` connected clients, whose
// receives time out after kHangMs.
struct Session {
  server srv;
  std::vector<std::unique_ptr<client>> clients;
  explicit Session(size_t count);
};

// Captures what is written to descriptor 2 (C and C++ error streams).
class StderrCapture {
public:
  StderrCapture();
  ~StderrCapture();
  // Restores descriptor 2 and returns what was written.
  std::string stop();

private:
  int saved_ = -1;
  std::FILE *file_ = nullptr;
};

// Number of times line (with its newline) appears in text.
int countLines(const std::string &text, const std::string &line);
