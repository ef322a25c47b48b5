#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "net/connection.h"
#include "net/netobjects.h"
#include "net_support.h"

namespace {
const char kMoveLine[] = "INFO: Got player move";

std::vector<uint8_t> bytesOf(const std::string &s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// The 12-byte kind-50 packet that is only a header.
std::vector<uint8_t> headerOnlyMove() {
  std::vector<uint8_t> p(12, 0);
  p[0] = 0x23;
  p[1] = 50;
  seal(p);
  return p;
}

// Takes one reply from the front of a client's queue and checks it is the
// 24-byte errorReply, code 0.
void expectErrorReply(std::vector<uint8_t> &queue, const std::string &context) {
  ASSERT_GE(queue.size(), 24u) << context;
  EXPECT_EQ(queue[0], 0x23) << context;
  EXPECT_EQ(queue[1], 1) << context;
  for (int i = 2; i < 24; i++)
    EXPECT_EQ(queue[i], 0) << context << ", byte " << i;
  queue.erase(queue.begin(), queue.begin() + 24);
}
} // namespace

TEST(PacketChecksum, ComplementsTheByteSum) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint8_t checksum;
  } cases[] = {
      {bytesOf("abc"), 0xD9},    // sum 0x26
      {{}, 0xFF},                // empty: sum 0
      {{0xFF, 0x01}, 0xFF},      // the sum wraps at 256
      {{0x80, 0x80, 0x01}, 0xFE} // and wraps again
  };
  for (const Case &c : cases)
    EXPECT_EQ(packetChecksum(c.bytes.data(), c.bytes.size()), c.checksum);
  std::vector<uint8_t> abc = bytesOf("abc");
  EXPECT_EQ(static_cast<uint8_t>(~packetChecksum(abc.data(), 3)), 0x26);
}

TEST(CheckPacket, AcceptsASealedPacketAndRejectsAnyChangedByte) {
  std::vector<uint8_t> p = headerOnlyMove();
  EXPECT_EQ(p[6], static_cast<uint8_t>(~(0x23 + 50)));
  ASSERT_TRUE(checkPacket(p.data(), p.size()));
  for (size_t at = 0; at < p.size(); at++)
    for (int delta = 1; delta < 256; delta++) {
      std::vector<uint8_t> changed = p;
      changed[at] = static_cast<uint8_t>(changed[at] + delta);
      EXPECT_FALSE(checkPacket(changed.data(), changed.size()))
          << "byte " << at << " + " << delta;
    }
  std::vector<uint8_t> move = movePacket(3, 0.5, 0.25);
  EXPECT_TRUE(checkPacket(move.data(), move.size()));
}

TEST(CheckPacket, RejectsBlocksShorterThanAHeader) {
  for (size_t length = 0; length < 12; length++) {
    std::vector<uint8_t> p(length + 1, 0);
    p[0] = 0x23;
    if (length > 6)
      p[6] = packetChecksum(p.data(), length);
    EXPECT_FALSE(checkPacket(p.data(), length)) << length;
  }
}

TEST(NetHeader, WritesLittleEndianFieldsAtTheirOffsets) {
  netHeader h;
  h.kind = 21;
  h.reserved1 = 0x0102;
  h.reserved2 = 0x0304;
  h.checksum = 0xAB;
  h.count = 63;
  h.reserved3 = 0x05060708;
  uint8_t out[12];
  h.write(out);
  const uint8_t expected[12] = {0x23, 21, 0x02, 0x01, 0x04, 0x03,
                                0xAB, 63, 0x08, 0x07, 0x06, 0x05};
  EXPECT_EQ(0, std::memcmp(out, expected, 12));
  netHeader back = netHeader::read(out);
  EXPECT_EQ(back.reserved1, 0x0102);
  EXPECT_EQ(back.reserved2, 0x0304);
  EXPECT_EQ(back.reserved3, 0x05060708u);
  EXPECT_EQ(back.count, 63);
}

TEST(MakeErrorReply, FillsTwentyFourBytesOnlyWhenTheyFit) {
  struct Case {
    size_t capacity;
    size_t length;
  } cases[] = {{0, 0}, {12, 0}, {13, 0}, {23, 0}, {24, 24}, {64, 24}};
  for (const Case &c : cases) {
    std::vector<uint8_t> buffer(64, 0xEE);
    EXPECT_EQ(makeErrorReply(buffer.data(), c.capacity, 7), c.length)
        << c.capacity;
    if (c.length == 0) {
      EXPECT_EQ(buffer[0], 0xEE)
          << "nothing written at capacity " << c.capacity;
      continue;
    }
    EXPECT_EQ(buffer[0], 0x23);
    EXPECT_EQ(buffer[1], 1);
    EXPECT_EQ(buffer[12], 7);
    for (int i : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 23})
      EXPECT_EQ(buffer[i], 0) << i;
    EXPECT_EQ(buffer[24], 0xEE) << "nothing past the reply";
  }
}

class HandleMessage : public ::testing::Test {
protected:
  cInfo from{};
  gamestate_t game{0, "atoll"};

