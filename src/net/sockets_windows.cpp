#include "net/sockets.h"
#include "net/sockets_library.h"

#include <algorithm>
#include <climits>

namespace netsys {

namespace {
int callSize(size_t length) {
  return static_cast<int>(std::min(length, static_cast<size_t>(INT_MAX)));
}

int toInt(SOCKET s) { return s == INVALID_SOCKET ? -1 : static_cast<int>(s); }

SOCKET handle(int sock) { return static_cast<SOCKET>(sock); }

bool makeNonBlocking(SOCKET s) {
  u_long on = 1;
  return ::ioctlsocket(s, FIONBIO, &on) == 0;
}
} // namespace

bool startLibrary(uint16_t version, uint16_t *inUse) {
  WSADATA data;
  if (::WSAStartup(version, &data) != 0)
    return false;
  *inUse = data.wVersion;
  return true;
}

void releaseLibrary() { ::WSACleanup(); }

int open(int family, int type, int protocol, bool nonBlocking) {
  SOCKET s = ::WSASocketW(family, type, protocol, nullptr, 0,
                          WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s != INVALID_SOCKET && nonBlocking && !makeNonBlocking(s)) {
    ::closesocket(s);
    return -1;
  }
  return toInt(s);
}

int acceptFrom(int listener) {
  // An accepted socket takes the listening socket's non-blocking mode and
  // is not inheritable by default; the mode is set again all the same.
  SOCKET s = ::accept(handle(listener), nullptr, nullptr);
  if (s != INVALID_SOCKET && !makeNonBlocking(s)) {
    ::closesocket(s);
    return -1;
  }
  return toInt(s);
}

void close(int sock) { ::closesocket(handle(sock)); }

void closeOrderly(int sock) {
  ::shutdown(handle(sock), SD_SEND);
  ::closesocket(handle(sock));
}

void allowRestart(int listener) {
  // A plain bind on Windows already takes a port whose old connections
  // linger in TIME_WAIT. SO_REUSEADDR would add nothing but the hole: it lets
  // any other program bind the same port and steal our connections.
  // Exclusive use closes that hole.
  BOOL on = TRUE;
  ::setsockopt(handle(listener), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
               reinterpret_cast<const char *>(&on), sizeof on);
}

void setNoDelay(int sock) {
  BOOL on = TRUE;
  ::setsockopt(handle(sock), IPPROTO_TCP, TCP_NODELAY,
               reinterpret_cast<const char *>(&on), sizeof on);
}

long sendSome(int sock, const void *data, size_t length, bool) {
  // Windows raises no signal for a vanished peer, and the server's sockets
  // are non-blocking already, so there is no flag to add.
  return ::send(handle(sock), static_cast<const char *>(data), callSize(length),
                0);
}

long recvSome(int sock, void *buffer, size_t size) {
  return ::recv(handle(sock), static_cast<char *>(buffer), callSize(size), 0);
}

bool fitsSet(int sock) { return sock >= 0; }

int waitReady(int, fd_set *readable, fd_set *writable, long long micros) {
  // Windows' select fails on three empty sets instead of just waiting.
  if (readable->fd_count == 0 && writable->fd_count == 0) {
    ::Sleep(static_cast<DWORD>(micros / 1000));
    return 0;
  }
  timeval timeout{static_cast<long>(micros / 1000000),
                  static_cast<long>(micros % 1000000)};
  return ::select(0, readable, writable, nullptr, &timeout);
}

bool lastWouldBlock() {
  int e = ::WSAGetLastError();
  return e == WSAEWOULDBLOCK || e == WSAEINTR;
}

bool lastAcceptAborted() {
  int e = ::WSAGetLastError();
  return e == WSAECONNRESET || e == WSAECONNABORTED;
}

} // namespace netsys
