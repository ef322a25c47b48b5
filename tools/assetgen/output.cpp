/*
 * Helpers for generated output: creating a folder path, replacing a whole file and printf-style
 * formatting into a string, all of which report failure by throwing.
 */
#include "output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

void makeDirs(const std::string &path) {
  // Stops at each '/' and at the end, so "a/b" creates "a" and then "a/b". Starting at 1 skips the
  // empty prefix of an absolute path, and folders that already exist are accepted.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/')
      continue;
    std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
      throw std::runtime_error("cannot create folder " + part + ": " +
                               std::strerror(errno));
  }
}

void writeFile(const std::string &path, const std::string &bytes) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f)
    throw std::runtime_error("cannot write " + path + ": " +
                             std::strerror(errno));
  size_t n = std::fwrite(bytes.data(), 1, bytes.size(), f);
  bool ok = n == bytes.size();
  // fclose runs even after a short write, and a failed fclose also fails the call.
  ok = std::fclose(f) == 0 && ok;
  if (!ok)
    throw std::runtime_error("short write to " + path);
}

std::string fmt(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list copy;
  va_copy(copy, ap);
  // The first pass measures with a copy, because one call uses up a va_list. The second pass
  // writes n characters plus the terminator into the string's storage.
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string s(size_t(n > 0 ? n : 0), '\0');
  std::vsnprintf(&s[0], s.size() + 1, format, ap);
  va_end(ap);
  return s;
}
