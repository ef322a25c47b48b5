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

bool holdsGameData(const std::string &dir) {
  std::error_code ec;
  for (const char *sub : {"model", "textures", "music", "shaders"})
    if (!fs::is_directory(fs::path(dir) / sub, ec))
      return false;
  return true;
}

std::vector<std::string> dataDirCandidates(const std::string &exePath) {
  if (exePath.empty())
    return {};
  fs::path bin = fs::path(exePath).parent_path();
  return {(bin / "data").lexically_normal().string(),
          (bin / ATOLL_DATA_FROM_BINDIR).lexically_normal().string()};
}

bool enterGameDataDir(const std::string &exePath) {
  std::error_code ec;
  std::string cwd = fs::current_path(ec).string();
  if (!ec && holdsGameData(cwd))
    return true;
  std::vector<std::string> tried = dataDirCandidates(exePath);
  for (const std::string &dir : tried) {
    if (!holdsGameData(dir))
      continue;
    fs::current_path(dir, ec);
    if (!ec)
      return true;
  }
  std::string where = cwd.empty() ? "the working directory" : cwd;
  for (size_t i = 0; i < tried.size(); ++i)
    where += (i + 1 < tried.size() ? ", " : " or ") + tried[i];
  std::cerr << "ERROR: no game data (model/, textures/, music/, shaders/) in "
            << where
            << "; start atoll from the folder that holds them (a build's data/ "
               "or an install's share/atoll).\n";
  return false;
}
