// Clients and servers on loopback: connecting, each failure's message, the
// server's one-second wait, its clients' closes and resets, its limit of
// clients, broadcasts and delta packets.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "elapsed.h"
#include "net/connection.h"
#include "net/netobjects.h"
#include "net/sockets.h"
#include "net_support.h"

namespace {
// A port on 127.0.0.1 that is bound but not listening: connections to it are
// refused for as long as the returned descriptor is open.
Fd refusingPort(int &port) {
  // Binds an IPv4 socket to loopback port 0 so the system picks a free port, then reads that port
  // back; the socket never listens, so a connect to it is refused while the returned Fd keeps the
  // port taken.
  Fd s = openRaw(AF_INET);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // getsockname reads this size and overwrites it, so it must hold the buffer's size first.
  socklen_t size = sizeof a;
  ::bind(s.fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
  getsockname(s.fd, reinterpret_cast<sockaddr *>(&a), &size);
  port = ntohs(a.sin_port);
  return s;
}

// Family of the address the socket is connected to; sockaddr_storage is large enough for either an
// IPv4 or an IPv6 peer.
int peerFamily(int fd) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size);
  return peer.ss_family;
}

} // namespace

TEST(Client, FallsThroughARefusingAddressToTheNextOne) {
  // The server listens on IPv4 only, so a name that resolves to ::1 first
  // and 127.0.0.1 later is refused on the first address. A null host is
  // getaddrinfo's own loopback list, which gives ::1 first on most systems.
  Fd probe = openRaw(AF_INET6);
  // A negative descriptor means this machine cannot open an IPv6 socket.
  if (probe.fd < 0)
    GTEST_SKIP() << "no IPv6 on this machine: cannot make a first address "
                    "that refuses while a second accepts";
  // Host names tried in order; the label stands in for the host in failure messages because the
  // last host is null.
  struct Candidate {
    const char *host;
    const char *label;
  } candidates[] = {{"localhost", "localhost"},
                    {"ip6-localhost", "ip6-localhost"},
                    {"localhost6", "localhost6"},
                    {nullptr, "the null host"}};
  std::optional<Candidate> chosen;
  for (const Candidate &c : candidates) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo *list = nullptr;
    // Port "80" only lets the name resolve; nothing connects to it, and a name that fails to
    // resolve is passed over.
    if (getaddrinfo(c.host, "80", &hints, &list) != 0)
      continue;
    bool v6First = list->ai_family == AF_INET6;
    bool v4Later = false;
    for (addrinfo *a = list->ai_next; a; a = a->ai_next)
      v4Later |= a->ai_family == AF_INET;
    freeaddrinfo(list);
    if (v6First && v4Later) {
      chosen = c;
      break;
    }
  }
  if (!chosen)
    GTEST_SKIP() << "no host name here resolves to ::1 and then 127.0.0.1";

  // Listening on service "0" lets the system pick the port, which portOf reads back for the
  // client.
  server srv;
  srv.listen("0");
  client cl;
  cl.connect(chosen->host, portOf(srv).c_str());
  EXPECT_EQ(cl.connected, 1) << chosen->label;
  // An IPv4 peer shows that the client moved on from the refused ::1 to 127.0.0.1.
  EXPECT_EQ(peerFamily(cl.sock), AF_INET) << chosen->label;
  ASSERT_TRUE(pollUntil(srv, [&] { return srv.clients.size() == 1; }));

  // The connection carries data end to end.
  const char text[] = "ping";
  EXPECT_EQ(srv.send(text, 4), 1);
  // Zero-filled and larger than the four bytes sent, so the received text stays terminated for
  // EXPECT_STREQ.
  char got[8] = {};
  // A receive timeout makes a lost message fail the test after kHangMs instead of blocking
  // forever.
  setReceiveTimeout(cl.sock, kHangMs);
  EXPECT_EQ(cl.recv(got, sizeof got), 4);
  EXPECT_STREQ(got, "ping");
}

