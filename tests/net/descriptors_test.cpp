// What the server does at the limits of Linux descriptors: a process out of
// descriptors (socket() fails, accept fails in a child server whose limit is
// lowered), and descriptors past what select can watch. Linux only: these
// cap, fill and count descriptors and fork a server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// UBSan checks an object's dynamic type on the first member call through
// each class and, to read the object safely, opens a pipe: in a process out
// of descriptors it would report a fault that is not there. This makes those
// first calls (client, server, their base, the exception) while descriptors
// are free; UBSan remembers the types it has checked, and a forked child
// inherits what its parent remembers. Elsewhere it does nothing.
void checkTypesWhileDescriptorsAreFree() {
  client cl;
  thrownBy([&] { cl.connect("127.0.0.1", "1"); }); // refused
  server srv;
  srv.listen("0");
  srv.close();
}

} // namespace

TEST(Connection, ReportsAFailedSocketCreationWithEachSidesMessage) {
  rlimit saved{};
  getrlimit(RLIMIT_NOFILE, &saved);
  rlimit lowered = saved;
  lowered.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  checkTypesWhileDescriptorsAreFree();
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
// polling until the parent closes `stop` (for a hang's length at most).
// Writes its port to `out`, then a notice once the first pass that could not
// accept has ended (every client it took by then is answered), then its
// report.
int runCrampedServer(int stop, int out, int room) {
  checkTypesWhileDescriptorsAreFree();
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
  while (secondsSince(start) < kHangMs / 1000 && ::read(stop, &byte, 1) != 0) {
    try {
      srv.poll();
    } catch (const gException &e) {
      (std::string(e.what()) == "accept failed" ? r.reports : r.otherErrors)++;
      int notice = 1;
      if (r.reports == 1 &&
          ::write(out, &notice, sizeof notice) != sizeof notice)
        return 4;
    }
    r.passes++;
  }
  r.seconds = secondsSince(start);
  r.accepted = static_cast<int>(srv.clients.size());
  return ::write(out, &r, sizeof r) == sizeof r ? 0 : 3;
}

// Waits up to `limit` for replies on the peers not yet answered, or until
// `enough` have come; marks and counts the ones that get one. Takes the
// replies already waiting at least once, however late it runs.
int collectReplies(std::vector<Fd> &peers, std::vector<bool> &answered,
                   seconds limit, int enough) {
  int got = 0;
  auto end = Clock::now() + limit;
  for (bool first = true; first || (Clock::now() < end && got < enough);
       first = false) {
    std::vector<pollfd> waiting;
    for (size_t i = 0; i < peers.size(); i++)
      if (!answered[i] && peers[i].fd >= 0)
        waiting.push_back(pollfd{peers[i].fd, POLLIN, 0});
    if (waiting.empty() ||
        ::poll(waiting.data(), waiting.size(), first ? 0 : 50) <= 0)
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
  const seconds hang(kHangMs / 1000);
  if (!readableWithin(results.fd, hang) ||
      ::read(results.fd, &port, sizeof port) != sizeof port) {
    stop = Fd();
    reap();
    FAIL() << "the child server did not start";
  }

  // Thirty clients each send a malformed block; those the server could take
  // are answered, the rest wait in its backlog. Once the server has failed
  // to accept, the answers it could give are all on their way.
  // Each block is sent before the server can take its connection, so that
  // every client it takes is readable from the pass after.
  std::vector<Fd> peers;
  for (int i = 0; i < kClients; i++) {
    peers.push_back(connectLoopback(port));
    ::send(peers.back().fd, "garbage!", 8, MSG_NOSIGNAL);
  }
  int notice = 0;
  bool failedOnce = readableWithin(results.fd, hang) &&
                    ::read(results.fd, &notice, sizeof notice) == sizeof notice;
  std::vector<bool> answered(peers.size(), false);
  int first = collectReplies(peers, answered, seconds(0), kClients);

  // Three served clients hang up: as many waiting ones take their places
  // and get their answers.
  int hungUp = 0;
  for (size_t i = 0; i < peers.size() && hungUp < kHangUps; i++)
    if (answered[i])
      peers[i] = Fd(), hungUp++;
  int second = collectReplies(peers, answered, hang, kHangUps);

  stop = Fd();
  ChildReport r;
  bool reported = readableWithin(results.fd, hang) &&
                  ::read(results.fd, &r, sizeof r) == sizeof r;
  int status = reap();
  ASSERT_TRUE(failedOnce) << "the descriptor limit never bit";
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
