// The one place where the two socket interfaces the networking layer runs on
// differ: BSD sockets (Linux) and Windows Sockets 2. Both share the calls the
// layer makes directly (getaddrinfo, bind, listen, select with fd_set, send,
// recv, getsockname, setsockopt); what differs is wrapped here, in
// sockets_linux.cpp or sockets_windows.cpp, and sockets.cpp counts the
// start-ups on both.
//
// Sockets are held in plain ints, -1 for none. A Windows SOCKET is a handle
// value that fits an int in practice (the system hands out small multiples
// of four), and INVALID_SOCKET converts to -1.
#pragma once
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#endif

namespace netsys {

// Starts the socket library (a counted start-up on Windows, nothing on
// Linux) and says the version in use; false when it does not start.
bool startup(uint16_t version, uint16_t *inUse);
// Releases one start-up.
void cleanup();
// The start-ups this process holds now: each successful startup adds one,
// each cleanup takes one away, on both platforms, so that a release too many
// (below what the caller held before) or one missing shows on Linux too,
// where the calls themselves do nothing.
int startupsHeld();

// A stream socket for the given address, or -1. Sockets are never inherited
// by programs this one starts; `nonBlocking` makes every call on it return
// at once instead of waiting.
int open(int family, int type, int protocol, bool nonBlocking);
// Takes one pending connection from a listening socket as a non-blocking,
// non-inherited socket, or -1.
int acceptFrom(int listener);
void close(int sock);
// Says the peer will get no more bytes, then closes.
void closeOrderly(int sock);

// Lets a restarted server bind its port again while connections it served
// linger after a close, without letting another program take the port from
// a server that holds it.
void allowRestart(int listener);
void setNoDelay(int sock);

// One send of at most INT_MAX bytes that never raises a signal; returns the
// count sent or -1. With `dontWait` a full socket takes nothing instead of
// blocking.
long sendSome(int sock, const void *data, size_t length, bool dontWait);
// One receive of at most INT_MAX bytes; returns the count, 0 when the peer
// has closed, -1 on failure.
long recvSome(int sock, void *buffer, size_t size);

// Whether select may be given this socket: on Linux a descriptor below
// FD_SETSIZE, on Windows any socket (there the set counts sockets, and the
// server never watches more than the set holds).
bool fitsSet(int sock);
// select over the two sets for at most `micros` microseconds; the count of
// ready sockets, or -1. `highest` is the largest socket in either set.
int waitReady(int highest, fd_set *readable, fd_set *writable,
              long long micros);

// The last failed call only found nothing to do now, or was interrupted.
bool lastWouldBlock();
// The last failed accept met a connection that its peer had already reset.
bool lastAcceptAborted();

} // namespace netsys