// After a failed connect the client is left unconnected with no socket.
TEST(Client, ThrowsConnectFailedWhenNoAddressAccepts) {
  int port = 0;
  Fd reserved = refusingPort(port);
  client cl;
  EXPECT_EQ(
      thrownBy([&] { cl.connect("127.0.0.1", std::to_string(port).c_str()); }),
      "connect failed.");
  EXPECT_EQ(cl.connected, 0);
  EXPECT_EQ(cl.sock, -1);
}

TEST(Connection, ReportsEachFailureWithItsMessage) {
  server busy;
  busy.listen("0");
  std::string busyPort = portOf(busy);
  struct Case {
    const char *name;
    std::function<void()> act;
    const char *message;
  } cases[] = {
      {"client, unknown service",
       [] { client().connect("127.0.0.1", "no-such-service-atoll"); },
       "getaddrinfo failed."},
      {"server, unknown service",
       [] { server().listen("no-such-service-atoll"); }, "getaddrinfo failed."},
      {"server, port in use", [&] { server().listen(busyPort.c_str()); },
       "bind failed"},
      {"accept while not listening", [] { server().accept(); },
       "accept failed"},
      {"send while not connected",
       [] {
         // A default client has no socket, so its send has nothing to write to.
         client c;
         c.send("x", 1);
       },
       "send failed."},
      {"recv while not connected",
       [] {
         client c;
         char b[4];
         c.recv(b, sizeof b);
       },
       "recv failed."},
  };
  // The resolver may keep descriptors of its own open after its first use.
  thrownBy(cases[0].act);
  // Counting descriptors around each case on its own pins a leak to the case that caused it.
  for (const Case &c : cases) {
    size_t before = openDescriptors();
    EXPECT_EQ(thrownBy(c.act), c.message) << c.name;
    EXPECT_EQ(openDescriptors(), before) << c.name << ": a descriptor leaked";
  }
}

TEST(Server, IdlePollWaitsOutItsSecond) {
  // With nothing to do a poll waits its second; how much longer a busy
  // machine makes it is no fault, and the wait's length is checked with a
  // stepped clock (Server.WaitsOneSecondOrUntilAPartialPacketIsDue).
  server srv;
  srv.listen("0");
  auto start = std::chrono::steady_clock::now();
  srv.poll();
  // Only a lower bound, with slack for timer rounding; the exact wait is checked in the next test.
  EXPECT_GE(secondsSince(start), 0.95);
  EXPECT_TRUE(srv.clients.empty());
}

TEST(Server, WaitsOneSecondOrUntilAPartialPacketIsDue) {
  using std::chrono::milliseconds;
  // Every time in a case is t0 plus a fixed offset, so waitLimit sees fully controlled times
  // instead of the real clock.
  const netClock::time_point t0{std::chrono::hours(1)};
  struct Entry {
    int connected;
    size_t pending; // bytes of an incomplete packet
    int since_ms;   // when its first byte came
  };
  struct Case {
    const char *name;
    std::vector<Entry> entries;
    int now_ms, wait_ms;
  } cases[] = {
      {"no clients", {}, 0, 1000},
      {"clients with nothing pending", {{1, 0, 0}, {1, 0, 0}}, 500, 1000},
      {"a packet torn 300 ms ago", {{1, 0, 0}, {1, 20, 0}}, 300, 700},
      {"the oldest torn packet counts",
       {{1, 10, 200}, {1, 10, 100}, {1, 10, 400}},
       500,
       600},
      {"a torn packet overdue", {{1, 10, 0}}, 1500, 0},
      {"a closed client's bytes do not count", {{0, 10, 0}}, 900, 1000},
  };
  for (const Case &c : cases) {
    server srv;
    for (const Entry &e : c.entries) {
      cInfo info{};
      // Entries without a real socket; the vector is cleared before the server is destroyed so
      // nothing tries to close them.
      info.sock = -1;
      info.connected = e.connected;
      // Only the number of pending bytes matters; the filler value is arbitrary.
      info.in.assign(e.pending, 0x23);
      info.inSince = t0 + milliseconds(e.since_ms);
      srv.clients.push_back(info);
    }
    EXPECT_EQ(std::chrono::duration_cast<milliseconds>(
                  srv.waitLimit(t0 + milliseconds(c.now_ms)))
                  .count(),
              c.wait_ms)
        << c.name;
    srv.clients.clear(); // no sockets to close
  }
}

