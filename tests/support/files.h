// Temporary folders, small fixture files and child processes for tests.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

// A path in the system's temporary folder that nothing uses yet:
// atoll-<tag>-<random>.
std::string uniqueTempPath(const std::string &tag);

// A fresh empty folder in the system's temporary folder, removed with
// everything in it on destruction, or at exit by a process that ends inside
// the test (a death test's child).
class TempDir {
public:
  TempDir();
  ~TempDir();
  const std::string &path() const { return path_; }
  // Writes `bytes` to path()/rel, creating the sub-folders it names.
  std::string write(const std::string &rel, const std::string &bytes) const;

private:
  std::string path_;
};

// Makes the current working directory `dir` for the lifetime of the object.
class ChangeDir {
public:
  explicit ChangeDir(const std::string &dir);
  ~ChangeDir();

private:
  std::string old_;
};

struct ProcessResult {
  int status = -1; // exit status as a shell sees it (0..255), -1 if killed
  int signal = 0;  // the signal that ended it, 0 if it exited
  std::string out; // standard output
  std::string err; // standard error
  bool timedOut = false;
  bool stoppedWhenDone = false; // still running when `until` held: killed
};

// What a running process has written so far (standard output, error).
using ConsoleCondition =
    std::function<bool(const std::string &out, const std::string &err)>;

// Runs argv[0] with the arguments in `cwd`, with `env` added to the current
// environment, and waits at most `timeoutSeconds` (then it is killed). With
// `until`, a process still running once its console satisfies it is killed
// at that point (stoppedWhenDone): for programs that never end on their own.
ProcessResult runProcess(const std::vector<std::string> &argv,
                         const std::string &cwd,
                         const std::map<std::string, std::string> &env = {},
                         int timeoutSeconds = 60,
                         const ConsoleCondition &until = nullptr);

std::string readFile(const std::string &path);

// What the parent sees of a process that called exit(value): the low eight
// bits on Linux (-5 as 251), the whole value on Windows.
int exitStatusSeen(int value);
// Runs a shell command and returns what it wrote to standard output.
std::string commandOutput(const std::string &cmd);
