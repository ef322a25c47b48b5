#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/connection.h"
#include "net/netobjects.h"
#include "net_support.h"

namespace {
// A port on 127.0.0.1 that is bound but not listening: connections to it are
// refused for as long as the returned descriptor is open.
Fd refusingPort(int &port) {
  Fd s(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  ::bind(s.fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
  getsockname(s.fd, reinterpret_cast<sockaddr *>(&a), &size);
  port = ntohs(a.sin_port);
  return s;
}

// Makes every free descriptor below `limit` a copy of /dev/null, so the next
// one opened lands at `limit` or above; returns the copies for closing.
std::vector<int> occupyDescriptorsBelow(int limit) {
  std::vector<int> fillers;
  int spare = ::open("/dev/null", O_RDONLY);
  for (int fd = 0; fd < limit; fd++)
    if (fcntl(fd, F_GETFD) < 0)
      fillers.push_back(::dup2(spare, fd));
  fillers.push_back(spare);
  return fillers;
}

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
  Fd probe(::socket(AF_INET6, SOCK_STREAM, 0));
  if (probe.fd < 0)
    GTEST_SKIP() << "no IPv6 on this machine: cannot make a first address "
                    "that refuses while a second accepts";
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

  server srv;
  srv.listen("0");
  client cl;
  cl.connect(chosen->host, portOf(srv).c_str());
  EXPECT_EQ(cl.connected, 1) << chosen->label;
  EXPECT_EQ(peerFamily(cl.sock), AF_INET) << chosen->label;
  ASSERT_TRUE(pollUntil(srv, [&] { return srv.clients.size() == 1; }));

  // The connection carries data end to end.
  const char text[] = "ping";
  EXPECT_EQ(srv.send(text, 4), 1);
  char got[8] = {};
  setReceiveTimeout(cl.sock, 5000);
  EXPECT_EQ(cl.recv(got, sizeof got), 4);
  EXPECT_STREQ(got, "ping");
}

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
  for (const Case &c : cases) {
    size_t before = openDescriptors();
    EXPECT_EQ(thrownBy(c.act), c.message) << c.name;
    EXPECT_EQ(openDescriptors(), before) << c.name << ": a descriptor leaked";
  }
}

TEST(Connection, ReportsAFailedSocketCreationWithEachSidesMessage) {
  rlimit saved{};
  getrlimit(RLIMIT_NOFILE, &saved);
  rlimit lowered = saved;
  lowered.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  // No descriptor is left, so socket() itself fails.
  std::vector<int> fillers =
      occupyDescriptorsBelow(static_cast<int>(lowered.rlim_cur));
  client cl;
  server srv;
  std::string clientMessage = thrownBy([&] { cl.connect("127.0.0.1", "9"); });
  std::string serverMessage = thrownBy([&] { srv.listen("0"); });
  for (int fd : fillers)
    ::close(fd);
  setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_EQ(clientMessage, "Error at socket().");
  EXPECT_EQ(cl.sock, -1);
  EXPECT_EQ(cl.connected, 0);
  EXPECT_EQ(serverMessage, "Error at socket()");
  EXPECT_EQ(srv.sock, -1);
  EXPECT_EQ(srv.listening, 0);
}

TEST(Server, IdlePollReturnsAfterAboutOneSecond) {
  server srv;
  srv.listen("0");
  auto start = std::chrono::steady_clock::now();
  srv.poll();
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  EXPECT_GT(seconds, 0.8);
  EXPECT_LT(seconds, 1.9) << "a wait of one second, not two";
  EXPECT_TRUE(srv.clients.empty());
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
    EXPECT_TRUE(staysQuiet(fd, 50)) << "one reply per block of 1024 or less";
  }
  EXPECT_TRUE(staysQuiet(s.srv.clients[0].sock, 0))
      << "all 1500 bytes read in two passes";
}

