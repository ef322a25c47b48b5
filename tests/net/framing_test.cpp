// The server reads a byte stream and cuts it into packets by their kinds'
// lengths: several packets in one write, one packet in many writes, a packet
// followed by noise, a packet of a kind whose length is not known here.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "elapsed.h"
#include "net/connection.h"
#include "net/netobjects.h"
#include "net/sockets.h"
#include "net_support.h"

namespace {
using std::chrono::milliseconds;

const char kMoveLine[] = "INFO: Got player move";

std::vector<uint8_t> join(std::vector<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const std::vector<uint8_t> &p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::vector<uint8_t> slice(const std::vector<uint8_t> &p, size_t from,
                           size_t to) {
  return std::vector<uint8_t>(p.begin() + from, p.begin() + to);
}

std::vector<uint8_t> text(const std::string &s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// A sealed packet of any kind: the header, `count` at offset 7, then `body`
// bytes of zeros.
std::vector<uint8_t> sealedPacket(uint8_t kind, uint8_t count, size_t body) {
  std::vector<uint8_t> p(12 + body, 0);
  p[0] = 0x23;
  p[1] = kind;
  p[7] = count;
  seal(p);
  return p;
}

// Counts the whole errorReplies waiting on fd, reading until it is quiet.
int repliesWaiting(int fd) {
  int replies = 0;
  uint8_t reply[24];
  while (!staysQuiet(fd, 100) && readExactly(fd, reply, sizeof reply)) {
    EXPECT_EQ(reply[0], 0x23);
    EXPECT_EQ(reply[1], 1);
    replies++;
  }
  return replies;
}

// A game with players 1 and 2 served by a server with one client whose
// small writes leave at once.
struct Stream {
  gamestate_t game{0, "beach"};
  Session s{1};

  Stream() {
    for (uint16_t id : {1, 2}) {
      game.players.emplace_back(0);
      game.players.back().id = id;
    }
    s.srv.setGame(&game);
    netsys::setNoDelay(sock());
  }
  int sock() { return s.clients[0]->sock; }
  // One write, then one poll: loopback hands the bytes over before send
  // returns, so the poll receives exactly this write (1024 bytes at most).
  void write(const std::vector<uint8_t> &bytes) {
    ASSERT_EQ(s.clients[0]->send(bytes.data(), bytes.size()),
              static_cast<int>(bytes.size()));
    s.srv.poll();
  }
  double speedOf(size_t player) const { return game.players[player].motion.y; }
};
} // namespace

TEST(Framing, CutsTheStreamIntoPacketsByTheirLengths) {
  const std::vector<uint8_t> a = movePacket(1, 0.5, 0.25);
  const std::vector<uint8_t> b = movePacket(2, 1.5, 0.75);
  std::vector<uint8_t> damaged = a;
  damaged[30] ^= 0x10;
  // A kind from a newer peer, with no length known here.
  const std::vector<uint8_t> newer = sealedPacket(99, 0, 24);
  std::vector<uint8_t> newerDamaged = newer;
  newerDamaged[20] ^= 0x01;

  struct Case {
    std::string name;
    std::vector<std::vector<uint8_t>> writes;
    double speed1, speed2; // the players' speeds afterwards
    int moves, replies;
  };
  std::vector<Case> cases = {
      {"two moves in one write", {join({a, b})}, 0.25, 0.75, 2, 0},
      {"a move in two pieces",
       {slice(a, 0, 20), slice(a, 20, 36)},
       0.25,
       0,
       1,
       0},
      {"a move followed by garbage",
       {join({a, text("garbage!")})},
       0.25,
       0,
       1,
       1},
      {"a sealed delta batch and a move",
       {join({sealedPacket(21, 2, 32), b})},
       0,
       0.75,
       1,
       0},
      // After a bad packet no boundary can be trusted: all buffered bytes go.
      {"a damaged move then a good one", {join({damaged, b})}, 0, 0, 0, 1},
      // A packet of an unknown kind is everything held from its marker on:
      // alone and sound it is ignored without an answer...
      {"an unknown kind", {newer}, 0, 0, 0, 0},
      {"a move then an unknown kind", {join({a, newer})}, 0.25, 0, 1, 0},
      {"an unknown kind then a move in the next write",
       {newer, b},
       0,
       0.75,
       1,
       0},
      // ... but a move behind it in the same write is part of it, and the
      // whole fails its checksum, as does a damaged one alone.
      {"an unknown kind then a move", {join({newer, b})}, 0, 0, 0, 1},
      {"a damaged unknown kind", {newerDamaged}, 0, 0, 0, 1},
      {"a delta batch of 64 records",
       {sealedPacket(21, 64, 0), b},
       0,
       0.75,
       1,
       1},
  };
  std::vector<std::vector<uint8_t>> bytewise;
  for (size_t i = 0; i < a.size(); i++)
    bytewise.push_back(slice(a, i, i + 1));
  cases.push_back({"a move one byte at a time", bytewise, 0.25, 0, 1, 0});

  for (const Case &c : cases) {
    Stream st;
    StderrCapture capture;
    for (const std::vector<uint8_t> &w : c.writes)
      st.write(w);
    std::string err = capture.stop();
    EXPECT_EQ(countLines(err, kMoveLine), c.moves) << c.name;
    EXPECT_EQ(st.speedOf(0), c.speed1) << c.name;
    EXPECT_EQ(st.speedOf(1), c.speed2) << c.name;
    EXPECT_EQ(repliesWaiting(st.sock()), c.replies) << c.name;
    EXPECT_EQ(st.s.srv.clients[0].connected, 1) << c.name;
  }
}

TEST(Framing, AnIncompletePacketIsAnsweredAfterOneSecondAndTheStreamGoesOn) {
  Stream st;
  std::vector<uint8_t> a = movePacket(1, 0.5, 0.25);
  auto start = std::chrono::steady_clock::now();
  st.write(slice(a, 0, 20));
  ASSERT_TRUE(pollUntil(
      st.s.srv, [&] { return !staysQuiet(st.sock(), 0); }, 5))
      << "no answer to a torn move";
  double waited = secondsSince(start);
  // Not answered before its second is up; how soon after is the stepped
  // clock's to check (TakePackets.AnIncompletePacketWaitsOneSecond...).
  EXPECT_GE(waited, 0.95);
  EXPECT_EQ(repliesWaiting(st.sock()), 1);
  EXPECT_EQ(st.speedOf(0), 0.0);

  // The torn bytes are gone: the next move stands on its own.
  StderrCapture capture;
  st.write(a);
  EXPECT_EQ(countLines(capture.stop(), kMoveLine), 1);
  EXPECT_EQ(st.speedOf(0), 0.25);
  EXPECT_EQ(repliesWaiting(st.sock()), 0);
}

// takePackets on its own, with the clock in the test's hands.
TEST(TakePackets, AnIncompletePacketWaitsOneSecondFromItsFirstByte) {
  using clock = std::chrono::steady_clock;
  const clock::time_point t0{std::chrono::hours(1)};
  const std::vector<uint8_t> a = movePacket(1, 0.5, 0.25);
  gamestate_t game(0, "beach");
  game.players.emplace_back(0);
  game.players[0].id = 1;

  struct Step {
    int at_ms;
    size_t from, to; // bytes of `a` arriving now (none when equal)
  };
  struct Case {
    const char *name;
    std::vector<Step> steps;
    bool applied;
  } cases[] = {
      {"completed just in time", {{0, 0, 10}, {999, 10, 36}}, true},
      {"still waiting at 999 ms", {{0, 0, 10}, {999, 0, 0}}, false},
      {"the wait counts from the first byte",
       {{0, 0, 10}, {600, 10, 30}, {1000, 0, 0}},
       false},
  };
  for (const Case &c : cases) {
    cInfo from{};
    game.players[0].motion = vec2();
    StderrCapture capture;
    for (const Step &s : c.steps)
      takePackets(&game, from, a.data() + s.from, s.to - s.from,
                  t0 + milliseconds(s.at_ms));
    capture.stop();
    EXPECT_EQ(game.players[0].motion.y == 0.25, c.applied) << c.name;
    bool answered = !c.applied && c.steps.back().at_ms >= 1000;
    EXPECT_EQ(from.out.size(), answered ? 24u : 0u) << c.name;
    EXPECT_EQ(from.in.empty(), answered || c.applied) << c.name;
  }

  // A move completed at 900 ms with the first 10 bytes of the next: those
  // wait their own second, counted from 900 ms.
  cInfo from{};
  std::vector<uint8_t> twice = join({a, a});
  StderrCapture capture;
  takePackets(&game, from, twice.data(), 10, t0);
  takePackets(&game, from, twice.data() + 10, 36, t0 + milliseconds(900));
  takePackets(&game, from, nullptr, 0, t0 + milliseconds(1899));
  EXPECT_EQ(from.in.size(), 10u);
  EXPECT_TRUE(from.out.empty());
  takePackets(&game, from, nullptr, 0, t0 + milliseconds(1900));
  EXPECT_TRUE(from.in.empty());
  EXPECT_EQ(from.out.size(), 24u);
  EXPECT_EQ(countLines(capture.stop(), kMoveLine), 1);
}

TEST(FramedLength, KnowsEachKindsLengthFromItsHeader) {
  struct Case {
    std::vector<uint8_t> bytes;
    size_t length;
  } cases[] = {
      {{}, 0},
      {{0x23}, 0},
      {{0x24}, notAPacket},
      {{0x23, 50}, 36},
      {{0x23, 1}, 24},
      {{0x23, 21, 0, 0, 0, 0, 0}, 0}, // the count not yet here
      {{0x23, 21, 0, 0, 0, 0, 0, 0}, 12},
      {{0x23, 21, 0, 0, 0, 0, 0, 63}, 1020},
      {{0x23, 21, 0, 0, 0, 0, 0, 64}, notAPacket},
      {{0x23, 2}, unframed},
      {{0x23, 49}, unframed},
      {{0x23, 99, 0, 0, 0, 0, 0, 0}, unframed},
  };
  for (const Case &c : cases)
    EXPECT_EQ(framedLength(c.bytes.data(), c.bytes.size()), c.length)
        << testing::PrintToString(c.bytes);
}
