// A small blocking TCP layer: a client that connects to a host and moves byte
// blocks, and a server that listens, accepts, polls its clients with select
// and broadcasts to all of them. Every failure throws gException; nothing is
// printed. Sends never raise SIGPIPE: a vanished peer is an error, not a kill.
#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

class gamestate_t;

class gException : public std::exception {
public:
  explicit gException(std::string message) : message_(std::move(message)) {}
  const char *what() const noexcept override { return message_.c_str(); }

private:
  std::string message_;
};

// The start-up record of Windows Sockets. BSD sockets need no start-up, so
// the WSAStartup/WSACleanup pair is a no-op here; it is kept so that every
// acquisition in this layer visibly has its release.
struct wsaData_t {
  uint16_t wVersion = 0;
};

class connection {
public:
  // Sends a block of bytes; returns what the concrete connection reports.
  virtual int send(const void *data, size_t length) = 0;

protected:
  // Not virtual, so a connection is never destroyed through this base.
  ~connection() = default;

  wsaData_t wsaData;
};

class client final : public connection {
public:
  int sock = -1;     // -1 when none
  int connected = 0; // 1 while a connection is open

  client() = default;
  ~client();
  client(const client &) = delete;
  client &operator=(const client &) = delete;

  // Tries every address that host and service resolve to, in order, and
  // keeps the first that accepts. A null host gives getaddrinfo's loopback
  // addresses. Throws "connect failed." when none accepts.
  void connect(const char *host, const char *service);
  // One send call; returns the count sent. A failure closes the connection.
  int send(const void *data, size_t length) override;
  // One receive of at most `size` bytes; 0 when the peer has closed.
  // A failure closes the connection.
  int recv(void *buffer, size_t size);

private:
  void disconnect(); // orderly close: shut down sending first
  void drop();       // close after a failure
};

// One accepted client.
struct cInfo {
  int sock;      // -1 once closed
  int connected; // 1 while open, 0 once closed (removed at the next broadcast)
};

class server final : public connection {
public:
  // The read set of select holds 64 sockets on the platform this protocol
  // was made for: the listening socket and 63 clients. A client beyond that
  // is closed as soon as it is accepted.
  static constexpr size_t maxClients = 63;
  // Each poll reads at most this many bytes from one client.
  static constexpr size_t receiveSize = 1024;

  int sock = -1;               // listening socket, -1 when none
  std::vector<cInfo> clients;  // in order of acceptance
  gamestate_t *game = nullptr; // served state; not owned, may be null
  int listening = 0;

  server() = default;
  ~server();
  server(const server &) = delete;
  server &operator=(const server &) = delete;

  void setGame(gamestate_t *state) { game = state; }

  // Listens on every local IPv4 address; "0" picks a free port (see
  // localPort). A server already listening is closed first. Returns 0.
  int listen(const char *service);
  // The port the listening socket is bound to, 0 when not listening.
  int localPort() const;
  // Accepts one pending connection. Returns false when the new client had to
  // be closed at once because the read set cannot hold it.
  bool accept();
  // Broadcasts the block to every open client, dropping closed entries
  // first. Returns 1.
  int send(const void *data, size_t length) override;
  // Waits up to one second for activity, accepts one pending client and
  // hands each readable client's bytes to handleMessage. A client whose
  // receive returns 0 has closed its end and is marked closed.
  void poll();
  // Closes the listening socket and every client, and empties the list.
  void close();
  // Broadcasts the game state's pending deltas in packets of at most 63
  // records. Returns 0.
  int sendDeltas();

private:
  size_t openClients() const;
};
