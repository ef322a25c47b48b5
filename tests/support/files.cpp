#include "files.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

std::string uniqueTempPath(const std::string &tag) {
  static std::mt19937_64 names(std::random_device{}());
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec)
    base = "/tmp";
  char name[32];
  std::snprintf(name, sizeof name, "%016llx",
                static_cast<unsigned long long>(names()));
  return (base / ("atoll-" + tag + "-" + name)).string();
}

TempDir::TempDir() {
  // A new name until one is free: create_directory says false for a folder
  // that exists already, so two tests never share one.
  for (int tries = 0; tries < 100 && path_.empty(); ++tries) {
    std::string candidate = uniqueTempPath("test");
    std::error_code ec;
    if (fs::create_directory(candidate, ec))
      path_ = candidate;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty())
    fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string &rel,
                           const std::string &bytes) const {
  fs::path full = fs::path(path_) / rel;
  fs::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return full.string();
}

ChangeDir::ChangeDir(const std::string &dir) {
  old_ = fs::current_path().string();
  fs::current_path(dir);
}

ChangeDir::~ChangeDir() {
  std::error_code ec;
  fs::current_path(old_, ec);
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int exitStatusSeen(int value) {
#ifdef _WIN32
  return value;
#else
  return value & 0xff;
#endif
}
