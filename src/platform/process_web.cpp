#include "platform/process.h"

#include <emscripten.h>

#include <cstdio>

// The page's files are mounted at the working directory, where the data
// search looks first: there is no executable folder to fall back on.
std::filesystem::path executablePath() { return {}; }

// Each line reaches the page's console pane as it ends.
void prepareConsole() { setvbuf(stdout, nullptr, _IOLBF, 0); }

// The browser's heap only ever grows: there is nothing to tune.
void keepFreedMemory(size_t) {}

// In the browser, exit() would leave the program's timers, frames and key
// handlers running while the page waits for nothing else to be pending: the
// game's exit (quit, or a fatal start-up error) ends it there and then,
// running the handlers registered with atexit and telling the page its
// status. Linked in place of exit (-Wl,--wrap=exit).
extern "C" [[noreturn]] void __wrap_exit(int status) {
  emscripten_force_exit(status);
  __builtin_unreachable();
}
