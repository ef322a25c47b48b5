#include "net/connection.h"

#include <algorithm>

#include "net/netobjects.h"
#include "net/sockets.h"

namespace {
// Closes a client the server gives up on, or that has gone; the entry stays,
// marked closed, until the next broadcast removes it.
void markClosed(cInfo &c) {
  if (c.sock >= 0)
    netsys::close(c.sock);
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
  long sent = netsys::sendSome(sock, bytes, length, true);
  if (sent >= 0)
    return static_cast<size_t>(sent);
  return netsys::lastWouldBlock() ? 0 : length;
}
} // namespace

// connection -----------------------------------------------------------------

void connection::startSockets() {
  if (!netsys::startup(0x0202, &wsaData.wVersion))
    throw gException("WSAStartup failed.");
  started_ = true;
}

void connection::releaseSockets() {
  if (!started_)
    return;
  started_ = false;
  netsys::cleanup();
}

// client ---------------------------------------------------------------------

client::~client() { disconnect(); }

void client::disconnect() {
  if (connected)
    netsys::closeOrderly(sock);
  sock = -1;
  connected = 0;
  releaseSockets();
}

void client::drop() {
  if (sock >= 0)
    netsys::close(sock);
  sock = -1;
  connected = 0;
  releaseSockets();
}

void client::connect(const char *host, const char *service) {
  disconnect();
  startSockets();

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo *list = nullptr;
  if (getaddrinfo(host, service, &hints, &list) != 0) {
    releaseSockets();
    throw gException("getaddrinfo failed.");
  }

  for (addrinfo *a = list; a; a = a->ai_next) {
    sock = netsys::open(a->ai_family, a->ai_socktype, a->ai_protocol, false);
    if (sock < 0) {
      freeaddrinfo(list);
      releaseSockets();
      throw gException("Error at socket().");
    }
    if (::connect(sock, a->ai_addr, a->ai_addrlen) == 0)
      break;
    netsys::close(sock);
    sock = -1;
  }
  freeaddrinfo(list);

  if (sock < 0) {
    releaseSockets();
    throw gException("connect failed.");
  }
  connected = 1;
}

int client::send(const void *data, size_t length) {
  // Nothing to close and no start-up held: a failed send or receive has
  // released it already, and a client never connected has none.
  if (!connected)
    throw gException("send failed.");
  long sent = netsys::sendSome(sock, data, length, false);
  if (sent < 0) {
    drop();
    throw gException("send failed.");
  }
  return static_cast<int>(sent);
}

int client::recv(void *buffer, size_t size) {
  if (!connected)
    throw gException("recv failed.");
  long got = netsys::recvSome(sock, buffer, size);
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
  startSockets();

  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_PASSIVE;
  addrinfo *list = nullptr;
  if (getaddrinfo(nullptr, service, &hints, &list) != 0) {
    releaseSockets();
    throw gException("getaddrinfo failed.");
  }

  // Non-blocking, so that poll never waits in accept for a connection that
  // went away after select saw it.
  sock =
      netsys::open(list->ai_family, list->ai_socktype, list->ai_protocol, true);
  // A listening socket that select cannot watch would never accept anyone.
  if (sock >= 0 && !netsys::fitsSet(sock)) {
    netsys::close(sock);
    sock = -1;
  }
  if (sock < 0) {
    freeaddrinfo(list);
    releaseSockets();
    throw gException("Error at socket()");
  }
  // A restarted server, or listen called again, must bind the port while
  // the connections it served linger after their close.
  netsys::allowRestart(sock);
  if (::bind(sock, list->ai_addr, list->ai_addrlen) != 0) {
    freeaddrinfo(list);
    netsys::close(sock);
    sock = -1;
    releaseSockets();
    throw gException("bind failed");
  }
  freeaddrinfo(list);
  if (::listen(sock, SOMAXCONN) != 0) {
    netsys::close(sock);
    sock = -1;
    releaseSockets();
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
  int fd = netsys::acceptFrom(sock);
  if (fd < 0) {
    // The connection select saw may have been reset before we took it.
    if (netsys::lastWouldBlock() || netsys::lastAcceptAborted())
      return acceptResult::nonePending;
    return acceptResult::failed;
  }
  if (!netsys::fitsSet(fd) || openClients() >= maxClients) {
    netsys::close(fd);
    return acceptResult::turnedAway;
  }
  // Every send here is a whole packet, or a whole queue: holding a small
  // reply back until the peer acknowledges earlier data (Nagle) would only
  // delay it by the peer's delayed acknowledgement.
  netsys::setNoDelay(fd);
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
    if (!netsys::fitsSet(fd))
      return;
    FD_SET(fd, &set);
    highest = std::max(highest, fd);
  };
  netClock::time_point now = netClock::now();
  // While accepting fails, the pending connection keeps the listening socket
  // readable; watching it would turn the wait into a busy loop.
  if (listening && (!acceptFailing || now >= acceptRetryAt))
    watch(sock, readable);
  for (const cInfo &c : clients) {
    if (!c.connected)
      continue;
    watch(c.sock, readable);
    if (!c.out.empty())
      watch(c.sock, writable);
  }

  auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(waitLimit(now));
  // On a failure the sets' contents are unspecified: nothing counts as
  // ready, but the time limits below still apply.
  if (netsys::waitReady(highest, &readable, &writable, micros.count()) < 0) {
    FD_ZERO(&readable);
    FD_ZERO(&writable);
  }
  now = netClock::now();

  auto ready = [&](int fd) {
    return netsys::fitsSet(fd) && FD_ISSET(fd, &readable);
  };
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
    long got = 0;
    if (ready(c.sock)) {
      got = netsys::recvSome(c.sock, buffer, sizeof buffer);
      if (got == 0 || (got < 0 && !netsys::lastWouldBlock())) {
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

netClock::duration server::waitLimit(netClock::time_point now) const {
  // One second at most, and no longer than the oldest incomplete packet may
  // still wait for its remaining bytes.
  netClock::duration wait = std::chrono::seconds(1);
  for (const cInfo &c : clients)
    if (c.connected && !c.in.empty())
      wait = std::min(wait, std::max(netClock::duration::zero(),
                                     c.inSince + partialPacketWait - now));
  return wait;
}

void server::close() {
  // The listening socket and the clients are closed before the start-up is
  // released: were it the process's last, releasing it first would reset
  // the clients' connections instead of ending them in order.
  if (listening) {
    netsys::closeOrderly(sock);
    sock = -1;
    listening = 0;
  }
  for (cInfo &c : clients) {
    if (!c.connected)
      continue;
    netsys::closeOrderly(c.sock);
    c.sock = -1;
    c.connected = 0;
  }
  clients.clear();
  releaseSockets();
  acceptFailing = false; // a new listening socket starts afresh
  acceptReported = false;
}
