#include "platform/process.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

std::string executablePath() {
  // The module's own file name; the buffer grows until the whole path fits.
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
      try {
        return ec ? std::string() : p.string();
      } catch (const std::system_error &) {
        // A folder name the narrow code page cannot spell: the data search
        // then says where it looked instead of guessing.
        return {};
      }
    }
    buffer.resize(buffer.size() * 2);
  }
}

void prepareConsole() {
  // The Windows C runtime takes _IOLBF for full buffering, so a line would
  // wait in the buffer; unbuffered, each write reaches the pipe at once.
  setvbuf(stdout, nullptr, _IONBF, 0);
  // Text mode would write each line end as CR LF: in binary mode a pipe or
  // log gets the same bytes as on Linux, and the console shows them alike.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

// The Windows heap decides for itself when to give freed pages back; there
// is no threshold to set.
void keepFreedMemory(size_t) {}
