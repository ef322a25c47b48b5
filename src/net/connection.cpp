#include "net/connection.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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

  sock = ::socket(list->ai_family, list->ai_socktype, list->ai_protocol);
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

bool server::accept() {
  int fd = ::accept(sock, nullptr, nullptr);
  if (fd < 0)
    throw gException("accept failed");
  if (!fitsSet(fd) || openClients() >= maxClients) {
    ::close(fd);
    return false;
  }
  clients.push_back(cInfo{fd, 1});
  return true;
}

int server::send(const void *data, size_t length) {
  clients.erase(std::remove_if(clients.begin(), clients.end(),
                               [](const cInfo &c) { return !c.connected; }),
                clients.end());
  // A peer that has gone away shows up at its next receive; a failed send
  // here is not an error of the broadcast.
  for (const cInfo &c : clients)
    ::send(c.sock, data, callSize(length), MSG_NOSIGNAL);
  return 1;
}

void server::poll() {
  fd_set readable;
  FD_ZERO(&readable);
  int highest = -1;
  auto watch = [&](int fd) {
    if (!fitsSet(fd))
      return;
    FD_SET(fd, &readable);
    highest = std::max(highest, fd);
  };
  if (listening)
    watch(sock);
  for (const cInfo &c : clients)
    if (c.connected)
      watch(c.sock);

  timeval timeout{1, 0};
  // On a failure the set's contents are unspecified: serve nothing.
  if (::select(highest + 1, &readable, nullptr, nullptr, &timeout) <= 0)
    return;

  auto ready = [&](int fd) { return fitsSet(fd) && FD_ISSET(fd, &readable); };
  // Only the clients that were in the set are served; one accepted below
  // waits for the next pass.
  size_t watched = clients.size();
  if (listening && ready(sock))
    accept();

  uint8_t buffer[receiveSize];
  for (size_t i = 0; i < watched; i++) {
    cInfo &c = clients[i];
    if (!c.connected || !ready(c.sock))
      continue;
    ssize_t got = ::recv(c.sock, buffer, sizeof buffer, 0);
    if (got <= 0) {
      // 0: the peer closed its end. The entry stays, marked closed, until
      // the next broadcast removes it.
      ::close(c.sock);
      c.sock = -1;
      c.connected = 0;
      // One client's failure leaves Windows Sockets started: the listening
      // socket and the other clients still use it.
      if (got < 0)
        throw gException("recv failed.");
      continue;
    }
    handleMessage(game, c.sock, buffer, static_cast<size_t>(got));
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
}
