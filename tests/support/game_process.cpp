#include "game_process.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <X11/Xlib.h>

#include "files.h"

std::string setting(const char *name, const std::string &fallback) {
  const char *v = std::getenv(name);
  return v && *v ? v : fallback;
}

void xdo(const std::string &args) {
  std::string cmd = "xdotool " + args + " >/dev/null 2>&1";
  ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
}

bool closeFromWindowManager(const std::string &window) {
  Display *display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::stoul(window);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent =
      XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0;
}

bool startUpEnded(const std::string &, const std::string &err) {
  return err.find("INFO: Loading Shaders... OK\n") != std::string::npos ||
         err.find(" Going without.\n") != std::string::npos;
}

GameProcess::GameProcess(const std::string &binary, const std::string &cwd,
                         const std::string &logDir,
                         const std::map<std::string, std::string> &env)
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
    for (const auto &kv : env)
      setenv(kv.first.c_str(), kv.second.c_str(), 1);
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

std::string GameProcess::findWindow() {
  std::string id =
      commandOutput("xdotool search --name '^Atoll$' 2>/dev/null | head -n 1");
  id.erase(id.find_last_not_of("\n") + 1);
  return id;
}

std::string
GameProcess::waitForStartUp(const std::function<void()> &whileWaiting) {
  std::string id;
  auto ended = [&] {
    if (whileWaiting)
      whileWaiting();
    if (id.empty())
      id = findWindow();
    return !id.empty() && startUpEnded(out(), err());
  };
  waitFor([&] { return ended() || !running(); });
  return ended() && running() ? id : "";
}

int GameProcess::quitFromMenu(const std::string &window) {
  focus(window);
  xdo("key Down");
  xdo("key Return");
  return exitStatus();
}

int GameProcess::timeScale() {
  const char *v = std::getenv("ATOLL_E2E_TIME_SCALE");
  const int scale = v ? std::atoi(v) : 1;
  return scale > 0 ? scale : 1;
}

void GameProcess::focus(const std::string &window) {
  xdo("mousemove 400 300");
  xdo("windowfocus " + window);
  // Under Wine the focus may rest on a window of Wine's own beside the one
  // found by title; keys still reach the game, so a focus reported elsewhere
  // only ends the wait, not the test.
  waitFor(
      [&] {
        std::string f = commandOutput("xdotool getwindowfocus 2>/dev/null");
        return f == window + "\n";
      },
      std::chrono::seconds(5));
}

int GameProcess::exitStatus() {
  waitFor([&] { return !running(); });
  return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}
