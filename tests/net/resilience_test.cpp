// The server under clients that do not play along, on real loopback sockets:
// one that floods and never reads, one that a large broadcast cannot reach,
// one whose queue stops moving; and a process
// out of descriptors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/connection.h"
#include "net/netobjects.h"
#include "net_support.h"

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// A client that never reads, with the smallest receive buffer the system
// allows, optionally sending `flood` over and over from its own thread until
// the server closes it. Should the server ever block sending to it, it resets
// its connection after `patience`: a regression then fails the test instead
// of hanging it.
class SilentPeer {
public:
  SilentPeer(int port, std::vector<uint8_t> flood, seconds patience)
      : sock_(connectLoopback(port, 1)), flood_(std::move(flood)),
        giveUp_(Clock::now() + patience) {
    timeval slice{0, 50000}; // sends give the thread a look at the clock
    setsockopt(sock_.fd, SOL_SOCKET, SO_SNDTIMEO, &slice, sizeof slice);
    thread_ = std::thread([this] { run(); });
  }
  ~SilentPeer() {
    stop_ = true;
    thread_.join();
  }
  // The server closed the connection under a send.
  bool refused() const { return refused_; }

private:
  void run() {
    while (!stop_ && Clock::now() < giveUp_) {
      if (flood_.empty() || refused_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      ssize_t sent =
          ::send(sock_.fd, flood_.data(), flood_.size(), MSG_NOSIGNAL);
      if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        refused_ = true;
    }
    linger reset{1, 0};
    setsockopt(sock_.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    sock_ = Fd();
  }

  Fd sock_; // used and closed by the thread alone
  std::vector<uint8_t> flood_;
  Clock::time_point giveUp_;
  std::atomic<bool> stop_{false}, refused_{false};
  std::thread thread_;
};

// A well-behaved client on its own thread: round after round it sends a move
// and a malformed block in one write and waits for the errorReply, which
// also shows that the move before it was handled. It times each round and
// cuts everything the server sends into packets.
class Prober {
public:
  Prober(int port, uint16_t id) : sock_(connectLoopback(port)), id_(id) {
    int on = 1; // each block leaves at once, as a game client's would
    setsockopt(sock_.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~Prober() { stop(); }
  void start() {
    thread_ = std::thread([this] { run(); });
  }
  void stop() {
    stop_ = true;
    if (thread_.joinable())
      thread_.join();
  }

  int trips() const { return trips_; }
  double worst() const { return worstMicros_ / 1e6; } // the slowest round
  double lastSpeed() const { return speed_; }         // of the last move sent
  size_t deltaBytes() const { return deltaBytes_; }
  int strays() const { return strays_; }
  bool failed() const { return failed_; }

private:
  void run() {
    std::vector<uint8_t> block;
    while (!stop_) {
      block = movePacket(id_, 0.5, speed_ + 1.0);
      block.insert(block.end(), 8, 'x');
      auto sent = Clock::now();
      if (::send(sock_.fd, block.data(), block.size(), MSG_NOSIGNAL) !=
          static_cast<ssize_t>(block.size())) {
        failed_ = true;
        return;
      }
      speed_ = speed_ + 1.0;
      while (!stop_ && replies_ == 0)
        if (!readSome()) {
          failed_ = true;
          return;
        }
      if (replies_ == 0)
        return; // stopped while waiting
      replies_--;
      auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                        Clock::now() - sent)
                        .count();
      worstMicros_ = std::max<int64_t>(worstMicros_, micros);
      trips_++;
    }
  }
  // Reads what has arrived within 50 ms and counts the whole packets;
  // false when the server closed the connection.
  bool readSome() {
    if (staysQuiet(sock_.fd, 50))
      return true;
    uint8_t chunk[65536];
    ssize_t got = ::recv(sock_.fd, chunk, sizeof chunk, 0);
    if (got <= 0)
      return false;
    in_.insert(in_.end(), chunk, chunk + got);
    size_t at = 0, need;
    while ((need = framedLength(in_.data() + at, in_.size() - at)) != 0 &&
           need != notAPacket && need != unframed && in_.size() - at >= need) {
      if (in_[at + 1] == errorReply)
        replies_++;
      else if (in_[at + 1] == deltaBatch && checkPacket(&in_[at], need))
        deltaBytes_ += need;
      else
        strays_++;
      at += need;
    }
    if (need == notAPacket || need == unframed)
      strays_++, at = in_.size();
    in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  }

  Fd sock_;
  uint16_t id_;
  std::thread thread_;
  std::atomic<bool> stop_{false}, failed_{false};
  std::atomic<double> speed_{0.0};
  std::atomic<int> trips_{0}, strays_{0};
  std::atomic<int64_t> worstMicros_{0};
  std::atomic<size_t> deltaBytes_{0};
  int replies_ = 0; // the thread's own
  std::vector<uint8_t> in_;
};

// A game with one player, id 1, served on an ephemeral port.
struct Served {
  gamestate_t game{0, "beach"};
  server srv;
  std::vector<std::string> errors; // what poll threw

  Served() {
    game.players.emplace_back(0);
    game.players[0].id = 1;
    srv.setGame(&game);
    srv.listen("0");
  }
  void poll() {
    try {
      srv.poll();
    } catch (const gException &e) {
      errors.push_back(e.what());
    }
  }
  // Polls until the server holds `count` entries, so that clients connected
  // one after another keep their order.
  void admit(size_t count) {
    for (int i = 0; i < 20 && srv.clients.size() < count; i++)
      poll();
    ASSERT_EQ(srv.clients.size(), count);
  }
};

// Sealed moves with a NaN speed: each is a whole packet that draws an
// errorReply, the most replies a flood can draw per byte.
std::vector<uint8_t> nanMoves(int count) {
  std::vector<uint8_t> all;
  for (int i = 0; i < count; i++) {
    std::vector<uint8_t> m =
        movePacket(1, 0.0, std::numeric_limits<double>::quiet_NaN());
    all.insert(all.end(), m.begin(), m.end());
  }
  return all;
}

// A silent peer, taken first (entry 0), and a prober, taken second (entry 1)
// and already running; the error stream, where the server reports the
// prober's moves, is captured.
class SlowClient : public ::testing::Test {
protected:
  Served s;
  std::unique_ptr<SilentPeer> silent;
  std::unique_ptr<Prober> prober;
  std::unique_ptr<StderrCapture> quiet;

  void connect(std::vector<uint8_t> flood) {
    silent = std::make_unique<SilentPeer>(s.srv.localPort(), std::move(flood),
                                          seconds(60));
    s.admit(1);
    prober = std::make_unique<Prober>(s.srv.localPort(), 1);
    s.admit(2);
    quiet = std::make_unique<StderrCapture>();
    prober->start();
  }
};
} // namespace

TEST_F(SlowClient, OneThatFloodsAndNeverReadsIsClosedWhileOthersAreServed) {
  ASSERT_NO_FATAL_FAILURE(connect(nanMoves(28)));
  size_t deepest = 0;
  int tripsWhileFlooding = 0;
  auto deadline = Clock::now() + seconds(30);
  while (Clock::now() < deadline && !prober->failed() &&
         (s.srv.clients[0].connected ||
          prober->trips() < tripsWhileFlooding + 5)) {
    s.poll();
    deepest = std::max(deepest, s.srv.clients[0].out.size());
    if (s.srv.clients[0].connected)
      tripsWhileFlooding = prober->trips();
  }
  prober->stop();
  pollUntil(s.srv,
            [&] { return s.game.players[0].motion.y == prober->lastSpeed(); });
  quiet->stop();

  EXPECT_EQ(s.srv.clients[0].connected, 0) << "the flooder is closed";
  EXPECT_EQ(s.srv.clients[0].sock, -1);
  EXPECT_LE(deepest, server::queueCap) << "its queue stayed bounded";
  EXPECT_GE(tripsWhileFlooding, 5) << "the other client was served meanwhile";
  EXPECT_LT(prober->worst(), 1.0) << "every round trip within a second";
  EXPECT_FALSE(prober->failed());
  EXPECT_EQ(prober->strays(), 0);
  EXPECT_EQ(s.game.players[0].motion.y, prober->lastSpeed())
      << "every move applied";
  EXPECT_EQ(s.srv.clients[1].connected, 1);
  EXPECT_TRUE(s.errors.empty()) << s.errors.front();
  // The flooder learns it was dropped once its own sends fail.
  for (int i = 0; i < 100 && !silent->refused(); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(silent->refused());
}

TEST_F(SlowClient,
       EightMegabytesOfDeltasToOneThatNeverReadsDoNotStallTheServer) {
  ASSERT_NO_FATAL_FAILURE(connect({}));
  // Sixteen full delta packets per pass until 8 MB have been broadcast.
  const size_t total = 8u << 20, perPass = 16 * maxDeltaRecords;
  size_t broadcast = 0;
  double slowestBroadcast = 0.0;
  auto deadline = Clock::now() + seconds(60);
  while (Clock::now() < deadline && !prober->failed() &&
         (broadcast < total || prober->deltaBytes() < broadcast)) {
    s.poll();
    if (broadcast < total) {
      s.game.deltas.resize(perPass);
      auto start = Clock::now();
      s.srv.sendDeltas();
      slowestBroadcast = std::max(slowestBroadcast, secondsSince(start));
      broadcast += 16 * maxDeltaPacket;
    }
  }
  prober->stop();
  quiet->stop();

  EXPECT_EQ(s.srv.clients.size(), 1u)
      << "the deaf client was closed, and a later broadcast removed it";
  EXPECT_GE(broadcast, total);
  EXPECT_EQ(prober->deltaBytes(), broadcast) << "the reader got every packet";
  EXPECT_LT(slowestBroadcast, 0.5) << "a broadcast never waits for a client";
  EXPECT_LT(prober->worst(), 1.0);
  EXPECT_GT(prober->trips(), 10);
  EXPECT_FALSE(prober->failed());
  EXPECT_EQ(prober->strays(), 0);
  EXPECT_TRUE(s.errors.empty()) << s.errors.front();
}

TEST_F(SlowClient, OneWhoseQueueDoesNotMoveForFiveSecondsIsClosed) {
  ASSERT_NO_FATAL_FAILURE(connect({}));
  // The system's buffers for a client grow to megabytes; a small fixed one
  // for the deaf client lets its queue fill at once.
  int small = 4096;
  setsockopt(s.srv.clients[0].sock, SOL_SOCKET, SO_SNDBUF, &small,
             sizeof small);
  for (int i = 0; i < 1000 && s.srv.clients[0].out.empty(); i++) {
    s.game.deltas.resize(maxDeltaRecords);
    s.srv.sendDeltas();
    s.poll();
  }
  ASSERT_EQ(s.srv.clients[0].connected, 1);
  ASSERT_FALSE(s.srv.clients[0].out.empty());
  ASSERT_LT(s.srv.clients[0].out.size(), server::queueCap);
  // A trickle of one small delta packet every 100 ms goes on: far too
  // little to reach the cap, enough to keep the queue from draining.
  // (The closed entry is looked at before the next broadcast removes it.)
  auto stuck = Clock::now(), nextDelta = stuck;
  bool closed = false;
  while (!closed && secondsSince(stuck) < 15) {
    s.poll();
    closed = !s.srv.clients[0].connected;
    if (!closed && Clock::now() >= nextDelta) {
      s.game.deltas.resize(1);
      s.srv.sendDeltas();
      nextDelta += std::chrono::milliseconds(100);
    }
  }
  double waited = secondsSince(stuck);
  prober->stop();
  quiet->stop();

  EXPECT_TRUE(closed);
  EXPECT_GE(waited, 4.0) << "closed for being stuck, not for being slow";
  EXPECT_LT(waited, 7.0) << "a few seconds, not forever";
  EXPECT_EQ(s.srv.clients[1].connected, 1);
  EXPECT_LT(prober->worst(), 1.0);
  EXPECT_TRUE(s.errors.empty()) << s.errors.front();
}

// Accept failures -------------------------------------------------------------

namespace {
struct ChildReport {
  int accepted = 0;     // client entries the server made
  int reports = 0;      // "accept failed" thrown by poll
  int otherErrors = 0;  // anything else thrown
  int passes = 0;       // polls run
  double seconds = 0.0; // time spent polling
};

// Waits up to `limit` for fd to have something to read.
bool readableWithin(int fd, seconds limit) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(limit.count() * 1000)) > 0;
}

// The child: a server whose process may open only `room` more descriptors,
// polling until the parent closes `stop` (at most 30 s). Writes its port and
// then its report to `out`.
int runCrampedServer(int stop, int out, int room) {
  server srv;
  gamestate_t game(0, "cramped");
  srv.setGame(&game);
  srv.listen("0");
  int port = srv.localPort();
  if (::write(out, &port, sizeof port) != sizeof port)
    return 1;
  int lowestFree = ::open("/dev/null", O_RDONLY);
  ::close(lowestFree);
  rlimit cramped{};
  getrlimit(RLIMIT_NOFILE, &cramped);
  cramped.rlim_cur = static_cast<rlim_t>(lowestFree + room);
  if (setrlimit(RLIMIT_NOFILE, &cramped) != 0)
    return 2;
  fcntl(stop, F_SETFL, O_NONBLOCK);

  ChildReport r;
  auto start = Clock::now();
  char byte;
  while (secondsSince(start) < 30 && ::read(stop, &byte, 1) != 0) {
    try {
      srv.poll();
    } catch (const gException &e) {
      (std::string(e.what()) == "accept failed" ? r.reports : r.otherErrors)++;
    }
    r.passes++;
  }
  r.seconds = secondsSince(start);
  r.accepted = static_cast<int>(srv.clients.size());
  return ::write(out, &r, sizeof r) == sizeof r ? 0 : 3;
}

// Waits up to `limit` for replies on the peers not yet answered, or until
// `enough` have come; marks and counts the ones that get one.
int collectReplies(std::vector<Fd> &peers, std::vector<bool> &answered,
                   seconds limit, int enough) {
  int got = 0;
  auto end = Clock::now() + limit;
  while (Clock::now() < end && got < enough) {
    std::vector<pollfd> waiting;
    for (size_t i = 0; i < peers.size(); i++)
      if (!answered[i] && peers[i].fd >= 0)
        waiting.push_back(pollfd{peers[i].fd, POLLIN, 0});
    if (waiting.empty() || ::poll(waiting.data(), waiting.size(), 50) <= 0)
      continue;
    for (size_t i = 0; i < peers.size(); i++) {
      if (answered[i] || peers[i].fd < 0 || staysQuiet(peers[i].fd, 0))
        continue;
      uint8_t reply[24];
      EXPECT_TRUE(readExactly(peers[i].fd, reply, sizeof reply));
      EXPECT_EQ(reply[1], 1);
      answered[i] = true;
      got++;
    }
  }
  return got;
}
} // namespace

TEST(AcceptFailure,
     OutOfDescriptorsTheServerStillServesItsClientsAndSaysSoOnce) {
  const int kRoom = 6, kClients = 30, kHangUps = 3;
  int toChild[2], fromChild[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(fromChild), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(toChild[1]);
    ::close(fromChild[0]);
    ::_exit(runCrampedServer(toChild[0], fromChild[1], kRoom));
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  Fd stop(toChild[1]), results(fromChild[0]);
  auto reap = [&] {
    int status = 0;
    for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (::waitpid(pid, &status, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    return status;
  };

  int port = 0;
  if (!readableWithin(results.fd, seconds(10)) ||
      ::read(results.fd, &port, sizeof port) != sizeof port) {
    stop = Fd();
    reap();
    FAIL() << "the child server did not start";
  }

  // Thirty clients each send a malformed block; those the server could take
  // are answered, the rest wait in its backlog.
  std::vector<Fd> peers;
  for (int i = 0; i < kClients; i++)
    peers.push_back(connectLoopback(port));
  for (Fd &p : peers)
    ::send(p.fd, "garbage!", 8, MSG_NOSIGNAL);
  std::vector<bool> answered(peers.size(), false);
  int first = collectReplies(peers, answered, seconds(2), kRoom);

  // Three served clients hang up: as many waiting ones take their places
  // and get their answers.
  int hungUp = 0;
  for (size_t i = 0; i < peers.size() && hungUp < kHangUps; i++)
    if (answered[i])
      peers[i] = Fd(), hungUp++;
  int second = collectReplies(peers, answered, seconds(5), kHangUps);

  stop = Fd();
  ChildReport r;
  bool reported = readableWithin(results.fd, seconds(10)) &&
                  ::read(results.fd, &r, sizeof r) == sizeof r;
  int status = reap();
  ASSERT_TRUE(reported) << "the child server did not report";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  EXPECT_GE(first, 1) << "clients taken before the failures are answered";
  EXPECT_LT(first, kClients) << "the descriptor limit never bit";
  EXPECT_EQ(second, hungUp) << "waiting connections are taken later";
  EXPECT_EQ(r.accepted, first + second);
  EXPECT_GE(r.reports, 1);
  EXPECT_LE(r.reports, 1 + kHangUps) << "once per run of failures";
  EXPECT_EQ(r.otherErrors, 0);
  EXPECT_LT(r.passes / r.seconds, 50.0)
      << r.passes << " passes in " << r.seconds << " s: a busy loop";
}
