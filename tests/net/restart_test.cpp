// A server restarted on its port, and the port held against others, on
// Linux and under Wine. Real Windows may refuse the restarted bind while a
// connection the old socket accepted is still active (exclusive use counts
// those; Wine looks at bound sockets only), which no test here can show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/connection.h"
#include "net/sockets.h"
#include "net_support.h"

namespace {
// Connects `count` clients to srv, and has each send a malformed block and
// read its reply. Returns them still connected.
std::vector<Fd> serveClients(server &srv, size_t count) {
  std::vector<Fd> peers;
  for (size_t i = 0; i < count; i++)
    peers.push_back(connectLoopback(srv.localPort()));
  size_t before = srv.clients.size();
  pollUntil(
      srv, [&] { return srv.clients.size() == before + count; }, 20);
  for (Fd &p : peers)
    netsys::sendSome(p.fd, "garbage!", 8, false);
  uint8_t reply[24];
  for (Fd &p : peers) {
    EXPECT_TRUE(pollUntil(
        srv, [&] { return !staysQuiet(p.fd, 0); }, 5));
    EXPECT_TRUE(readExactly(p.fd, reply, sizeof reply));
  }
  return peers;
}
} // namespace

TEST(Restart, ListenAgainAndARestartedServerBindTheSamePortAtOnce) {
  server first;
  first.listen("0");
  const int port = first.localPort();
  const std::string service = std::to_string(port);
  std::vector<Fd> early = serveClients(first, 3);

  // Listening again closes the served connections; the server's ends of
  // them still hold the port.
  EXPECT_EQ(thrownBy([&] { first.listen(service.c_str()); }), "");
  ASSERT_EQ(first.localPort(), port);
  for (Fd &p : early)
    EXPECT_TRUE(seesEndOfStream(p.fd));
  std::vector<Fd> late = serveClients(first, 3);

  // The server quits first, then its clients: its ends wait in TIME_WAIT.
  first.close();
  early.clear();
  late.clear();
  server second;
  EXPECT_EQ(thrownBy([&] { second.listen(service.c_str()); }), "");
  ASSERT_EQ(second.localPort(), port);
  serveClients(second, 2);
}

// Another program cannot take the port from a server that listens on it,
// whatever option it sets: on Windows SO_REUSEADDR alone would let it.
TEST(Restart, NoOtherSocketBindsThePortWhileTheServerListens) {
  server srv;
  srv.listen("0");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(srv.localPort()));
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  for (bool reuse : {false, true}) {
    SCOPED_TRACE(reuse ? "with SO_REUSEADDR" : "plain");
    Fd thief(netsys::open(AF_INET, SOCK_STREAM, IPPROTO_TCP, false));
    ASSERT_GE(thief.fd, 0);
    int on = reuse ? 1 : 0;
    setsockopt(thief.fd, SOL_SOCKET, SO_REUSEADDR,
               reinterpret_cast<const char *>(&on), sizeof on);
    EXPECT_NE(::bind(thief.fd, reinterpret_cast<sockaddr *>(&address),
                     sizeof address),
              0);
  }
}
