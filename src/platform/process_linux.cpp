#include "platform/process.h"

#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

std::filesystem::path executablePath() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

void prepareConsole() { setvbuf(stdout, nullptr, _IOLBF, 0); }

void keepFreedMemory(size_t bytes) {
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes));
}