TEST(Server, ClosedClientIsMarkedByPollAndDroppedByTheNextBroadcast) {
  Session s(2);
  ASSERT_EQ(s.srv.clients.size(), 2u);
  s.clients[0].reset(); // the first client hangs up

  ASSERT_TRUE(
      pollUntil(s.srv, [&] { return s.srv.clients[0].connected == 0; }));
  EXPECT_EQ(s.srv.clients[0].sock, -1);
  EXPECT_EQ(s.srv.clients.size(), 2u) << "kept until the next broadcast";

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
  Fd raw = connectLoopback(srv.localPort());
  ASSERT_TRUE(pollUntil(srv, [&] { return srv.clients.size() == 1; }));
  linger abort{1, 0}; // closing now sends a reset instead of an end of stream
  setsockopt(raw.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  raw = Fd();

  std::string message;
  for (int i = 0; i < 5 && srv.clients[0].connected; i++)
    message = thrownBy([&] { srv.poll(); });
  EXPECT_EQ(message, "recv failed.");
  EXPECT_EQ(srv.clients[0].connected, 0);
  EXPECT_EQ(srv.clients[0].sock, -1);
}

TEST(Server, ListenAgainClosesTheOldSocketAndEveryClient) {
  Session s(2);
  ASSERT_EQ(s.srv.clients.size(), 2u);
  int oldPort = s.srv.localPort();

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
  EXPECT_EQ(s.srv.localPort(), 0);
  EXPECT_TRUE(s.srv.clients.empty());
  for (auto &c : s.clients)
    EXPECT_TRUE(seesEndOfStream(c->sock));
  EXPECT_EQ(s.srv.listen("0"), 0);
}

TEST(Server, ClosesAClientBeyondTheSixtyThirdAtOnce) {
  Session s(server::maxClients);
  ASSERT_EQ(s.srv.clients.size(), server::maxClients);
  client extra;
  extra.connect("127.0.0.1", portOf(s.srv).c_str());
  setReceiveTimeout(extra.sock, 5000);
  s.srv.poll();
  EXPECT_EQ(s.srv.clients.size(), server::maxClients);
  char b;
  EXPECT_EQ(extra.recv(&b, 1), 0) << "turned away with an end of stream";

  // Once a place is free, a newcomer is kept.
  s.clients[5].reset();
  ASSERT_TRUE(
      pollUntil(s.srv, [&] { return s.srv.clients[5].connected == 0; }));
  client next;
  next.connect("127.0.0.1", portOf(s.srv).c_str());
  ASSERT_TRUE(pollUntil(
      s.srv, [&] { return s.srv.clients.size() == server::maxClients + 1; }));
  EXPECT_EQ(s.srv.clients.back().connected, 1);
}

TEST(Server, NeverWatchesADescriptorBeyondTheSelectSet) {
  rlimit saved{};
  getrlimit(RLIMIT_NOFILE, &saved);
  rlimit raised = saved;
  raised.rlim_cur = std::min<rlim_t>(saved.rlim_max, FD_SETSIZE + 64);
  if (raised.rlim_cur <= FD_SETSIZE + 8 ||
      setrlimit(RLIMIT_NOFILE, &raised) != 0)
    GTEST_SKIP() << "cannot open descriptors past FD_SETSIZE here";

  server srv;
  srv.listen("0");
  client cl;
  cl.connect("127.0.0.1", portOf(srv).c_str());
  setReceiveTimeout(cl.sock, 5000);
  // Occupy every free descriptor below FD_SETSIZE, so the accepted one lands
  // above it.
  std::vector<int> fillers = occupyDescriptorsBelow(FD_SETSIZE);

  bool kept = srv.accept();
  // A listening socket select could not watch is refused as well.
  server high;
  size_t before = openDescriptors();
  std::string message = thrownBy([&] { high.listen("0"); });
  size_t after = openDescriptors();
  for (int fd : fillers)
    ::close(fd);
  setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_FALSE(kept);
  EXPECT_TRUE(srv.clients.empty());
  char b;
  EXPECT_EQ(cl.recv(&b, 1), 0);
  EXPECT_EQ(message, "Error at socket()");
  EXPECT_EQ(high.listening, 0);
  EXPECT_EQ(high.sock, -1);
  EXPECT_EQ(after, before) << "the refused socket is closed";
}

TEST(Connection, SendingToAVanishedPeerFailsWithoutKillingTheProcess) {
  Session s(2);
  // A client whose server has gone: its sends fail with "send failed.".
  s.srv.close();
  std::string message;
  for (int i = 0; i < 200 && message.empty(); i++) {
    message = thrownBy([&] { s.clients[0]->send("data", 4); });
    usleep(1000);
  }
  EXPECT_EQ(message, "send failed.");
  EXPECT_EQ(s.clients[0]->connected, 0);
  EXPECT_EQ(s.clients[0]->sock, -1);

  // A server whose client has gone, broadcasting before it polls again.
  Session t(1);
  t.clients[0].reset();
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

  std::vector<uint8_t> move = movePacket(4, 0.75, 0.003);
  EXPECT_EQ(s.clients[0]->send(move.data(), move.size()), 36);
  StderrCapture capture;
  ASSERT_TRUE(pollUntil(s.srv, [&] { return game.players[0].motion.y != 0; }));
  EXPECT_EQ(countLines(capture.stop(), "INFO: Got player move"), 1);
  EXPECT_EQ(game.players[0].motion.x, 0.75);
  EXPECT_EQ(game.players[0].motion.y, 0.003);

  // A malformed block is answered on the same connection.
  EXPECT_EQ(s.clients[0]->send("garbage!", 8), 8);
  uint8_t reply[24];
  ASSERT_TRUE(
      pollUntil(s.srv, [&] { return !staysQuiet(s.clients[0]->sock, 0); }));
  ASSERT_TRUE(readExactly(s.clients[0]->sock, reply, sizeof reply));
  EXPECT_EQ(reply[0], 0x23);
  EXPECT_EQ(reply[1], 1);
}

// sendDeltas ------------------------------------------------------------------

namespace {
gDelta_data numbered(size_t n) {
  gDelta_data d;
  for (size_t i = 0; i < 16; i++)
    d.bytes[i] = static_cast<uint8_t>(n * 16 + i);
  return d;
}
} // namespace

TEST(SendDeltas, SplitsIntoPacketsOfAtMostSixtyThreeRecords) {
  struct Case {
    size_t deltas;
    std::vector<size_t> counts;
  } cases[] = {{1, {1}},
               {63, {63}},
               {64, {63, 1}},
               {100, {63, 37}},
               {200, {63, 63, 63, 11}}};
  gamestate_t game(0, "beach");
  Session s(2);
  s.srv.setGame(&game);
  for (const Case &c : cases) {
    for (size_t n = 0; n < c.deltas; n++)
      game.deltas.push_back(numbered(n));
    EXPECT_EQ(s.srv.sendDeltas(), 0);
    EXPECT_TRUE(game.deltas.empty());

    for (auto &cl : s.clients) {
      size_t record = 0;
      for (size_t count : c.counts) {
        std::vector<uint8_t> packet(12 + 16 * count);
        ASSERT_TRUE(readExactly(cl->sock, packet.data(), packet.size()))
            << c.deltas << " deltas, packet of " << count;
        EXPECT_EQ(packet[0], 0x23);
        EXPECT_EQ(packet[1], 21);
        EXPECT_EQ(packet[7], count);
        EXPECT_TRUE(checkPacket(packet.data(), packet.size()));
        for (int i : {2, 3, 4, 5, 8, 9, 10, 11})
          EXPECT_EQ(packet[i], 0);
        for (size_t r = 0; r < count; r++, record++)
          EXPECT_EQ(0, std::memcmp(packet.data() + 12 + 16 * r,
                                   numbered(record).bytes, 16))
              << "record " << record;
      }
      EXPECT_TRUE(staysQuiet(cl->sock, 20)) << c.deltas << " deltas";
    }
  }
  // The largest packet is 1020 bytes and 100 deltas end with 604.
  EXPECT_EQ(12 + 16 * 63, 1020);
  EXPECT_EQ(12 + 16 * 37, 604);
}

TEST(SendDeltas, SendsNothingWithoutDeltasOrGameState) {
  Session s(1);
  EXPECT_EQ(s.srv.sendDeltas(), 0) << "no game state";
  gamestate_t game(0, "beach");
  s.srv.setGame(&game);
  EXPECT_EQ(s.srv.sendDeltas(), 0) << "no deltas";
  EXPECT_TRUE(staysQuiet(s.clients[0]->sock, 100));
}