  void SetUp() override {
    for (uint16_t id : {7, 8, 7, 0x0107}) {
      game.players.emplace_back(0);
      game.players.back().id = id;
    }
  }
  // Hands a block to the server side and returns the error stream's text.
  std::string deliver(const std::vector<uint8_t> &block, gamestate_t *state) {
    StderrCapture capture;
    handleMessage(state, from, block.data(), block.size());
    return capture.stop();
  }
};

TEST_F(HandleMessage, AnswersEveryMalformedBlockAndChangesNothing) {
  struct Case {
    std::string name;
    std::vector<uint8_t> block;
  };
  std::vector<Case> cases = {
      {"text", bytesOf("hello world")},
      {"one byte", {0x24}},
      {"marker only", {0x23}},
      {"empty block", {}},
  };
  std::vector<uint8_t> header = headerOnlyMove();
  for (size_t at = 0; at < header.size(); at++) {
    std::vector<uint8_t> changed = header;
    changed[at] ^= 0x5A;
    cases.push_back(
        {"header byte " + std::to_string(at) + " changed", changed});
  }
  std::vector<uint8_t> move = movePacket(7, 1.0, 0.5);
  for (size_t at : {12, 20, 27, 35}) {
    std::vector<uint8_t> changed = move;
    changed[at] ^= 0x01;
    cases.push_back({"move byte " + std::to_string(at) + " changed", changed});
  }
  for (size_t length : {12, 13, 20, 35}) {
    std::vector<uint8_t> shortMove(move.begin(), move.begin() + length);
    shortMove[6] = 0;
    seal(shortMove);
    cases.push_back(
        {"sealed move of " + std::to_string(length) + " bytes", shortMove});
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  cases.push_back({"NaN speed", movePacket(7, 0.0, nan)});
  cases.push_back({"infinite heading", movePacket(7, inf, 0.1)});

  for (const Case &c : cases) {
    std::string err = deliver(c.block, &game);
    expectErrorReply(from.out, c.name);
    EXPECT_EQ(countLines(err, kMoveLine), 0) << c.name;
    for (const playerstate_t &p : game.players)
      EXPECT_EQ(p.motion.y, 0.0) << c.name;
  }
  EXPECT_TRUE(from.out.empty()) << "one reply per block";
}

TEST_F(HandleMessage, MoveSetsTheMotionOfEveryPlayerWithItsId) {
  std::string err = deliver(movePacket(7, 1.25, 0.5), &game);
  EXPECT_EQ(countLines(err, kMoveLine), 1);
  EXPECT_EQ(err, std::string(kMoveLine) + "\n");
  // Both bytes of the id count: 0x0107 is not player 7.
  deliver(movePacket(0x0107, 2.5, 0.25), &game);
  for (const playerstate_t &p : game.players) {
    vec2 expected = p.id == 7        ? vec2(1.25, 0.5)
                    : p.id == 0x0107 ? vec2(2.5, 0.25)
                                     : vec2();
    EXPECT_EQ(p.motion.x, expected.x) << p.id;
    EXPECT_EQ(p.motion.y, expected.y) << p.id;
  }
  EXPECT_TRUE(from.out.empty()) << "a good move draws no reply";
}

TEST_F(HandleMessage, MoveWithoutAMatchingPlayerOrGameStillReports) {
  struct Case {
    const char *name;
    gamestate_t *state;
  } cases[] = {{"unknown id", &game}, {"no game state", nullptr}};
  for (const Case &c : cases) {
    std::string err = deliver(movePacket(999, 2.0, 0.1), c.state);
    EXPECT_EQ(countLines(err, kMoveLine), 1) << c.name;
  }
  for (const playerstate_t &p : game.players)
    EXPECT_EQ(p.motion.y, 0.0);
  EXPECT_TRUE(from.out.empty());
}

TEST_F(HandleMessage, IgnoresSealedPacketsOfOtherKinds) {
  for (uint8_t kind : {1, 21, 49, 51}) {
    std::vector<uint8_t> p = movePacket(7, 1.0, 1.0);
    p[1] = kind;
    p[6] = 0;
    seal(p);
    std::string err = deliver(p, &game);
    EXPECT_EQ(countLines(err, kMoveLine), 0) << int(kind);
  }
  for (const playerstate_t &p : game.players)
    EXPECT_EQ(p.motion.y, 0.0);
  EXPECT_TRUE(from.out.empty());
}

TEST(GameState, MapNameOfAtMostFiftyCharacters) {
  std::string fifty(50, 'm');
  gamestate_t game(1234, fifty.c_str());
  EXPECT_EQ(std::string(game.mapName), fifty);
  EXPECT_EQ(game.simTime, 1234u);
  EXPECT_EQ(game.state, 0);
  EXPECT_EQ(game.kind(), 0);
  EXPECT_EQ(game.netOp1(1, 2), 0);
  EXPECT_TRUE(game.players.empty());
  EXPECT_TRUE(game.deltas.empty());

  EXPECT_STREQ(gamestate_t(0, "").mapName, "");
  EXPECT_STREQ(gamestate_t(0, nullptr).mapName, "");

  std::string fiftyOne(51, 'm');
  try {
    gamestate_t tooLong(0, fiftyOne.c_str());
    FAIL() << "a 51-character name was accepted";
  } catch (const gException &e) {
    EXPECT_STREQ(e.what(), "ERROR: Map name length exceeds max len.");
  }
}

TEST(PlayerState, StartsAtRestWithItsShapes) {
  playerstate_t p(500);
  EXPECT_EQ(p.simTime, 500u);
  EXPECT_EQ(p.id, 0);
  EXPECT_EQ(p.energy, 0);
  EXPECT_EQ(p.kills, 0);
  EXPECT_EQ(p.actionState, 0);
  for (uint8_t a : p.abilities)
    EXPECT_EQ(a, 0);
  EXPECT_EQ(p.kind(), 2);
  EXPECT_EQ(p.netOp3(4, 5), 0);
  EXPECT_EQ(p.bounds.type, 1);
  EXPECT_EQ(p.bounds.c, 1.0);
  EXPECT_EQ(p.bounds.d, 0.0);
  // Heading 0 looks along +y, which is -Z in the collision plane.
  EXPECT_EQ(p.reach.type, 1);
  EXPECT_DOUBLE_EQ(p.reach.a, 0.0);
  EXPECT_DOUBLE_EQ(p.reach.b, -0.6);
  EXPECT_EQ(p.reach.c, 0.1);
}

TEST(PlayerState, AdvanceToStepsOneMillisecondAtATime) {
  const double halfPi = std::acos(0.0);
  struct Case {
    const char *name;
    double heading, speed;
    uint32_t from, to;
    double x, y;
  } cases[] = {
      {"at rest", 1.0, 0.0, 100, 1100, 0.0, 0.0},
      {"below epsilon", 0.0, 1e-17, 0, 1000, 0.0, 0.0},
      {"north", 0.0, 0.005, 0, 1000, 0.0, 5.0},
      {"west", halfPi, 0.01, 50, 150, -1.0, 0.0},
      {"time going back", 0.0, 0.005, 1000, 10, 0.0, 0.0},
  };
  for (const Case &c : cases) {
    playerstate_t p(c.from);
    p.position = vec2(2.0, 3.0);
    p.setMotion(c.heading, c.speed);
    p.advanceTo(c.to);
    EXPECT_EQ(p.simTime, std::max(c.from, c.to)) << c.name;
    EXPECT_NEAR(p.position.x, 2.0 + c.x, 1e-9) << c.name;
    EXPECT_NEAR(p.position.y, 3.0 + c.y, 1e-9) << c.name;
    EXPECT_DOUBLE_EQ(p.bounds.a, p.position.x) << c.name;
    EXPECT_DOUBLE_EQ(p.bounds.b, -p.position.y) << c.name;
    EXPECT_NEAR(p.reach.a, p.position.x - std::sin(c.heading) * 0.6, 1e-12);
    EXPECT_NEAR(p.reach.b, -p.position.y - std::cos(c.heading) * 0.6, 1e-12);
  }
}

TEST(PlayerState, SpeedsUpToDoubleEpsilonCountAsRest) {
  const double epsilon = std::numeric_limits<double>::epsilon();
  struct Case {
    double speed;
    bool moves;
  } cases[] = {
      {epsilon, false}, {-1.0, false}, {std::nextafter(epsilon, 1.0), true}};
  for (const Case &c : cases) {
    playerstate_t p(0); // at the origin, where any step shows
    p.setMotion(0.0, c.speed);
    p.advanceTo(10);
    EXPECT_EQ(p.simTime, 10u) << c.speed;
    EXPECT_EQ(p.position.y != 0.0, c.moves) << c.speed;
  }
}

TEST(PlayerState, CopiesEveryField) {
  playerstate_t p(10);
  p.id = 42;
  p.health = 90;
  p.energy = 150;
  p.abilities[4] = 3;
  p.kills = 7;
  p.setMotion(vec2(0.5, 0.002));
  p.deltas.push_back(gDelta_data{{1, 2, 3}});
  p.advanceTo(20);

  playerstate_t copy(p);
  p.deltas.clear();
  p.abilities[4] = 0;
  EXPECT_EQ(copy.id, 42);
  EXPECT_EQ(copy.health, 90);
  EXPECT_EQ(copy.energy, 150);
  EXPECT_EQ(copy.abilities[4], 3);
  EXPECT_EQ(copy.kills, 7);
  EXPECT_EQ(copy.simTime, 20u);
  EXPECT_EQ(copy.motion.x, 0.5);
  EXPECT_EQ(copy.motion.y, 0.002);
  EXPECT_EQ(copy.position.x, p.position.x);
  EXPECT_EQ(copy.reach.a, p.reach.a);
  ASSERT_EQ(copy.deltas.size(), 1u);
  EXPECT_EQ(copy.deltas[0].bytes[2], 3);
}
