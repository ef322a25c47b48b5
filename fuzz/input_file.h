// The readers take file names, so each fuzz input is written to one
// temporary file (per process) that the reader then opens.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

inline const char *writeInputFile(const uint8_t *data, size_t size) {
  static std::string path;
  if (path.empty()) {
    char name[] = "/tmp/atoll-fuzz-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
      std::abort();
    close(fd);
    path = name;
  }
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(data, 1, size, file) != size)
    std::abort();
  std::fclose(file);
  return path.c_str();
}
