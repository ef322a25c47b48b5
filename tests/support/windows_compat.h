// The few POSIX calls the tests use that the Microsoft C runtime spells
// differently; the Windows test build includes this in every test file.
#pragma once
#include <cstdlib>

inline int setenv(const char *name, const char *value, int overwrite) {
  if (!overwrite && std::getenv(name))
    return 0;
  return _putenv_s(name, value);
}

inline int unsetenv(const char *name) { return _putenv_s(name, ""); }
