// Child processes for tests (fork and exec). The Windows and browser test
// builds leave this file out, and with it the tests that start programs: on
// Windows the zip's end-to-end run starts the game.
#include "files.h"
#include "mini_data.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

ProcessResult runProcess(const std::vector<std::string> &argv,
                         const std::string &cwd,
                         const std::map<std::string, std::string> &env,
                         int timeoutSeconds, const ConsoleCondition &until) {
  ProcessResult r;
  TempDir io;
  std::string outPath = io.path() + "/out", errPath = io.path() + "/err";
  pid_t pid = fork();
  if (pid == 0) {
    int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int n = open("/dev/null", O_RDONLY);
    dup2(n, 0);
    dup2(o, 1);
    dup2(e, 2);
    if (chdir(cwd.c_str()) != 0)
      _exit(126);
    for (const auto &kv : env)
      setenv(kv.first.c_str(), kv.second.c_str(), 1);
    std::vector<char *> args;
    for (const auto &a : argv)
      args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  for (int waited = 0;; waited += 50) {
    pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid)
      break;
    if (until && until(readFile(outPath), readFile(errPath))) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      r.stoppedWhenDone = true;
      break;
    }
    if (waited >= timeoutSeconds * 1000) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      r.timedOut = true;
      break;
    }
    usleep(50 * 1000);
  }
  if (WIFEXITED(status))
    r.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    r.signal = WTERMSIG(status);
  r.out = readFile(outPath);
  r.err = readFile(errPath);
  return r;
}

std::string commandOutput(const std::string &cmd) {
  std::string out;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
    return out;
  char buf[256];
  while (fgets(buf, sizeof buf, p))
    out += buf;
  pclose(p);
  return out;
}

ProcessResult runAtoll(const std::string &dir, int timeoutSeconds,
                       std::map<std::string, std::string> env,
                       const ConsoleCondition &until) {
  env.emplace("SDL_AUDIODRIVER", "dummy");
  return runProcess({ATOLL_BINARY}, dir, env, timeoutSeconds, until);
}
