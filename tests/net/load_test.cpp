// Sixty clients on loopback, each sending a stream of well-formed moves and
// malformed blocks while the server polls and broadcasts. Every client keeps
// one block in flight at a time, so TCP never merges two of them into one
// receive: a malformed block is settled by its errorReply, a move by the
// server's delta broadcast that acknowledges it.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/connection.h"
#include "net/netobjects.h"
#include "net_support.h"

namespace {
using Clock = std::chrono::steady_clock;

const int kClients = 60;
const int kRounds = 40;
const auto kSendingTime = std::chrono::seconds(4);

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
      size_t need = wanted();
      if (need && pending_.size() >= need) {
        std::vector<uint8_t> p(pending_.begin(), pending_.begin() + need);
        pending_.erase(pending_.begin(), pending_.begin() + need);
        return p;
      }
      if (need == 0 && pending_.size() >= 12)
        return {}; // neither a reply nor a delta batch
      uint8_t chunk[2048];
      int got = c_.recv(chunk, sizeof chunk);
      if (got <= 0)
        return {};
      pending_.insert(pending_.end(), chunk, chunk + got);
    }
  }

private:
  size_t wanted() const {
    if (pending_.size() < 12 || pending_[0] != 0x23)
      return 0;
    if (pending_[1] == errorReply)
      return errorReplySize;
    if (pending_[1] == deltaBatch)
      return 12 + 16 * size_t(pending_[7]);
    return 0;
  }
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
  case 2: // a sealed but short move
    p.resize(12 + gen() % 24);
    p[6] = 0;
    seal(p);
    break;
  default: // shorter than a header
    p.resize(1 + gen() % 11);
    break;
  }
  return p;
}

void runClient(int index, int port, std::atomic<bool> &stop, Tally &t) {
  try {
    client c;
    c.connect("127.0.0.1", std::to_string(port).c_str());
    setReceiveTimeout(c.sock, 5000);
    PacketReader reader(c);
    std::minstd_rand gen(static_cast<unsigned>(index + 1));
    uint16_t id = static_cast<uint16_t>(index + 1);
    auto deadline = Clock::now() + kSendingTime;

    for (int round = 0; round < kRounds && Clock::now() < deadline; round++) {
      bool good = gen() % 2 == 0;
      double heading = index * 0.01 + round * 0.001;
      double speed = round + 1.0; // never repeats, so each ack is distinct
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
    }
    t.done = true;
    // Keep reading the broadcasts until the server stops, so that it never
    // blocks on a full socket.
    while (!stop)
      if (!staysQuiet(c.sock, 20) && reader.next().empty())
        break;
  } catch (const gException &e) {
    t.failure = e.what();
  }
  t.done = true;
}
} // namespace

TEST(Load, SixtyClientsSendGoodAndMalformedBlocks) {
  gamestate_t game(0, "load");
  for (int i = 0; i < kClients; i++) {
    game.players.emplace_back(0);
    game.players.back().id = static_cast<uint16_t>(i + 1);
  }
  server srv;
  srv.setGame(&game);
  srv.listen("0");

  std::vector<Tally> tallies(kClients);
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; i++)
    threads.emplace_back(runClient, i, srv.localPort(), std::ref(stop),
                         std::ref(tallies[i]));

  StderrCapture capture;
  std::vector<double> acked(kClients, 0.0);
  std::vector<std::string> serverErrors;
  auto hardStop = Clock::now() + kSendingTime + std::chrono::seconds(8);
  auto clientsDone = [&] {
    for (const Tally &t : tallies)
      if (!t.done)
        return false;
    return true;
  };
  while (Clock::now() < hardStop && !clientsDone()) {
    try {
      srv.poll();
    } catch (const gException &e) {
      serverErrors.push_back(e.what());
    }
    for (const playerstate_t &p : game.players)
      if (p.motion.y != acked[p.id - 1]) {
        acked[p.id - 1] = p.motion.y;
        game.deltas.push_back(ack(p.id, p.motion.y));
      }
    srv.sendDeltas();
  }
  std::string err = capture.stop();
  stop = true;
  for (std::thread &t : threads)
    t.join();

  EXPECT_TRUE(serverErrors.empty()) << serverErrors.front();
  int moves = 0, malformed = 0;
  for (int i = 0; i < kClients; i++) {
    const Tally &t = tallies[i];
    EXPECT_EQ(t.failure, "") << "client " << i;
    EXPECT_EQ(t.movesAcked, t.movesSent) << "client " << i;
    EXPECT_EQ(t.malformedAnswered, t.malformedSent) << "client " << i;
    EXPECT_EQ(t.strayReplies, 0) << "client " << i;
    EXPECT_EQ(game.players[i].motion.x, t.lastHeading) << "client " << i;
    EXPECT_EQ(game.players[i].motion.y, t.lastSpeed) << "client " << i;
    moves += t.movesSent;
    malformed += t.malformedSent;
  }
  EXPECT_GT(moves, kClients);
  EXPECT_GT(malformed, kClients);
  EXPECT_EQ(countLines(err, "INFO: Got player move"), moves);

  // The clients have hung up: the server notices and the broadcast tidies.
  pollUntil(srv, [&] {
    for (const cInfo &c : srv.clients)
      if (c.connected)
        return false;
    return true;
  });
  srv.send("bye", 3);
  EXPECT_TRUE(srv.clients.empty());
}
