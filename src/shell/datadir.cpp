#include "shell/datadir.h"

#include <filesystem>
#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

// Where the installed data lies as seen from the installed binary's folder;
// the build derives it from its install layout (bin/ or games/ beside share/).
#ifndef ATOLL_DATA_FROM_BINDIR
#define ATOLL_DATA_FROM_BINDIR "../share/atoll"
#endif

bool holdsGameData(const fs::path &dir) {
  std::error_code ec;
  for (const char *sub : {"model", "textures", "music", "shaders"})
    if (!fs::is_directory(dir / sub, ec))
      return false;
  return true;
}

std::vector<fs::path> dataDirCandidates(const fs::path &exePath) {
  if (exePath.empty())
    return {};
  fs::path bin = exePath.parent_path();
  return {(bin / "data").lexically_normal(),
          (bin / ATOLL_DATA_FROM_BINDIR).lexically_normal()};
}

bool enterGameDataDir(const fs::path &exePath) {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (!ec && holdsGameData(cwd))
    return true;
  std::vector<fs::path> tried = dataDirCandidates(exePath);
  for (const fs::path &dir : tried) {
    if (!holdsGameData(dir))
      continue;
    fs::current_path(dir, ec);
    if (!ec)
      return true;
  }
  // u8string: the folder names in UTF-8 on every platform (on Linux the
  // bytes as they are).
  std::string where = cwd.empty() ? "the working directory" : cwd.u8string();
  for (size_t i = 0; i < tried.size(); ++i)
    where += (i + 1 < tried.size() ? ", " : " or ") + tried[i].u8string();
  // One write, so that no letter is split between two.
  std::cerr << "ERROR: no game data (model/, textures/, music/, shaders/) in " +
                   where +
                   "; start atoll from the folder that holds them (a build's "
                   "data/ or an install's share/atoll).\n";
  return false;
}
