#include "game_process.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "files.h"

void xdo(const std::string &args) {
  std::string cmd = "xdotool " + args + " >/dev/null 2>&1";
  ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
}

int countLines(const std::string &text, const std::string &prefix) {
  int n = 0;
  size_t pos = 0;
  while ((pos = text.find(prefix, pos)) != std::string::npos) {
    if (pos == 0 || text[pos - 1] == '\n')
      ++n;
    pos += prefix.size();
  }
  return n;
}

GameProcess::GameProcess(const std::string &binary, const std::string &cwd,
                         const std::string &logDir)
    : outPath_(logDir + "/out.txt"), errPath_(logDir + "/err.txt") {
  pid_ = fork();
  if (pid_ == 0) {
    int o = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    if (chdir(cwd.c_str()) != 0)
      _exit(126);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(binary.c_str(), binary.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
}

GameProcess::~GameProcess() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string GameProcess::out() const { return readFile(outPath_); }
std::string GameProcess::err() const { return readFile(errPath_); }

bool GameProcess::running() {
  if (exited_)
    return false;
  int st;
  if (waitpid(pid_, &st, WNOHANG) == pid_) {
    exited_ = true;
    status_ = st;
    return false;
  }
  return true;
}

void GameProcess::pause() {
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

std::string GameProcess::waitForWindow() {
  std::string id;
  waitFor([&] {
    id = commandOutput(
        "xdotool search --name '^Atoll$' 2>/dev/null | head -n 1");
    return !id.empty() || !running();
  });
  id.erase(id.find_last_not_of("\n") + 1);
  return id;
}

void GameProcess::focus(const std::string &window) {
  xdo("mousemove 400 300");
  xdo("windowfocus " + window);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

int GameProcess::exitStatus() {
  waitFor([&] { return !running(); });
  return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}
