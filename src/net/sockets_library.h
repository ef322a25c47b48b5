// What each platform's sockets file (sockets_linux.cpp, sockets_windows.cpp)
// gives sockets.cpp, which counts the start-ups over it. Not for the
// networking layer's callers: they use startup() and cleanup().
#pragma once
#include <cstdint>

namespace netsys {

// Starts the platform's socket library once more and says the version in
// use; false when it does not start.
bool startLibrary(uint16_t version, uint16_t *inUse);
// Releases one start of the library.
void releaseLibrary();

} // namespace netsys
