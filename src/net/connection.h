// A small TCP layer: a client that connects to a host and moves byte blocks
// (blocking), and a server that listens, accepts, polls its clients with
// select and broadcasts to all of them. The server never blocks on one
// client: its sockets are non-blocking, every client's outgoing bytes wait in
// a bounded queue and its incoming bytes in a buffer cut into whole packets.
// Every failure throws gException; nothing is printed. Sends never raise
// SIGPIPE: a vanished peer is an error, not a kill.
#pragma once
#include <chrono>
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

// The start-up record of Windows Sockets: the version in use. On Windows
// every connect and listen starts the socket library, which counts its
// start-ups per process; BSD sockets need no start-up, so there the pair does
// nothing but keep every acquisition visibly paired with its release.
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

  // Starts the socket library for this object; throws "WSAStartup failed."
  // when it does not start.
  void startSockets();
  // Releases this object's start-up if it holds one, and only then: one
  // release too many would end every other connection of the process, since
  // the library's count is shared by all of them.
  void releaseSockets();

  wsaData_t wsaData;

private:
  bool started_ = false; // holds one start-up, not yet released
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
  // One send call; returns the count sent. A failure closes the connection;
  // on a client that is not connected it throws "send failed." and changes
  // nothing.
  int send(const void *data, size_t length) override;
  // One receive of at most `size` bytes; 0 when the peer has closed.
  // A failure closes the connection; on a client that is not connected it
  // throws "recv failed." and changes nothing.
  int recv(void *buffer, size_t size);

private:
  void disconnect(); // orderly close: shut down sending first
  void drop();       // close after a failure
};

using netClock = std::chrono::steady_clock;

// One accepted client.
struct cInfo {
  int sock;      // -1 once closed
  int connected; // 1 while open, 0 once closed (removed at the next broadcast)
  std::vector<uint8_t> in;  // received bytes not yet taken as whole packets
  std::vector<uint8_t> out; // bytes waiting to be sent, oldest first
  netClock::time_point inSince{}; // when the first byte of `in` arrived
  // The bytes waiting in `out` at outSince, less those sent since: once
  // they are all gone, what waits then is counted afresh.
  size_t outMark = 0;
  netClock::time_point outSince{};
};

class server final : public connection {
public:
  // The read set of select holds 64 sockets on the platform this protocol
  // was made for: the listening socket and 63 clients. A client beyond that
  // is closed as soon as it is accepted.
  static constexpr size_t maxClients = 63;
  // Each poll reads at most this many bytes from one client.
  static constexpr size_t receiveSize = 1024;
  // A client that lets more than this wait in its queue, or that leaves
  // bytes in it for stallLimit (a trickle does not count as reading), is not
  // keeping up: it is closed and marked like one that hung up, so that it
  // cannot hold the others up or grow the server's memory.
  static constexpr size_t queueCap = 256 * 1024;
  static constexpr std::chrono::seconds stallLimit{5};
  // After an accept failure (say, out of descriptors) the pending connection
  // is left waiting and accepting is tried again after this long.
  static constexpr std::chrono::seconds acceptRetry{1};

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
  // Accepts one pending connection. Returns false when none was pending or
  // the new client had to be closed at once because the read set cannot
  // hold it; throws "accept failed" when accept itself fails.
  bool accept();
  // Queues the block for every open client, dropping closed entries first,
  // and sends what each socket takes now without waiting. Returns 1.
  int send(const void *data, size_t length) override;
  // Waits up to one second for activity, accepts one pending client, cuts
  // each readable client's bytes into packets for handleMessage (see
  // takePackets), answers packets left incomplete too long and moves every
  // waiting queue. A client whose receive returns 0 has closed its end and
  // is marked closed. An accept failure does not cut the pass short: the
  // clients are served first, and "accept failed" is thrown once at the end
  // of the first pass of a run of failures, not again until one succeeds.
  void poll();
  // How long a poll starting at `now` waits for activity: one second, less
  // when a client's incomplete packet is due for its answer sooner.
  netClock::duration waitLimit(netClock::time_point now) const;
  // Closes the listening socket and every client, and empties the list;
  // the start-up is released last, once nothing of this server is open.
  void close();
  // Broadcasts the game state's pending deltas in packets of at most 63
  // records. Returns 0.
  int sendDeltas();

private:
  enum class acceptResult { added, turnedAway, nonePending, failed };
  acceptResult acceptPending();
  size_t openClients() const;
  // Sends what c's socket takes now; closes c when its queue is over the cap
  // or has been stuck too long.
  void pushOut(cInfo &c, netClock::time_point now);

  bool acceptFailing = false;  // the last accept attempt failed
  bool acceptReported = false; // ... and this run of failures was reported
  netClock::time_point acceptRetryAt{};
};
