#include "platform/process.h"

#include <cstdio>

// The page's files are mounted at the working directory, where the data
// search looks first: there is no executable folder to fall back on.
std::filesystem::path executablePath() { return {}; }

// Each line reaches the page's console pane as it ends.
void prepareConsole() { setvbuf(stdout, nullptr, _IOLBF, 0); }

// The browser's heap only ever grows: there is nothing to tune.
void keepFreedMemory(size_t) {}
