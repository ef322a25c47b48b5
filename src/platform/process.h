// What the game needs from the operating system around the process itself,
// beside the networking layer's sockets: where its executable lies, console
// lines that reach a pipe at once, and how freed memory is kept. Each has a
// Linux side (process_linux.cpp), a Windows side (process_windows.cpp) and a
// browser side (process_web.cpp).
#pragma once
#include <cstddef>
#include <filesystem>

// The running program's real path (symbolic links resolved) in the system's
// own form (UTF-16 on Windows, whatever the folder names hold), or an empty
// path when the system does not say.
std::filesystem::path executablePath();

// Makes every line written to the standard output stream reach a pipe or a
// log file as soon as it ends (the standard error stream is unbuffered),
// with the same bytes on every platform ("\n" ends a line). Lines are UTF-8
// on every platform; a Windows console is told so, and shows them right.
void prepareConsole();

// Asks the C library to keep freed memory, up to `bytes`, in the process
// instead of giving it back to the system at once.
void keepFreedMemory(size_t bytes);
