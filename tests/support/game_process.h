// The real game as a child process on the test's X server, its console in
// files, and the X input helpers that drive it (xdotool).
#pragma once
#include <chrono>
#include <string>
#include <sys/types.h>

// Runs `xdotool <args>` and fails the calling test when it fails.
void xdo(const std::string &args);
// The number of lines of `text` that begin with `prefix`.
int countLines(const std::string &text, const std::string &prefix);

class GameProcess {
public:
  // Starts `binary` with no arguments in `cwd`, standard output and error
  // going to <logDir>/out.txt and err.txt, on SDL's dummy audio driver.
  GameProcess(const std::string &binary, const std::string &cwd,
              const std::string &logDir);
  ~GameProcess(); // kills the game if it still runs
  std::string out() const;
  std::string err() const;
  bool running();
  // Waits until `pred` holds or the time is up; returns whether it holds.
  template <class F>
  bool waitFor(F pred, std::chrono::seconds limit = std::chrono::seconds(30)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (pred())
        return true;
      pause();
    }
    return pred();
  }
  // The id of the game's window (title "Atoll") once it is shown, or "" when
  // the game ends or no window appears in time.
  std::string waitForWindow();
  // Gives the window the pointer and the keyboard focus: on a bare X server
  // the focus follows the pointer.
  void focus(const std::string &window);
  // The exit status once the game has ended (waiting for it), -1 if it was
  // killed by a signal or still runs after the waiting time.
  int exitStatus();

private:
  static void pause();
  std::string outPath_, errPath_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
};