TEST(Server, ReadsAtMostOneKilobyteFromAClientPerPass) {
  Session s(1);
  // Loopback hands all of it to the server's socket before send returns.
  std::vector<uint8_t> junk(1500, 'x');
  ASSERT_EQ(s.clients[0]->send(junk.data(), junk.size()), 1500);
  int fd = s.clients[0]->sock;
  uint8_t reply[24];
  for (int pass = 0; pass < 2; pass++) {
    s.srv.poll();
    ASSERT_TRUE(readExactly(fd, reply, sizeof reply)) << "pass " << pass;
    EXPECT_EQ(reply[1], 1) << "pass " << pass;
    // 50 ms of silence shows that a pass gives no second reply.
    EXPECT_TRUE(staysQuiet(fd, 50)) << "one reply per block of 1024 or less";
  }
  EXPECT_TRUE(staysQuiet(s.srv.clients[0].sock, 0))
      << "all 1500 bytes read in two passes";
}

TEST(Server, ClosedClientIsMarkedByPollAndDroppedByTheNextBroadcast) {
  Session s(2);
  ASSERT_EQ(s.srv.clients.size(), 2u);
  s.clients[0].reset(); // the first client hangs up: an orderly close

  // Poll sees the orderly close, marks the entry connected 0 and closes its socket, but leaves it
  // in the vector.
  ASSERT_TRUE(
      pollUntil(s.srv, [&] { return s.srv.clients[0].connected == 0; }));
  EXPECT_EQ(s.srv.clients[0].sock, -1);
  EXPECT_EQ(s.srv.clients.size(), 2u) << "kept until the next broadcast";

  // The broadcast removes the closed entry, so index 0 now holds the second client.
  EXPECT_EQ(s.srv.send("hi", 2), 1);
  ASSERT_EQ(s.srv.clients.size(), 1u);
  EXPECT_EQ(s.srv.clients[0].connected, 1);
  char got[4] = {};
  EXPECT_EQ(s.clients[1]->recv(got, sizeof got), 2);
  EXPECT_STREQ(got, "hi");
}

TEST(Server, ResetByPeerThrowsRecvFailedAndClosesTheEntry) {
  server srv;
  srv.listen("0");
  std::string message = resetNewClient(srv);
  EXPECT_EQ(message, resetMessage());
  EXPECT_EQ(srv.clients[0].connected, 0);
  EXPECT_EQ(srv.clients[0].sock, -1);
}

TEST(Server, ListenAgainClosesTheOldSocketAndEveryClient) {
  Session s(2);
  ASSERT_EQ(s.srv.clients.size(), 2u);
  int oldPort = s.srv.localPort();

  // Listening again on "0" picks a new port; the old clients see end of stream and the old port
  // refuses connections.
  EXPECT_EQ(s.srv.listen("0"), 0);
  EXPECT_EQ(s.srv.listening, 1);
  EXPECT_TRUE(s.srv.clients.empty());
  EXPECT_NE(s.srv.localPort(), oldPort);
  for (auto &c : s.clients)
    EXPECT_TRUE(seesEndOfStream(c->sock));
  client late;
  EXPECT_EQ(thrownBy([&] {
              late.connect("127.0.0.1", std::to_string(oldPort).c_str());
            }),
            "connect failed.");
}

TEST(Server, CloseEndsEverythingAndAllowsAFreshListen) {
  Session s(3);
  s.srv.close();
  EXPECT_EQ(s.srv.listening, 0);
  EXPECT_EQ(s.srv.sock, -1);
  // A closed server reports port 0.
  EXPECT_EQ(s.srv.localPort(), 0);
  EXPECT_TRUE(s.srv.clients.empty());
  for (auto &c : s.clients)
    EXPECT_TRUE(seesEndOfStream(c->sock));
  EXPECT_EQ(s.srv.listen("0"), 0);
}

