#include "net_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "net/netobjects.h"
#include "net/sockets.h"

#ifdef _WIN32
// Descriptors are handles there; the receive time-out is a DWORD of ms.
using receiveTimeout = DWORD;
static receiveTimeout timeoutOf(int ms) { return static_cast<DWORD>(ms); }
size_t openDescriptors() {
  DWORD n = 0;
  GetProcessHandleCount(GetCurrentProcess(), &n);
  return n;
}
#else
using receiveTimeout = timeval;
static receiveTimeout timeoutOf(int ms) {
  return timeval{ms / 1000, (ms % 1000) * 1000};
}
size_t openDescriptors() {
  namespace fs = std::filesystem;
  return static_cast<size_t>(std::distance(
      fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}
#endif

bool underWine() {
#ifdef _WIN32
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
  return false;
#endif
}

std::string resetMessage() { return underWine() ? "" : "recv failed."; }

Fd &Fd::operator=(Fd &&o) noexcept {
  if (this != &o) {
    if (fd >= 0)
      netsys::close(fd);
    fd = o.fd;
    o.fd = -1;
  }
  return *this;
}

Fd::~Fd() {
  if (fd >= 0)
    netsys::close(fd);
}

namespace {
sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

void check(bool ok, const char *what) {
  if (!ok)
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}
} // namespace

void setReceiveTimeout(int fd, int ms) {
  receiveTimeout t = timeoutOf(ms);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char *>(&t),
             sizeof t);
}

// The test's own sockets hold one start-up of Windows Sockets for the whole
// run: when a server or client under test releases its own, the library
// must not close ours with it.
namespace {
Fd rawSocket() {
  Fd s = openRaw(AF_INET);
  check(s.fd >= 0, "socket");
  return s;
}
} // namespace

Fd openRaw(int family) {
  static const bool started = [] {
    uint16_t version = 0;
    return netsys::startup(0x0202, &version);
  }();
  check(started, "socket start-up");
  return Fd(netsys::open(family, SOCK_STREAM, 0, false));
}

Fd listenLoopback(int &port) {
  Fd s = rawSocket();
  sockaddr_in a = loopback(0);
  socklen_t size = sizeof a;
  check(::bind(s.fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
            ::listen(s.fd, 8) == 0 &&
            getsockname(s.fd, reinterpret_cast<sockaddr *>(&a), &size) == 0,
        "listen");
  port = ntohs(a.sin_port);
  return s;
}

Fd acceptWaiting(const Fd &listener) {
  if (staysQuiet(listener.fd, kHangMs))
    return Fd();
  return Fd(netsys::acceptFrom(listener.fd));
}

void resetOnClose(int fd) {
  linger reset{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&reset),
             sizeof reset);
}

void setNonBlocking(int fd) {
#ifdef _WIN32
  u_long on = 1;
  ioctlsocket(static_cast<SOCKET>(fd), FIONBIO, &on);
#else
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
#endif
}

Fd connectLoopback(int port, int receiveBuffer) {
  Fd s = rawSocket();
  if (receiveBuffer > 0)
    setsockopt(s.fd, SOL_SOCKET, SO_RCVBUF,
               reinterpret_cast<const char *>(&receiveBuffer),
               sizeof receiveBuffer);
  sockaddr_in a = loopback(port);
  check(::connect(s.fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0,
        "connect");
  setReceiveTimeout(s.fd, kHangMs);
  return s;
}

bool readExactly(int fd, uint8_t *buffer, size_t n) {
  size_t have = 0;
  while (have < n) {
    long got = netsys::recvSome(fd, buffer + have, n - have);
    if (got <= 0)
      return false;
    have += static_cast<size_t>(got);
  }
  return true;
}

bool staysQuiet(int fd, int ms) {
  fd_set readable, none;
  FD_ZERO(&readable);
  FD_ZERO(&none);
  FD_SET(fd, &readable);
  return netsys::waitReady(fd, &readable, &none, ms * 1000LL) == 0;
}

bool seesEndOfStream(int fd) {
  uint8_t byte;
  return netsys::recvSome(fd, &byte, 1) == 0;
}

void seal(std::vector<uint8_t> &packet) {
  packet[6] = packetChecksum(packet.data(), packet.size());
}

std::vector<uint8_t> movePacket(uint16_t id, double heading, double speed) {
  std::vector<uint8_t> p(36, 0);
  p[0] = 0x23;
  p[1] = 50;
  p[12] = static_cast<uint8_t>(id);
  p[13] = static_cast<uint8_t>(id >> 8);
  for (int field = 0; field < 2; field++) {
    double v = field == 0 ? heading : speed;
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; i++)
      p[20 + 8 * field + i] = static_cast<uint8_t>(bits >> (8 * i));
  }
  seal(p);
  return p;
}

std::string portOf(const server &srv) {
  return std::to_string(srv.localPort());
}

bool pollUntil(server &srv, const std::function<bool()> &done, int maxPasses) {
  for (int i = 0; i < maxPasses && !done(); i++)
    srv.poll();
  return done();
}

std::string resetNewClient(server &srv) {
  Fd raw = connectLoopback(srv.localPort());
  size_t entry = srv.clients.size();
  if (!pollUntil(srv, [&] { return srv.clients.size() > entry; }))
    return "not accepted";
  srv.send("unread", 6);
  if (staysQuiet(raw.fd, kHangMs))
    return "nothing reached the client";
  resetOnClose(raw.fd);
  raw = Fd();
  std::string message;
  for (int i = 0; i < 5 && srv.clients[entry].connected; i++)
    message = thrownBy([&] { srv.poll(); });
  return message;
}

Session::Session(size_t count) {
  srv.listen("0");
  for (size_t i = 0; i < count; i++) {
    clients.push_back(std::make_unique<client>());
    clients.back()->connect("127.0.0.1", portOf(srv).c_str());
    setReceiveTimeout(clients.back()->sock, kHangMs);
  }
  pollUntil(
      srv, [&] { return srv.clients.size() == count; },
      static_cast<int>(count) + 5);
}

StderrCapture::StderrCapture() {
  std::fflush(stderr);
  std::cerr.flush();
  file_ = std::tmpfile();
  saved_ = ::dup(2);
  ::dup2(fileno(file_), 2);
}

StderrCapture::~StderrCapture() { stop(); }

std::string StderrCapture::stop() {
  if (saved_ < 0)
    return "";
  std::fflush(stderr);
  std::cerr.flush();
  ::dup2(saved_, 2);
  ::close(saved_);
  saved_ = -1;
  std::string text;
  char chunk[4096];
  std::rewind(file_);
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file_)) > 0)
    text.append(chunk, got);
  std::fclose(file_);
  file_ = nullptr;
  return text;
}

int countLines(const std::string &text, const std::string &line) {
  int n = 0;
  std::string whole = line + "\n";
  for (size_t at = text.find(whole); at != std::string::npos;
       at = text.find(whole, at + whole.size()))
    if (at == 0 || text[at - 1] == '\n')
      n++;
  return n;
}
