// Every start-up of the socket library that a client or a server takes is
// released exactly once, whatever ends it: the library counts start-ups per
// process, and one release too many would close every other connection of
// the process with it. The platform layer counts them on Linux too, where
// the calls do nothing, so an imbalance fails here on both platforms.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "net/connection.h"
#include "net/sockets.h"
#include "net_support.h"

namespace {
using Clock = std::chrono::steady_clock;

// Checks the start-ups held against those held before the case began.
using Held = std::function<void(int extra, const char *after)>;

// Sends until the client reports the failure (a peer's reset reaches the
// sending side a moment later); returns the message.
std::string sendUntilItFails(client &c) {
  std::string message;
  auto giveUp = Clock::now() + std::chrono::milliseconds(kHangMs);
  while (message.empty() && Clock::now() < giveUp) {
    message = thrownBy([&] { c.send("data", 4); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return message;
}

// A client connected to a raw listening socket, and the test's end of the
// connection.
struct Linked {
  Fd listener, peer;
  client c;
  Linked() {
    int port = 0;
    listener = listenLoopback(port);
    c.connect("127.0.0.1", std::to_string(port).c_str());
    setReceiveTimeout(c.sock, kHangMs);
    peer = acceptWaiting(listener);
  }
  // The peer goes away with a reset, not an end of stream (with bytes it
  // has not read, see resetOnClose).
  void resetPeer() {
    EXPECT_EQ(c.send("unread", 6), 6);
    resetOnClose(peer.fd);
    ASSERT_FALSE(staysQuiet(peer.fd, kHangMs));
    peer = Fd();
  }
};

// What a client's calls do once it has failed: throw, close nothing more,
// release nothing more.
void expectSpent(client &c, const Held &held, const char *how) {
  char b[4];
  EXPECT_EQ(thrownBy([&] { c.send("x", 1); }), "send failed.") << how;
  held(0, "a send after the failure");
  EXPECT_EQ(thrownBy([&] { c.recv(b, sizeof b); }), "recv failed.") << how;
  held(0, "a receive after the failure");
  EXPECT_EQ(c.sock, -1) << how;
  EXPECT_EQ(c.connected, 0) << how;
}
} // namespace

TEST(SocketStartups, EachIsReleasedOnceWhateverEndsTheObject) {
  // A server that stays up through every case: the port it holds is one
  // that no other server can take.
  server busy;
  busy.listen("0");
  const std::string busyPort = portOf(busy);

  struct Case {
    const char *name;
    std::function<void(const Held &)> run;
  } cases[] = {
      {"a client never connected",
       [](const Held &held) {
         client c;
         expectSpent(c, held, "never connected");
       }},
      {"a client connected, then destroyed",
       [](const Held &held) {
         auto l = std::make_unique<Linked>();
         held(1, "connect");
         l.reset();
         held(0, "the destructor");
       }},
      {"a client connected twice",
       [](const Held &held) {
         Linked l;
         int port = 0;
         Fd other = listenLoopback(port);
         l.c.connect("127.0.0.1", std::to_string(port).c_str());
         held(1, "the second connect");
       }},
      {"a connect to an unknown service",
       [](const Held &held) {
         client c;
         EXPECT_EQ(
             thrownBy([&] { c.connect("127.0.0.1", "no-such-service-atoll"); }),
             "getaddrinfo failed.");
         held(0, "getaddrinfo failed");
         expectSpent(c, held, "unknown service");
       }},
      {"a connect that no address accepts",
       [](const Held &held) {
         int port = 0;
         { Fd gone = listenLoopback(port); } // closed: the port now refuses
         Linked l;                           // a connected client, reused
         held(1, "connect");
         EXPECT_EQ(thrownBy([&] {
                     l.c.connect("127.0.0.1", std::to_string(port).c_str());
                   }),
                   "connect failed.");
         held(0, "connect failed");
         expectSpent(l.c, held, "refused");
       }},
      {"a send that fails on a reset",
       [](const Held &held) {
         Linked l;
         l.resetPeer();
         EXPECT_EQ(sendUntilItFails(l.c), "send failed.");
         held(0, "send failed");
         expectSpent(l.c, held, "send failed");
       }},
      {"a receive that fails on a reset",
       [](const Held &held) {
         Linked l;
         l.resetPeer();
         char b[4];
         std::string message = thrownBy([&] { l.c.recv(b, sizeof b); });
         if (message.empty() && underWine())
           return; // the reset read as an end of stream (see underWine)
         EXPECT_EQ(message, "recv failed.");
         held(0, "recv failed");
         expectSpent(l.c, held, "recv failed");
       }},
      {"a server on an unknown service or a port in use",
       [&](const Held &held) {
         server s;
         EXPECT_EQ(thrownBy([&] { s.listen("no-such-service-atoll"); }),
                   "getaddrinfo failed.");
         held(0, "getaddrinfo failed");
         EXPECT_EQ(thrownBy([&] { s.listen(busyPort.c_str()); }),
                   "bind failed");
         held(0, "bind failed");
       }},
      {"a server listening twice, closed, then destroyed",
       [](const Held &held) {
         server s;
         s.listen("0");
         s.listen("0");
         held(1, "the second listen");
         s.close();
         held(0, "close");
         s.close();
         held(0, "a second close");
       }},
      {"a server whose client resets",
       [](const Held &held) {
         server s;
         s.listen("0");
         std::string message = resetNewClient(s);
         EXPECT_EQ(message, resetMessage());
         held(1, "a client's failure: the server still listens");
       }},
  };
  // The test's own sockets hold a start-up of their own from their first
  // use on: taken now, it is not counted against the objects below.
  openRaw(AF_INET);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int before = netsys::startupsHeld();
    c.run([&](int extra, const char *after) {
      EXPECT_EQ(netsys::startupsHeld(), before + extra) << "after " << after;
    });
    EXPECT_EQ(netsys::startupsHeld(), before) << "once the objects are gone";
  }
}
