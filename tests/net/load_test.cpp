// Sixty clients on loopback, each sending a stream of well-formed moves and
// malformed blocks while the server polls and broadcasts. Every client keeps
// one block in flight at a time, so each block is settled by its own answer:
// a malformed block by its errorReply (an incomplete one after the server's
// one-second wait), a move by the server's delta broadcast that acknowledges
// it.
//
// The soak run (not part of the normal suite) plays the same game for
// minutes with clients that leave at random and come back, and checks that
// the process's descriptors and heap stay flat:
//   ATOLL_NET_SOAK=300 ./tests/test_net --gtest_filter='Load.Soak*'
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "heap.h"
#include "net/connection.h"
#include "net/netobjects.h"
#include "net/sockets.h"
#include "net_support.h"

namespace {
using Clock = std::chrono::steady_clock;

const int kClients = 60;

// The acknowledgement of a move: the player id and the speed it now has.
gDelta_data ack(uint16_t id, double speed) {
  gDelta_data d{};
  d.bytes[0] = static_cast<uint8_t>(id);
  d.bytes[1] = static_cast<uint8_t>(id >> 8);
  std::memcpy(d.bytes + 8, &speed, sizeof speed);
  return d;
}

// Written by its client's thread; the server thread reads only `done`, the
// test reads the rest after joining.
struct Tally {
  std::atomic<bool> done{false}; // past its rounds, or failed
  int movesSent = 0, movesAcked = 0;
  int malformedSent = 0, malformedAnswered = 0;
  int strayReplies = 0;
  int sessions = 0;
  std::string failure;
  double lastHeading = 0.0, lastSpeed = 0.0;
};

// Reads whole packets from the server's stream.
class PacketReader {
public:
  explicit PacketReader(client &c) : c_(c) {}
  // The next packet; empty on time-out, end of stream or an unknown kind.
  std::vector<uint8_t> next() {
    for (;;) {
      size_t need = framedLength(pending_.data(), pending_.size());
      if (need == notAPacket || need == unframed)
        return {};
      if (need && pending_.size() >= need) {
        std::vector<uint8_t> p(pending_.begin(), pending_.begin() + need);
        pending_.erase(pending_.begin(), pending_.begin() + need);
        return p;
      }
      uint8_t chunk[2048];
      int got = c_.recv(chunk, sizeof chunk);
      if (got <= 0)
        return {};
      pending_.insert(pending_.end(), chunk, chunk + got);
    }
  }

private:
  client &c_;
  std::vector<uint8_t> pending_;
};

// One malformed block of the given sort, drawn from gen.
std::vector<uint8_t> malformed(int sort, uint16_t id, std::minstd_rand &gen) {
  std::vector<uint8_t> p = movePacket(id, 0.5, 1.0);
  switch (sort) {
  case 0: // wrong marker
    p[0] = static_cast<uint8_t>('A' + gen() % 26);
    break;
  case 1: // a byte changed after sealing
    p[12 + gen() % 24] ^= static_cast<uint8_t>(1 + gen() % 255);
    break;
  case 2: // a sealed but short move: answered once its second is up
    p.resize(12 + gen() % 24);
    p[6] = 0;
    seal(p);
    break;
  default: // shorter than a header: the same
    p.resize(1 + gen() % 11);
    break;
  }
  return p;
}

// How a client plays: how many rounds at most, until when, and how likely
// it is to leave after each round (0: never).
struct Plan {
  int rounds;
  Clock::time_point deadline;
  int leaveOneIn;
};

// Plays rounds on one connection: sends a block and waits for its answer.
// Returns true when a random draw ended the session early.
bool playSession(client &c, PacketReader &reader, uint16_t id,
                 std::minstd_rand &gen, const Plan &plan,
                 const std::atomic<bool> &stop, Tally &t) {
  for (int round = 0;
       round < plan.rounds && Clock::now() < plan.deadline && !stop; round++) {
    bool good = gen() % 2 == 0;
    double heading = id * 0.01 + round * 0.001;
    double speed = t.lastSpeed + 1.0; // never repeats, so each ack is distinct
    std::vector<uint8_t> block =
        good ? movePacket(id, heading, speed)
             : malformed(static_cast<int>(gen() % 4), id, gen);
    c.send(block.data(), block.size());
    (good ? t.movesSent : t.malformedSent)++;

    for (bool settled = false; !settled;) {
      std::vector<uint8_t> p = reader.next();
      if (p.empty())
        throw gException("no answer in round " + std::to_string(round));
      if (p[1] == errorReply) {
        if (good)
          t.strayReplies++;
        else
          settled = true, t.malformedAnswered++;
        continue;
      }
      gDelta_data mine = ack(id, speed);
      for (size_t r = 0; r < p[7] && good && !settled; r++)
        if (std::memcmp(p.data() + 12 + 16 * r, mine.bytes, 16) == 0)
          settled = true, t.movesAcked++;
    }
    if (good)
      t.lastHeading = heading, t.lastSpeed = speed;
    if (plan.leaveOneIn && gen() % plan.leaveOneIn == 0)
      return true;
  }
  return false;
}

// One client of the load test: a single session, then reading the
// broadcasts until the server stops, so that it is never closed for not
// reading.
void runClient(int index, int port, Plan plan, std::atomic<bool> &stop,
               Tally &t) {
  try {
    client c;
    c.connect("127.0.0.1", std::to_string(port).c_str());
    setReceiveTimeout(c.sock, kHangMs);
    PacketReader reader(c);
    std::minstd_rand gen(static_cast<unsigned>(index + 1));
    playSession(c, reader, static_cast<uint16_t>(index + 1), gen, plan, stop,
                t);
    t.done = true;
    while (!stop)
      if (!staysQuiet(c.sock, 20) && reader.next().empty())
        break;
  } catch (const gException &e) {
    t.failure = e.what();
  }
  t.done = true;
}

// One client of the soak: sessions until stop, each ended at random in one
// of the ways a real client goes away.
void runSoakClient(int index, int port, unsigned seed, std::atomic<bool> &stop,
                   Tally &t) {
  std::minstd_rand gen(seed);
  uint16_t id = static_cast<uint16_t>(index + 1);
  Plan plan{1 << 30, Clock::time_point::max(), 16};
  try {
    while (!stop) {
      client c;
      c.connect("127.0.0.1", std::to_string(port).c_str());
      setReceiveTimeout(c.sock, kHangMs);
      PacketReader reader(c);
      t.sessions++;
      if (!playSession(c, reader, id, gen, plan, stop, t))
        break;
      switch (gen() % 3) {
      case 0: // an orderly close, by the destructor
        break;
      case 1: { // a reset: closed at once, without the orderly shutdown
        resetOnClose(c.sock);
        netsys::close(c.sock);
        c.sock = -1;
        c.connected = 0;
        break;
      }
      default: { // gone halfway through a move
        std::vector<uint8_t> m = movePacket(id, 0.0, 1.0);
        c.send(m.data(), 1 + gen() % 34);
        break;
      }
      }
    }
  } catch (const gException &e) {
    t.failure = e.what();
  }
  t.done = true;
}

// A game with a player for every client, and its server.
struct LoadServer {
  gamestate_t game{0, "load"};
  server srv;
  std::vector<double> acked = std::vector<double>(kClients, 0.0);
  std::vector<std::string> errors; // what poll threw

