#include "net/sockets.h"
#include "net/sockets_library.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace netsys {

namespace {
size_t callSize(size_t length) {
  return std::min(length, static_cast<size_t>(INT_MAX));
}
} // namespace

// BSD sockets need no start-up: the version asked for is the one in use.
bool startLibrary(uint16_t version, uint16_t *inUse) {
  *inUse = version;
  return true;
}

void releaseLibrary() {}

int open(int family, int type, int protocol, bool nonBlocking) {
  return ::socket(family,
                  type | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0),
                  protocol);
}

int acceptFrom(int listener) {
  return ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

void close(int sock) { ::close(sock); }

void closeOrderly(int sock) {
  ::shutdown(sock, SHUT_WR);
  ::close(sock);
}

void allowRestart(int listener) {
  // Connections this port served linger in TIME_WAIT after a close; without
  // this a restarted server could not bind the port. On Linux it never lets
  // a second listener take a port that is in use.
  int on = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

void setNoDelay(int sock) {
  int on = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

long sendSome(int sock, const void *data, size_t length, bool dontWait) {
  return ::send(sock, data, callSize(length),
                MSG_NOSIGNAL | (dontWait ? MSG_DONTWAIT : 0));
}

long recvSome(int sock, void *buffer, size_t size) {
  return ::recv(sock, buffer, callSize(size), 0);
}

bool fitsSet(int sock) { return sock >= 0 && sock < FD_SETSIZE; }

int waitReady(int highest, fd_set *readable, fd_set *writable,
              long long micros) {
  timeval timeout{static_cast<time_t>(micros / 1000000),
                  static_cast<suseconds_t>(micros % 1000000)};
  return ::select(highest + 1, readable, writable, nullptr, &timeout);
}

bool lastWouldBlock() {
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

bool lastAcceptAborted() { return errno == ECONNABORTED; }

} // namespace netsys