TEST(Server, ServesSixtyThreeClientsAndClosesTheNextAtOnce) {
  // Windows' select takes 64 sockets: the listening one and 63 clients.
  const size_t limit = 63;
  // Sixty-three connected clients fill the server; the sixty-fourth is accepted by poll and closed
  // at once.
  Session s(limit);
  ASSERT_EQ(s.srv.clients.size(), limit);
  client extra;
  extra.connect("127.0.0.1", portOf(s.srv).c_str());
  setReceiveTimeout(extra.sock, kHangMs);
  s.srv.poll();
  EXPECT_EQ(s.srv.clients.size(), limit);
  char b;
  // recv returning 0 is end of stream; a timeout would have taken kHangMs.
  EXPECT_EQ(extra.recv(&b, 1), 0) << "turned away with an end of stream";

  // Every one kept is watched and served: each malformed block is answered.
  for (auto &c : s.clients)
    ASSERT_EQ(c->send("garbage!", 8), 8);
  size_t answered = 0;
  uint8_t reply[24];
  for (size_t i = 0; i < limit; i++) {
    ASSERT_TRUE(
        pollUntil(s.srv, [&] { return !staysQuiet(s.clients[i]->sock, 0); }))
        << "client " << i << " never answered";
    // A client counts as answered only when a full 24-byte reply arrives with 1 as its second
    // byte.
    answered +=
        readExactly(s.clients[i]->sock, reply, sizeof reply) && reply[1] == 1;
  }
  EXPECT_EQ(answered, limit);

  // Once a place is free, a newcomer is kept and served.
  s.clients[5].reset();
  ASSERT_TRUE(
      pollUntil(s.srv, [&] { return s.srv.clients[5].connected == 0; }));
  client next;
  next.connect("127.0.0.1", portOf(s.srv).c_str());
  setReceiveTimeout(next.sock, kHangMs);
  // The closed entry stays in the vector, yet the newcomer is kept, giving limit + 1 entries: the
  // limit counts connected clients, not entries.
  ASSERT_TRUE(
      pollUntil(s.srv, [&] { return s.srv.clients.size() == limit + 1; }));
  EXPECT_EQ(s.srv.clients.back().connected, 1);
  ASSERT_EQ(next.send("garbage!", 8), 8);
  ASSERT_TRUE(pollUntil(s.srv, [&] { return !staysQuiet(next.sock, 0); }));
  EXPECT_EQ(next.recv(reply, sizeof reply), 24);
}