  LoadServer() {
    for (int i = 0; i < kClients; i++) {
      game.players.emplace_back(0);
      game.players.back().id = static_cast<uint16_t>(i + 1);
    }
    srv.setGame(&game);
    srv.listen("0");
  }
  // Polls and acknowledges every changed motion with a delta broadcast
  // until done() holds or the time is up.
  template <class F> void serve(Clock::time_point until, F done) {
    while (Clock::now() < until && !done()) {
      try {
        srv.poll();
      } catch (const gException &e) {
        errors.push_back(e.what());
      }
      for (const playerstate_t &p : game.players)
        if (p.motion.y != acked[p.id - 1]) {
          acked[p.id - 1] = p.motion.y;
          game.deltas.push_back(ack(p.id, p.motion.y));
        }
      srv.sendDeltas();
    }
  }
  // Polls until every client that hung up is marked, then lets a broadcast
  // remove the entries.
  void tidy() {
    pollUntil(srv, [&] {
      for (const cInfo &c : srv.clients)
        if (c.connected)
          return false;
      return true;
    });
    srv.send("bye", 3);
  }
};

bool allDone(const std::vector<Tally> &tallies) {
  for (const Tally &t : tallies)
    if (!t.done)
      return false;
  return true;
}

// Checks each client's rounds were all settled; returns the moves sent.
int expectSettled(const std::vector<Tally> &tallies, const gamestate_t &game) {
  int moves = 0;
  for (int i = 0; i < kClients; i++) {
    const Tally &t = tallies[i];
    EXPECT_EQ(t.failure, "") << "client " << i;
    EXPECT_EQ(t.movesAcked, t.movesSent) << "client " << i;
    EXPECT_EQ(t.malformedAnswered, t.malformedSent) << "client " << i;
    EXPECT_EQ(t.strayReplies, 0) << "client " << i;
    if (t.movesSent) {
      EXPECT_EQ(game.players[i].motion.x, t.lastHeading) << "client " << i;
      EXPECT_EQ(game.players[i].motion.y, t.lastSpeed) << "client " << i;
    }
    moves += t.movesSent;
  }
  return moves;
}
} // namespace

