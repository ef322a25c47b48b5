// A real server polling a real loopback client that sends arbitrary bytes:
// whatever arrives, in whatever pieces, the server neither crashes nor drops
// the connection, and it answers only with whole errorReplies. The inputs
// form one stream: a packet torn at the end of one input is completed by the
// next, or answered once it has waited its second. A sound packet of an
// unknown kind that arrives whole, behind nothing, is never answered.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/connection.h"
#include "net/netobjects.h"

namespace {
server *srv = nullptr;
gamestate_t *game = nullptr;
int peer = -1;

std::vector<uint8_t> replies; // reply bytes not yet checked

// The marker followed by a kind the server has no length for.
bool unknownKind(const uint8_t *bytes, size_t size) {
  return size > 1 && bytes[0] == 0x23 && bytes[1] != errorReply &&
         bytes[1] != deltaBatch && bytes[1] != playerMove;
}

// True when fd has bytes to read right now.
bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  game = new gamestate_t(0, "fuzz");
  game->players.emplace_back(0);
  srv = new server();
  srv->setGame(game);
  srv->listen("0");
  peer = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(srv->localPort()));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(peer, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
    std::abort();
  // Each input leaves at once, in one segment, rather than waiting behind
  // unacknowledged bytes.
  int on = 1;
  setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  srv->poll();
  if (srv->clients.size() != 1)
    std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || size > 8192)
    return 0;
  // Loopback hands a small send over before it returns, so one receive
  // takes such an input whole when nothing waits before it.
  int sock = srv->clients[0].sock;
  bool quiet = size <= server::receiveSize && srv->clients[0].in.empty() &&
               !readable(sock) && replies.empty() && unknownKind(data, size) &&
               checkPacket(data, size);
  if (send(peer, data, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size))
    std::abort();
  // Serve while the server has bytes to read; each pass reads at most 1024.
  // Bytes still travelling are served with the next input.
  for (int pass = 0; pass < 64 && readable(sock); pass++)
    srv->poll();
  if (srv->clients.size() != 1 || !srv->clients[0].connected)
    std::abort();

  // The replies form a stream of whole 24-byte errorReplies.
  uint8_t chunk[4096];
  ssize_t got;
  while ((got = recv(peer, chunk, sizeof chunk, MSG_DONTWAIT)) > 0) {
    if (quiet)
      std::abort(); // a packet of a kind it does not know drew an answer
    replies.insert(replies.end(), chunk, chunk + got);
  }
  size_t whole = replies.size() - replies.size() % 24;
  for (size_t at = 0; at < whole; at += 24)
    if (replies[at] != 0x23 || replies[at + 1] != 1)
      std::abort();
  replies.erase(replies.begin(), replies.begin() + whole);
  return 0;
}
