#include "net/connection.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "net/netobjects.h"

namespace {
// BSD sockets need no start-up or clean-up; see wsaData_t.
int WSAStartup(uint16_t version, wsaData_t *data) {
  data->wVersion = version;
  return 0;
}
int WSACleanup() { return 0; }

// One send or receive call moves at most INT_MAX bytes, so its count always
// fits the int the callers return.
size_t callSize(size_t length) {
  return std::min(length, static_cast<size_t>(INT_MAX));
}

// select may only be given descriptors below FD_SETSIZE.
bool fitsSet(int fd) { return fd >= 0 && fd < FD_SETSIZE; }

void closeOrderly(int fd) {
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

// A non-blocking call that found nothing to do, or was interrupted.
bool wouldBlock() {
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

// Closes a client the server gives up on, or that has gone; the entry stays,
// marked closed, until the next broadcast removes it.
void markClosed(cInfo &c) {
  if (c.sock >= 0)
    ::close(c.sock);
  c.sock = -1;
  c.connected = 0;
  std::vector<uint8_t>().swap(c.in);
  std::vector<uint8_t>().swap(c.out);
  c.outMark = 0;
}

// Sends as much of `bytes` as the socket takes without waiting; returns the
// count taken. A peer that has gone takes everything: it is noticed by its
// next receive, and nothing sent to it can arrive anyway.
size_t sendNow(int sock, const uint8_t *bytes, size_t length) {
  ssize_t sent =
      ::send(sock, bytes, callSize(length), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent >= 0)
    return static_cast<size_t>(sent);
  return wouldBlock() ? 0 : length;
}
} // namespace

// client ---------------------------------------------------------------------

client::~client() { disconnect(); }

void client::disconnect() {
  if (!connected)
    return;
  closeOrderly(sock);
  WSACleanup();
  sock = -1;
  connected = 0;
}

void client::drop() {
  if (sock >= 0)
    ::close(sock);
  WSACleanup();
  sock = -1;
  connected = 0;
}

void client::connect(const char *host, const char *service) {
  disconnect();
  if (WSAStartup(0x0202, &wsaData) != 0)
    throw gException("WSAStartup failed.");

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo *list = nullptr;
  if (getaddrinfo(host, service, &hints, &list) != 0) {
    WSACleanup();
    throw gException("getaddrinfo failed.");
  }

  for (addrinfo *a = list; a; a = a->ai_next) {
    sock = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (sock < 0) {
      freeaddrinfo(list);
      WSACleanup();
      throw gException("Error at socket().");
    }
    if (::connect(sock, a->ai_addr, a->ai_addrlen) == 0)
      break;
    ::close(sock);
    sock = -1;
  }
  freeaddrinfo(list);

  if (sock < 0) {
    WSACleanup();
    throw gException("connect failed.");
  }
  connected = 1;
}

int client::send(const void *data, size_t length) {
  ssize_t sent = ::send(sock, data, callSize(length), MSG_NOSIGNAL);
  if (sent < 0) {
    drop();
    throw gException("send failed.");
  }
  return static_cast<int>(sent);
}

int client::recv(void *buffer, size_t size) {
  ssize_t got = ::recv(sock, buffer, callSize(size), 0);
  if (got < 0) {
    drop();
    throw gException("recv failed.");
  }
  return static_cast<int>(got);
}

// server ---------------------------------------------------------------------

server::~server() { close(); }

int server::listen(const char *service) {
  if (listening)
    close();
  if (WSAStartup(0x0202, &wsaData) != 0)
    throw gException("WSAStartup failed.");

  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_PASSIVE;
  addrinfo *list = nullptr;
  if (getaddrinfo(nullptr, service, &hints, &list) != 0) {
    WSACleanup();
    throw gException("getaddrinfo failed.");
  }

  // Non-blocking, so that poll never waits in accept for a connection that
  // went away after select saw it.
  sock = ::socket(list->ai_family,
                  list->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                  list->ai_protocol);
  // A listening socket that select cannot watch would never accept anyone.
  if (sock >= 0 && !fitsSet(sock)) {
    ::close(sock);
    sock = -1;
  }
  if (sock < 0) {
    freeaddrinfo(list);
    WSACleanup();
    throw gException("Error at socket()");
  }
  // Connections this port served linger in TIME_WAIT after a close; without
  // this a restarted server, or listen called again, could not bind it.
  int reuse = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  if (::bind(sock, list->ai_addr, list->ai_addrlen) != 0) {
    freeaddrinfo(list);
    ::close(sock);
    sock = -1;
    WSACleanup();
    throw gException("bind failed");
  }
  freeaddrinfo(list);
  if (::listen(sock, SOMAXCONN) != 0) {
    ::close(sock);
    sock = -1;
    WSACleanup();
    throw gException("listen failed.");
  }
  listening = 1;
  return 0;
}

int server::localPort() const {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (!listening ||
      getsockname(sock, reinterpret_cast<sockaddr *>(&address), &size) != 0)
    return 0;
  return ntohs(address.sin_port);
}

size_t server::openClients() const {
  return static_cast<size_t>(
      std::count_if(clients.begin(), clients.end(),
                    [](const cInfo &c) { return c.connected != 0; }));
}

server::acceptResult server::acceptPending() {
  int fd = ::accept4(sock, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    // The connection select saw may have been reset before we took it.
    if (wouldBlock() || errno == ECONNABORTED)
      return acceptResult::nonePending;
    return acceptResult::failed;
  }
  if (!fitsSet(fd) || openClients() >= maxClients) {
    ::close(fd);
    return acceptResult::turnedAway;
  }
  // Every send here is a whole packet, or a whole queue: holding a small
  // reply back until the peer acknowledges earlier data (Nagle) would only
  // delay it by the peer's delayed acknowledgement.
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  cInfo c{};
  c.sock = fd;
  c.connected = 1;
  clients.push_back(std::move(c));
  return acceptResult::added;
}

bool server::accept() {
  acceptResult r = acceptPending();
  if (r == acceptResult::failed)
    throw gException("accept failed");
  return r == acceptResult::added;
}

void server::pushOut(cInfo &c, netClock::time_point now) {
  if (!c.connected)
    return;
  if (!c.out.empty()) {
    size_t sent = sendNow(c.sock, c.out.data(), c.out.size());
    c.out.erase(c.out.begin(), c.out.begin() + static_cast<ptrdiff_t>(sent));
    c.outMark -= std::min(sent, c.outMark);
  }
  bool stuck = false;
  if (c.outMark == 0) { // the marked bytes are gone: mark what waits now
    c.outMark = c.out.size();
    c.outSince = now;
  } else {
    stuck = now - c.outSince >= stallLimit;
  }
  if (stuck || c.out.size() > queueCap)
    markClosed(c);
}

int server::send(const void *data, size_t length) {
  clients.erase(std::remove_if(clients.begin(), clients.end(),
                               [](const cInfo &c) { return !c.connected; }),
                clients.end());
  const uint8_t *bytes = static_cast<const uint8_t *>(data);
  netClock::time_point now = netClock::now();
  for (cInfo &c : clients) {
    // Straight to the socket when nothing waits before it; the rest queues.
    size_t taken = c.out.empty() ? sendNow(c.sock, bytes, length) : 0;
    if (c.out.size() + (length - taken) > queueCap) {
      markClosed(c);
      continue;
    }
    c.out.insert(c.out.end(), bytes + taken, bytes + length);
    pushOut(c, now);
  }
  return 1;
}

void server::poll() {
  fd_set readable, writable;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  int highest = -1;
  auto watch = [&](int fd, fd_set &set) {
    if (!fitsSet(fd))
      return;
    FD_SET(fd, &set);
    highest = std::max(highest, fd);
  };
  netClock::time_point now = netClock::now();
  // While accepting fails, the pending connection keeps the listening socket
  // readable; watching it would turn the wait into a busy loop.
  if (listening && (!acceptFailing || now >= acceptRetryAt))
    watch(sock, readable);
  // Wait one second at most, and no longer than the oldest incomplete packet
  // may still wait for its remaining bytes.
  netClock::duration wait = std::chrono::seconds(1);
  for (const cInfo &c : clients) {
    if (!c.connected)
      continue;
    watch(c.sock, readable);
    if (!c.out.empty())
      watch(c.sock, writable);
    if (!c.in.empty())
      wait = std::min(wait, std::max(netClock::duration::zero(),
                                     c.inSince + partialPacketWait - now));
  }

  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(wait);
  timeval timeout{static_cast<time_t>(micros.count() / 1000000),
                  static_cast<suseconds_t>(micros.count() % 1000000)};
  // On a failure the sets' contents are unspecified: nothing counts as
  // ready, but the time limits below still apply.
  if (::select(highest + 1, &readable, &writable, nullptr, &timeout) < 0) {
    FD_ZERO(&readable);
    FD_ZERO(&writable);
  }
  now = netClock::now();

  auto ready = [&](int fd) { return fitsSet(fd) && FD_ISSET(fd, &readable); };
  // Only the clients that were in the set are served; one accepted below
  // waits for the next pass.
  size_t watched = clients.size();
  if (listening && ready(sock)) {
    acceptResult r = acceptPending();
    if (r == acceptResult::failed) {
      if (!acceptFailing) { // a new run of failures, to be reported once
        acceptFailing = true;
        acceptReported = false;
      }
      acceptRetryAt = now + acceptRetry;
    } else if (r != acceptResult::nonePending) {
      acceptFailing = false;
    }
  }

  uint8_t buffer[receiveSize];
  for (size_t i = 0; i < watched; i++) {
    cInfo &c = clients[i];
    if (!c.connected)
      continue;
    ssize_t got = 0;
    if (ready(c.sock)) {
      got = ::recv(c.sock, buffer, sizeof buffer, 0);
      if (got == 0 || (got < 0 && !wouldBlock())) {
        // 0: the peer closed its end. The entry stays, marked closed, until
        // the next broadcast removes it.
        markClosed(c);
        // One client's failure leaves Windows Sockets started: the listening
        // socket and the other clients still use it.
        if (got < 0)
          throw gException("recv failed.");
        continue;
      }
    }
    if (got > 0 || !c.in.empty())
      takePackets(game, c, buffer, got > 0 ? static_cast<size_t>(got) : 0, now);
    pushOut(c, now);
  }

  if (acceptFailing && !acceptReported) {
    acceptReported = true;
    throw gException("accept failed");
  }
}

void server::close() {
  if (listening) {
    closeOrderly(sock);
    WSACleanup();
    sock = -1;
    listening = 0;
  }
  for (cInfo &c : clients) {
    if (!c.connected)
      continue;
    closeOrderly(c.sock);
    c.sock = -1;
    c.connected = 0;
  }
  clients.clear();
  acceptFailing = false; // a new listening socket starts afresh
  acceptReported = false;
}