TEST(Load, SixtyClientsSendGoodAndMalformedBlocks) {
  LoadServer ls;
  // Each client plays its rounds whatever they take: a busy machine makes
  // the test longer, never different. The deadline below is a hang's.
  const int rounds = 8;
  Plan plan{rounds, Clock::time_point::max(), 0};
  std::vector<Tally> tallies(kClients);
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; i++)
    threads.emplace_back(runClient, i, ls.srv.localPort(), plan, std::ref(stop),
                         std::ref(tallies[i]));

  StderrCapture capture;
  ls.serve(Clock::now() + std::chrono::seconds(300),
           [&] { return allDone(tallies); });
  std::string err = capture.stop();
  stop = true;
  for (std::thread &t : threads)
    t.join();

  EXPECT_TRUE(ls.errors.empty()) << ls.errors.front();
  int moves = expectSettled(tallies, ls.game);
  int malformed = 0;
  for (const Tally &t : tallies)
    malformed += t.malformedSent;
  EXPECT_GT(moves, kClients);
  EXPECT_GT(malformed, kClients);
  for (int i = 0; i < kClients; i++)
    EXPECT_EQ(tallies[i].movesSent + tallies[i].malformedSent, rounds)
        << "client " << i << " played every round";
  EXPECT_EQ(countLines(err, "INFO: Got player move"), moves);

  // The clients have hung up: the server notices and the broadcast tidies.
  ls.tidy();
  EXPECT_TRUE(ls.srv.clients.empty());
}

TEST(Load, SoakWithRandomDisconnectsKeepsDescriptorsAndMemoryFlat) {
  const char *setting = std::getenv("ATOLL_NET_SOAK");
  if (!setting)
    GTEST_SKIP() << "a soak run: set ATOLL_NET_SOAK to its length in seconds";
  const int total = std::max(60, std::atoi(setting));
  const int laps = std::max(2, total / 30);
  const auto lapTime = std::chrono::seconds(total / laps);

  LoadServer ls;
  size_t baseDescriptors = 0, baseHeap = 0;
  int moves = 0, sessions = 0, resets = 0;
  for (int lap = 0; lap < laps; lap++) {
    std::vector<Tally> tallies(kClients);
    for (int i = 0; i < kClients; i++)    // so that every move differs from the
      tallies[i].lastSpeed = ls.acked[i]; // last one acknowledged
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; i++)
      threads.emplace_back(runSoakClient, i, ls.srv.localPort(),
                           static_cast<unsigned>(lap * kClients + i + 1),
                           std::ref(stop), std::ref(tallies[i]));
    StderrCapture capture;
    ls.errors.clear();
    ls.serve(Clock::now() + lapTime, [] { return false; });
    stop = true;
    // Clients finish their last round while the server still serves them.
    ls.serve(Clock::now() + std::chrono::seconds(10),
             [&] { return allDone(tallies); });
    std::string err = capture.stop();
    for (std::thread &t : threads)
      t.join();

    int lapMoves = expectSettled(tallies, ls.game);
    EXPECT_EQ(countLines(err, "INFO: Got player move"), lapMoves)
        << "lap " << lap;
    for (const std::string &e : ls.errors) {
      EXPECT_EQ(e, "recv failed.") << "lap " << lap << ": only resets";
      resets++;
    }
    moves += lapMoves;
    for (const Tally &t : tallies)
      sessions += t.sessions;
    err.clear();
    err.shrink_to_fit();

    ls.tidy();
    EXPECT_TRUE(ls.srv.clients.empty()) << "lap " << lap;
    size_t descriptors = openDescriptors();
    size_t heap = heapInUse();
    std::printf("lap %d: %d moves, %zu descriptors, %zu heap bytes in use\n",
                lap, lapMoves, descriptors, heap);
    if (lap == 0) {
      baseDescriptors = descriptors;
      baseHeap = heap;
      continue;
    }
    EXPECT_EQ(descriptors, baseDescriptors) << "lap " << lap;
    EXPECT_LT(heap, baseHeap + (1u << 20)) << "lap " << lap;
  }
  std::printf("%d laps: %d moves, %d sessions, %d resets\n", laps, moves,
              sessions, resets);
  EXPECT_GT(sessions, laps * kClients) << "clients left and came back";
}
