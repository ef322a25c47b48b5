// The server under clients that do not play along, on real loopback sockets:
// one that floods and never reads, one that a large broadcast cannot reach,
// one whose queue stops moving, one that reads slowly behind its queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "elapsed.h"
#include "net/connection.h"
#include "net/netobjects.h"
#include "net/sockets.h"
#include "net_support.h"

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

// A client that never reads, with the smallest receive buffer the system
// allows. Should the server ever block sending to it, its thread resets the
// connection after `patience`: a regression then fails the test instead of
// hanging it.
class SilentPeer {
public:
  SilentPeer(int port, seconds patience)
      : sock_(connectLoopback(port, 1)), giveUp_(Clock::now() + patience) {
    thread_ = std::thread([this] { run(); });
  }
  ~SilentPeer() {
    stop_ = true;
    thread_.join();
  }

private:
  void run() {
    while (!stop_ && Clock::now() < giveUp_)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    resetOnClose(sock_.fd);
    sock_ = Fd();
  }

  Fd sock_; // closed by the thread alone
  Clock::time_point giveUp_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A well-behaved client on its own thread: round after round it sends a move
// and a malformed block in one write and waits for the errorReply, which
// also shows that the move before it was handled. It counts its rounds and
// cuts everything the server sends into packets.
class Prober {
public:
  Prober(int port, uint16_t id) : sock_(connectLoopback(port)), id_(id) {
    netsys::setNoDelay(sock_.fd); // each block leaves at once, as a game
                                  // client's would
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
  double lastSpeed() const { return speed_; } // of the last move sent
  size_t deltaBytes() const { return deltaBytes_; }
  int strays() const { return strays_; }
  bool failed() const { return failed_; }

private:
  void run() {
    std::vector<uint8_t> block;
    while (!stop_) {
      block = movePacket(id_, 0.5, speed_ + 1.0);
      block.insert(block.end(), 8, 'x');
      if (netsys::sendSome(sock_.fd, block.data(), block.size(), false) !=
          static_cast<long>(block.size())) {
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
      trips_++;
    }
  }
  // Reads what has arrived within 50 ms and counts the whole packets;
  // false when the server closed the connection.
  bool readSome() {
    if (staysQuiet(sock_.fd, 50))
      return true;
    uint8_t chunk[65536];
    long got = netsys::recvSome(sock_.fd, chunk, sizeof chunk);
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

  void connect() {
    silent = std::make_unique<SilentPeer>(s.srv.localPort(), seconds(120));
    s.admit(1);
    prober = std::make_unique<Prober>(s.srv.localPort(), 1);
    s.admit(2);
    quiet = std::make_unique<StderrCapture>();
    prober->start();
  }
};
} // namespace

// The flooder and a well-behaved client take turns on the test's thread, so
// what is counted is rounds, never how fast threads happen to run.
TEST(Flood, OneThatFloodsAndNeverReadsIsClosedWhileOthersAreServed) {
  Served s;
  Fd flooder = connectLoopback(s.srv.localPort(), 1);
  ASSERT_NO_FATAL_FAILURE(s.admit(1));
  setNonBlocking(flooder.fd);
  Fd prober = connectLoopback(s.srv.localPort());
  netsys::setNoDelay(prober.fd);
  ASSERT_NO_FATAL_FAILURE(s.admit(2));
  StderrCapture quiet;

  const std::vector<uint8_t> flood = nanMoves(28);
  bool refused = false; // the flooder's sends fail: the server closed it
  auto floodSome = [&] {
    for (int i = 0; i < 4 && !refused; i++)
      if (netsys::sendSome(flooder.fd, flood.data(), flood.size(), true) < 0) {
        refused = !netsys::lastWouldBlock();
        return;
      }
  };
  size_t deepest = 0;
  int rounds = 0, roundsWhileFlooding = 0;
  double speed = 0.0;
  auto hang = Clock::now() + seconds(60);
  // Each round the flooder sends what its socket takes, and the prober sends
  // a move and a malformed block and waits, while the server polls, for the
  // errorReply that shows both were handled. Five more rounds follow the
  // flooder's close.
  while (Clock::now() < hang &&
         (s.srv.clients[0].connected || rounds < roundsWhileFlooding + 5)) {
    floodSome();
    std::vector<uint8_t> block = movePacket(1, 0.5, speed + 1.0);
    block.insert(block.end(), 8, 'x');
    ASSERT_EQ(netsys::sendSome(prober.fd, block.data(), block.size(), false),
              static_cast<long>(block.size()));
    speed += 1.0;
    while (Clock::now() < hang && staysQuiet(prober.fd, 0)) {
      s.poll();
      deepest = std::max(deepest, s.srv.clients[0].out.size());
    }
    uint8_t reply[24];
    ASSERT_TRUE(readExactly(prober.fd, reply, sizeof reply));
    ASSERT_EQ(reply[1], errorReply);
    rounds++;
    if (s.srv.clients[0].connected)
      roundsWhileFlooding = rounds;
  }
  quiet.stop();

  EXPECT_EQ(s.srv.clients[0].connected, 0) << "the flooder is closed";
  EXPECT_EQ(s.srv.clients[0].sock, -1);
  EXPECT_LE(deepest, server::queueCap) << "its queue stayed bounded";
  EXPECT_GE(roundsWhileFlooding, 5) << "the other client was served meanwhile";
  EXPECT_EQ(s.game.players[0].motion.y, speed) << "every move applied";
  EXPECT_EQ(s.srv.clients[1].connected, 1);
  EXPECT_TRUE(s.errors.empty()) << s.errors.front();
  // The flooder learns it was dropped once its own sends fail.
  while (!refused && Clock::now() < hang) {
    floodSome();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(refused);
}

TEST_F(SlowClient,
       EightMegabytesOfDeltasToOneThatNeverReadsDoNotStallTheServer) {
  ASSERT_NO_FATAL_FAILURE(connect());
  // Sixteen full delta packets per pass until 8 MB have been broadcast.
  const size_t total = 8u << 20, perPass = 16 * maxDeltaRecords;
  size_t broadcast = 0, deepest = 0;
  auto hang = Clock::now() + seconds(120);
  while (Clock::now() < hang && !prober->failed() &&
         (broadcast < total || prober->deltaBytes() < broadcast ||
          prober->trips() <= 10)) {
    s.poll();
    if (broadcast < total) {
      s.game.deltas.resize(perPass);
      s.srv.sendDeltas();
      broadcast += 16 * maxDeltaPacket;
    }
    // The deaf client is entry 0 until a broadcast removes it, closed.
    if (s.srv.clients.size() == 2)
      deepest = std::max(deepest, s.srv.clients[0].out.size());
  }
  prober->stop();
  quiet->stop();

  EXPECT_EQ(s.srv.clients.size(), 1u)
      << "the deaf client was closed, and a later broadcast removed it";
  EXPECT_GE(broadcast, total);
  EXPECT_EQ(prober->deltaBytes(), broadcast) << "the reader got every packet";
  // A broadcast that waited for the deaf client would have pushed every
  // byte into its socket and queued none.
  EXPECT_GT(deepest, 0u) << "its bytes waited in its queue";
  EXPECT_LE(deepest, server::queueCap);
  EXPECT_GT(prober->trips(), 10);
  EXPECT_FALSE(prober->failed());
  EXPECT_EQ(prober->strays(), 0);
  EXPECT_TRUE(s.errors.empty()) << s.errors.front();
}

TEST_F(SlowClient, OneWhoseQueueDoesNotMoveForFiveSecondsIsClosed) {
  ASSERT_NO_FATAL_FAILURE(connect());
  // The system's buffers for a client grow to megabytes; a small fixed one
  // for the deaf client lets its queue fill at once.
  int small = 4096;
  setsockopt(s.srv.clients[0].sock, SOL_SOCKET, SO_SNDBUF,
             reinterpret_cast<const char *>(&small), sizeof small);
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
  // How long that takes is checked from below only: a busy machine may
  // close it later, and only never closing it is a fault.
  auto stuck = Clock::now(), nextDelta = stuck;
  bool closed = false;
  while (!closed && secondsSince(stuck) < 60) {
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
  EXPECT_EQ(s.srv.clients[1].connected, 1);
  EXPECT_GT(prober->trips(), 0) << "the other client was served meanwhile";
  EXPECT_TRUE(s.errors.empty()) << s.errors.front();
}

namespace {
// What the server was asked to send one client, packet by packet, and what
// reached it: the delta batches carry their serial number in every record, so
// a batch that arrives out of place, cut or mixed with another shows which.
struct Stream {
  std::vector<std::vector<uint8_t>> sent;
  std::vector<uint8_t> got;
  uint16_t serial = 0;

  // Broadcasts one batch of `records` deltas and notes its bytes, header
  // written out by hand.
  void broadcast(Served &s, size_t records) {
    std::vector<uint8_t> packet(12, 0);
    packet[0] = 0x23;
    packet[1] = 21;
    packet[7] = static_cast<uint8_t>(records);
    for (size_t r = 0; r < records; r++) {
      gDelta_data d;
      for (size_t i = 0; i < sizeof d.bytes; i++)
        d.bytes[i] = static_cast<uint8_t>(serial * 7 + r * 3 + i);
      d.bytes[0] = static_cast<uint8_t>(serial);
      d.bytes[1] = static_cast<uint8_t>(serial >> 8);
      d.bytes[2] = static_cast<uint8_t>(r);
      s.game.deltas.push_back(d);
      packet.insert(packet.end(), d.bytes, d.bytes + sizeof d.bytes);
    }
    seal(packet);
    s.srv.sendDeltas();
    sent.push_back(packet);
    serial++;
  }
  // Notes the errorReply the server owes for a malformed packet.
  void reply() {
    std::vector<uint8_t> packet(24, 0);
    packet[0] = 0x23;
    packet[1] = 1;
    sent.push_back(packet);
  }
  size_t sentBytes() const {
    size_t n = 0;
    for (const auto &p : sent)
      n += p.size();
    return n;
  }
  // Reads what has arrived on fd, if anything, in one receive; false once
  // the connection has ended.
  bool readSome(int fd) {
    if (staysQuiet(fd, 0))
      return true;
    uint8_t chunk[65536];
    long n = netsys::recvSome(fd, chunk, sizeof chunk);
    if (n <= 0)
      return false;
    got.insert(got.end(), chunk, chunk + n);
    return true;
  }
};

// A packet as a person reads it: its kind, and for a delta batch its serial
// and record count.
std::string describe(const uint8_t *p, size_t have) {
  if (have == 0)
    return "nothing";
  size_t length = framedLength(p, have);
  if (length == 0)
    return "the start of a packet, cut short";
  if (length == notAPacket || length == unframed)
    return "bytes that start no packet";
  std::string what;
  bool whole = true; // every byte where the packet puts it
  if (p[1] == errorReply) {
    what = "an errorReply";
    for (size_t i = 2; i < std::min(have, errorReplySize); i++)
      whole = whole && p[i] == 0;
  } else if (p[1] == deltaBatch) {
    what = "delta batch " + std::to_string(p[12] | p[13] << 8) + " of " +
           std::to_string(p[7]) + " records";
    for (size_t r = 0; r < p[7] && 12 + 16 * r + 3 <= have; r++) {
      const uint8_t *record = p + 12 + 16 * r;
      whole =
          whole && record[0] == p[12] && record[1] == p[13] && record[2] == r;
    }
    whole = whole && (have < length || checkPacket(p, length));
  } else {
    what = "a packet of kind " + std::to_string(p[1]);
  }
  if (!whole)
    what += ", with bytes of other packets in it";
  if (have < length)
    return what + ", cut short";
  return what;
}

} // namespace

// A client that reads slowly, so that bytes wait in its queue: broadcasts and
// the replies to its own packets, sent in between, reach it whole and in the
// order the server was asked to send them. The broadcasts that matter come
// right after the client has read, when its socket has room again while the
// queue still holds bytes that must go first.
TEST(SlowReader, GetsEveryPacketWholeAndInOrderBehindItsQueue) {
  Served s;
  // A small receive buffer, but not the smallest: behind a window that
  // small the sender waits for its probe timer between reads, and the queue
  // would stand still long enough for the server to close the client.
  Fd slow = connectLoopback(s.srv.localPort(), 4096);
  netsys::setNoDelay(slow.fd);
  ASSERT_NO_FATAL_FAILURE(s.admit(1));
  // A small send buffer on the server's side too, so that the queue fills
  // after a few packets instead of megabytes.
  int small = 4096;
  setsockopt(s.srv.clients[0].sock, SOL_SOCKET, SO_SNDBUF,
             reinterpret_cast<const char *>(&small), sizeof small);
  StderrCapture quiet; // the moves are reported there
  Stream stream;
  auto served = [&] {
    return s.srv.clients.size() == 1 && s.srv.clients[0].connected;
  };
  auto queue = [&] { return s.srv.clients[0].out.size(); };

  // Each round: the queue is topped up with batches of every size (a few
  // kilobytes, which the reads below keep moving), the client reads once,
  // the server broadcasts, and the client's move that draws an errorReply
  // is handled.
  const int rounds = 40;
  int behindQueue = 0; // broadcasts the socket took bytes of, queue not empty
  for (int round = 0; round < rounds; round++) {
    while (served() && queue() < 4096)
      stream.broadcast(s, 1 + (stream.serial * 17) % maxDeltaRecords);
    ASSERT_TRUE(served()) << "closed in round " << round;
    ASSERT_TRUE(stream.readSome(slow.fd));
    size_t before = queue(), records = 1 + (round * 5) % maxDeltaRecords;
    stream.broadcast(s, records);
    ASSERT_TRUE(served()) << "closed in round " << round;
    behindQueue += before > 0 && queue() < before + 12 + 16 * records;
    // A NaN speed draws the reply; the good move after it shows that both
    // were handled.
    std::vector<uint8_t> block =
        movePacket(1, 0.0, std::numeric_limits<double>::quiet_NaN());
    std::vector<uint8_t> move = movePacket(1, 0.5, round + 1.0);
    block.insert(block.end(), move.begin(), move.end());
    ASSERT_EQ(netsys::sendSome(slow.fd, block.data(), block.size(), false),
              static_cast<long>(block.size()));
    ASSERT_TRUE(pollUntil(
        s.srv, [&] { return s.game.players[0].motion.y == round + 1.0; }))
        << "round " << round;
    stream.reply();
  }
  // Then it reads at full speed until everything has come, on a thread of
  // its own while the server polls.
  const size_t total = stream.sentBytes();
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (stream.got.size() < total && !staysQuiet(slow.fd, kHangMs) &&
           stream.readSome(slow.fd))
      ;
    done = true;
  });
  auto hang = Clock::now() + seconds(60);
  while (!done && served() && Clock::now() < hang)
    s.poll();
  reader.join();
  quiet.stop();

  EXPECT_GE(behindQueue, rounds / 2)
      << "broadcasts the socket took bytes of while the queue held some";
  EXPECT_TRUE(s.errors.empty()) << s.errors.front();
  size_t at = 0, n = 0;
  for (; n < stream.sent.size(); n++) {
    const std::vector<uint8_t> &p = stream.sent[n];
    if (stream.got.size() - at < p.size() ||
        !std::equal(p.begin(), p.end(), stream.got.begin() + at))
      break;
    at += p.size();
  }
  EXPECT_EQ(n, stream.sent.size())
      << "packet " << n << " of " << stream.sent.size() << " should be "
      << describe(stream.sent[n].data(), stream.sent[n].size()) << "; arrived: "
      << describe(stream.got.data() + at, stream.got.size() - at);
  EXPECT_EQ(stream.got.size(), total) << "bytes received against bytes sent";
}
