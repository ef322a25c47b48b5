// The real game under the test's X server, driven by real X input (xdotool):
// menu, ability choice, walking, every ability, the beam, the debug list and
// quitting. Keeps screenshots of the menu and the running game.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string run(const std::string &cmd) {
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

// The game as a child process with its console captured in files.
class Game {
public:
  Game(const std::string &dataDir, const std::string &logDir)
      : outPath_(logDir + "/out.txt"), errPath_(logDir + "/err.txt") {
    pid_ = fork();
    if (pid_ == 0) {
      int o = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(o, 1);
      dup2(e, 2);
      if (chdir(dataDir.c_str()) != 0)
        _exit(126);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      // Line-buffered standard output, so lines reach the log as they are
      // printed rather than at exit.
      execl("/usr/bin/stdbuf", "stdbuf", "-oL", ATOLL_BINARY,
            static_cast<char *>(nullptr));
      _exit(127);
    }
  }
  ~Game() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string out() const { return readFile(outPath_); }
  std::string err() const { return readFile(errPath_); }
  bool running() {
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
  // Waits until `pred` holds or the time is up.
  template <class F> bool waitFor(F pred, std::chrono::seconds limit = 30s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (pred())
        return true;
      std::this_thread::sleep_for(100ms);
    }
    return pred();
  }
  int exitStatus() {
    waitFor([&] { return !running(); });
    return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

private:
  std::string outPath_, errPath_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
};

TEST(EndToEnd, MenuToGameToQuitWithRealInput) {
  const std::string data = ATOLL_DATA_DIR;
  if (!getenv("DISPLAY"))
    GTEST_SKIP() << "no X display";
  if (!fs::exists(data + "/model"))
    GTEST_SKIP() << "no generated data in " << data;
  ASSERT_EQ(system("command -v xdotool >/dev/null"), 0);

  const std::string artifacts = fs::current_path().string() + "/e2e";
  fs::create_directories(artifacts);
  Game game(data, artifacts);

  // The window: title "Atoll", 800x600 at the top-left corner.
  std::string id;
  ASSERT_TRUE(game.waitFor([&] {
    id = run("xdotool search --name '^Atoll$' 2>/dev/null | head -n 1");
    return !id.empty() || !game.running();
  })) << game.err();
  ASSERT_FALSE(id.empty()) << "no window; console:\n" << game.err();
  id.erase(id.find_last_not_of("\n") + 1);
  EXPECT_EQ(run("xdotool getwindowname " + id), "Atoll\n");
  std::string geometry = run("xdotool getwindowgeometry " + id);
  EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << geometry;
  ASSERT_TRUE(game.waitFor([&] {
    return game.err().find("INFO: Loading Shaders... OK") !=
               std::string::npos ||
           game.err().find("Going without.") != std::string::npos;
  })) << game.err();

  // Keyboard focus follows the pointer on a bare X server; give it to the
  // game's window outright as well.
  xdo("mousemove 400 300");
  xdo("windowfocus " + id);
  std::this_thread::sleep_for(500ms);
  system(
      ("import -window root " + artifacts + "/menu.png 2>/dev/null").c_str());

  // Main menu: Enter opens the choice; five choices, one of each attack.
  xdo("key Return");
  xdo("key Return");
  for (int i = 1; i < 5; ++i) {
    xdo("key Up");
    xdo("key Return");
  }
  ASSERT_TRUE(game.waitFor([&] {
    return game.err().find("INFO: init model.. ") != std::string::npos ||
           !game.running();
  })) << game.err();
  ASSERT_TRUE(game.running()) << game.err();
  std::string err = game.err();
  EXPECT_NE(err.find("choose attack 0\n"), std::string::npos);
  EXPECT_NE(err.find("choose attack 4\n"), std::string::npos);
  EXPECT_NE(err.find("INFO: init lighting.. \nINFO: init ai.. \n"),
            std::string::npos);

  // 't' lists every enemy while all fifty still live.
  xdo("key t");
  ASSERT_TRUE(game.waitFor([&] {
    return countLines(game.out(), "hp: ") >= 50;
  })) << game.out();
  std::string out = game.out();
  for (int i = 0; i < 5; ++i)
    EXPECT_NE(out.find("ability " + std::to_string(i) + ": " +
                       std::to_string(i) + "\n"),
              std::string::npos)
        << out;
  EXPECT_EQ(countLines(out, "hp: 10"), 50);

  // Aim up the screen and walk with the right button held.
  xdo("mousemove 400 120");
  xdo("mousedown 3");
  std::this_thread::sleep_for(1500ms);
  xdo("mouseup 3");

  // Every ability key, then the beam held with the left button and dragged.
  for (const char *key : {"a", "s", "d", "f", "g", "w"}) {
    xdo(std::string("key ") + key);
    std::this_thread::sleep_for(300ms);
  }
  xdo("mousedown 1");
  xdo("mousemove 450 150");
  std::this_thread::sleep_for(700ms);
  xdo("mouseup 1");
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(game.running()) << game.err();
  system(
      ("import -window root " + artifacts + "/game.png 2>/dev/null").c_str());

  xdo("key q");
  EXPECT_EQ(game.exitStatus(), 0) << game.err();
}

} // namespace