TEST(Connection, SendingToAVanishedPeerFailsWithoutKillingTheProcess) {
  Session s(2);
  // A client whose server has gone: its sends fail with "send failed.".
  s.srv.close();
  std::string message;
  auto giveUp =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
  // The kernel may buffer the first sends after the server closes, so sending is retried every
  // millisecond until one throws or kHangMs passes.
  while (message.empty() && std::chrono::steady_clock::now() < giveUp) {
    message = thrownBy([&] { s.clients[0]->send("data", 4); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(message, "send failed.");
  // A failed send leaves the client unconnected with no socket.
  EXPECT_EQ(s.clients[0]->connected, 0);
  EXPECT_EQ(s.clients[0]->sock, -1);

  // A server whose client has gone, broadcasting before it polls again.
  Session t(1);
  t.clients[0].reset();
  // Two hundred broadcasts to a reset peer must not end the test process; the dead entry stays
  // because only poll detects it.
  for (int i = 0; i < 200; i++)
    t.srv.send("data", 4);
  EXPECT_EQ(t.srv.clients.size(), 1u) << "noticed only by the next poll";
}

TEST(Connection, ClientMoveReachesTheServersGameState) {
  gamestate_t game(0, "beach");
  game.players.emplace_back(0);
  game.players[0].id = 4;
  Session s(1);
  s.srv.setGame(&game);

  // A 36-byte move for player id 4; poll runs until the player's motion picks it up.
  std::vector<uint8_t> move = movePacket(4, 0.75, 0.003);
  EXPECT_EQ(s.clients[0]->send(move.data(), move.size()), 36);
  StderrCapture capture;
  ASSERT_TRUE(pollUntil(s.srv, [&] { return game.players[0].motion.y != 0; }));
  // Stderr is captured from here on, so exactly one INFO line is logged for the move.
  EXPECT_EQ(countLines(capture.stop(), "INFO: Got player move"), 1);
  EXPECT_EQ(game.players[0].motion.x, 0.75);
  EXPECT_EQ(game.players[0].motion.y, 0.003);

  // A malformed block is answered on the same connection.
  EXPECT_EQ(s.clients[0]->send("garbage!", 8), 8);
  uint8_t reply[24];
  ASSERT_TRUE(
      pollUntil(s.srv, [&] { return !staysQuiet(s.clients[0]->sock, 0); }));
  ASSERT_TRUE(readExactly(s.clients[0]->sock, reply, sizeof reply));
  // The reply to the malformed block starts with 0x23 and has type 1 in its second byte.
  EXPECT_EQ(reply[0], 0x23);
  EXPECT_EQ(reply[1], 1);
}

// sendDeltas ------------------------------------------------------------------

namespace {
// Record n holds bytes n·16 + i cut to 8 bits: record 2 is 32 to 47, and from record 16 the values
// wrap round.
gDelta_data numbered(size_t n) {
  gDelta_data d;
  for (size_t i = 0; i < 16; i++)
    d.bytes[i] = static_cast<uint8_t>(n * 16 + i);
  return d;
}
} // namespace

TEST(SendDeltas, SplitsIntoPacketsOfAtMostSixtyThreeRecords) {
  struct Packet {
    size_t count, bytes;
  };
  // Each packet is a 12-byte header plus 16 bytes per record: 63 records give 12 + 1008 = 1020, 37
  // give 604, and 200 deltas split as 63 + 63 + 63 + 11.
  struct Case {
    size_t deltas;
    std::vector<Packet> packets;
  } cases[] = {{1, {{1, 28}}},
               {63, {{63, 1020}}},
               {64, {{63, 1020}, {1, 28}}},
               {100, {{63, 1020}, {37, 604}}},
               {200, {{63, 1020}, {63, 1020}, {63, 1020}, {11, 188}}}};
  gamestate_t game(0, "beach");
  Session s(2);
  s.srv.setGame(&game);
  for (const Case &c : cases) {
    for (size_t n = 0; n < c.deltas; n++)
      game.deltas.push_back(numbered(n));
    // sendDeltas empties game.deltas, so each case starts from none and no record carries over.
    EXPECT_EQ(s.srv.sendDeltas(), 0);
    EXPECT_TRUE(game.deltas.empty());

    for (auto &cl : s.clients) {
      size_t record = 0;
      for (const Packet &expected : c.packets) {
        const size_t count = expected.count;
        std::vector<uint8_t> packet(expected.bytes);
        ASSERT_TRUE(readExactly(cl->sock, packet.data(), packet.size()))
            << c.deltas << " deltas, packet of " << count;
        // Header: 0x23, type 21 and the record count in byte 7, with the listed bytes zero and a
        // checksum that checkPacket accepts.
        EXPECT_EQ(packet[0], 0x23);
        EXPECT_EQ(packet[1], 21);
        EXPECT_EQ(packet[7], count);
        EXPECT_TRUE(checkPacket(packet.data(), packet.size()));
        for (int i : {2, 3, 4, 5, 8, 9, 10, 11})
          EXPECT_EQ(packet[i], 0);
        // The record number runs on across packets, so the second packet of 64 deltas begins with
        // record 63.
        for (size_t r = 0; r < count; r++, record++)
          EXPECT_EQ(0, std::memcmp(packet.data() + 12 + 16 * r,
                                   numbered(record).bytes, 16))
              << "record " << record;
      }
      // Nothing follows the expected packets.
      EXPECT_TRUE(staysQuiet(cl->sock, 20)) << c.deltas << " deltas";
    }
  }
}

TEST(SendDeltas, SendsNothingWithoutDeltasOrGameState) {
  Session s(1);
  // sendDeltas returns 0 both before any game state is set and when the game has no deltas.
  EXPECT_EQ(s.srv.sendDeltas(), 0) << "no game state";
  gamestate_t game(0, "beach");
  s.srv.setGame(&game);
  EXPECT_EQ(s.srv.sendDeltas(), 0) << "no deltas";
  // In both cases no bytes reach the client within 100 ms.
  EXPECT_TRUE(staysQuiet(s.clients[0]->sock, 100));
}
