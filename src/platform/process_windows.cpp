#include "platform/process.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

std::filesystem::path executablePath() {
  // The module's own file name, wide: a folder name in any script survives.
  // The buffer grows until the whole path fits, so a long path does too.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(),
                                 static_cast<DWORD>(buffer.size()));
    if (n == 0)
      return {};
    if (n < buffer.size()) {
      std::error_code ec;
      std::filesystem::path p =
          std::filesystem::canonical(std::wstring(buffer.data(), n), ec);
      return ec ? std::filesystem::path() : p;
    }
    buffer.resize(buffer.size() * 2);
  }
}

namespace {
// The console's output code page before the game made it UTF-8, put back at
// exit: the console the game was started from is shared with the shell.
// State of this file alone, behind the two functions that use it.
UINT &codePageBefore() {
  static UINT page = 0;
  return page;
}

void restoreCodePage() { SetConsoleOutputCP(codePageBefore()); }

bool isConsole(DWORD stream) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(stream), &mode) != 0;
}
} // namespace

void prepareConsole() {
  // The Windows C runtime takes _IOLBF for full buffering, so a line would
  // wait in the buffer; unbuffered, each write reaches the pipe at once.
  setvbuf(stdout, nullptr, _IONBF, 0);
  // Text mode would write each line end as CR LF: in binary mode a pipe or
  // log gets the same bytes as on Linux, and the console shows them alike.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // Lines are UTF-8, as on Linux, so a pipe or log gets the same bytes; a
  // console reads them in its own code page unless told they are UTF-8.
  if (isConsole(STD_OUTPUT_HANDLE) || isConsole(STD_ERROR_HANDLE)) {
    codePageBefore() = GetConsoleOutputCP();
    if (SetConsoleOutputCP(CP_UTF8))
      std::atexit(restoreCodePage);
  }
}

// The Windows heap decides for itself when to give freed pages back; there
// is no threshold to set.
void keepFreedMemory(size_t) {}
