/*
 * Runs the generator once per process into a temporary folder kept until exit; after a failed run
 * the cached root stays empty and is never retried.
 */
#include "generated.h"

#include <gtest/gtest.h>
#include <memory>

#include "files.h"

const std::string &generatedData() {
  static std::unique_ptr<TempDir> dir;
  static std::string root;
  if (!dir) {
    dir = std::make_unique<TempDir>();
    root = dir->path() + "/data";
    ProcessResult r = runProcess({ATOLL_ASSETGEN, root}, dir->path(), {}, 300);
    EXPECT_EQ(r.status, 0) << r.err;
    if (r.status != 0)
      root.clear();
  }
  return root;
}

std::string dataFile(const std::string &rel) {
  return generatedData() + "/" + rel;
}
