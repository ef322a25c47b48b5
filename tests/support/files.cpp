#include "files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The folders this process made and has not removed yet, each with the id of
// the process that made it. A death test's child ends inside the test
// through exit(), past every destructor, so what it made is removed at exit
// instead; a child forked without exec inherits the list and must leave its
// parent's folders alone.
struct LiveDirs {
  std::mutex lock;
  std::map<std::string, pid_t> owners;
};
// Never destroyed: TempDirs held in statics may go at exit after any list
// destroyed with them.
LiveDirs &liveDirs() {
  static LiveDirs *dirs = new LiveDirs;
  return *dirs;
}
void removeLeftovers() {
  LiveDirs &dirs = liveDirs();
  std::lock_guard<std::mutex> hold(dirs.lock);
  for (const auto &[path, owner] : dirs.owners) {
    std::error_code ec;
    if (owner == getpid())
      fs::remove_all(path, ec);
  }
}
} // namespace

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
  LiveDirs &dirs = liveDirs();
  static const bool removedAtExit = std::atexit(removeLeftovers) == 0;
  (void)removedAtExit;
  std::lock_guard<std::mutex> hold(dirs.lock);
  if (!path_.empty())
    dirs.owners[path_] = getpid();
}

TempDir::~TempDir() {
  if (path_.empty())
    return;
  {
    LiveDirs &dirs = liveDirs();
    std::lock_guard<std::mutex> hold(dirs.lock);
    dirs.owners.erase(path_);
  }
  std::error_code ec;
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
