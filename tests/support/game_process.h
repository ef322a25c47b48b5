// The real game as a child process on the test's X server, its console in
// files, and the X input helpers that drive it (xdotool).
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>

#include "console.h"

// An end-to-end run's setting: the environment variable `name`, or
// `fallback` when it is unset or empty. The runs that play another build's
// game (scripts/test windows, arm64) name it and its folders this way.
std::string setting(const char *name, const std::string &fallback = "");

// Runs `xdotool <args>` and fails the calling test when it fails.
void xdo(const std::string &args);
// Asks the window (an X window id, as xdotool prints it) to close the way a
// window manager does when its close button is pressed: a WM_PROTOCOLS
// client message carrying WM_DELETE_WINDOW. Needs no window manager; false
// when the display or the window cannot be reached.
bool closeFromWindowManager(const std::string &window);

// Start-up has ended: the error stream holds the line start-up prints last,
// once every texture, model and shader is loaded and just before GLUT's main
// loop draws the menu. It ends one of two ways, both of which play on: the
// water shader installed ("INFO: Loading Shaders... OK") or a GL without
// shaders ("... Going without."). An earlier line ("Init glew... OK") would
// still have the shaders to load, and a start-up that fails ends the game
// instead. Every test that waits for the game waits for this, the shell
// ones too: tests/windows/installer_test.sh plays the installed game
// through WindowIdentity.IconIsTheProgramsOwn. The signature is a
// ConsoleCondition's (see files.h), for runProcess.
bool startUpEnded(const std::string &out, const std::string &err);

class GameProcess {
public:
  // Starts `binary` with no arguments in `cwd`, standard output and error
  // going to <logDir>/out.txt and err.txt, on SDL's dummy audio driver
  // unless `env` (added to the environment) chooses another.
  GameProcess(const std::string &binary, const std::string &cwd,
              const std::string &logDir,
              const std::map<std::string, std::string> &env = {});
  ~GameProcess(); // kills the game if it still runs
  std::string out() const;
  std::string err() const;
  bool running();
  // Waits until `pred` holds or the time is up; returns whether it holds.
  // The limit is a deadline whose passing means a hang, never a verdict on
  // speed: ATOLL_E2E_TIME_SCALE multiplies it for slow runs (a game under
  // emulation draws a couple of frames a second).
  template <class F>
  bool waitFor(F pred, std::chrono::seconds limit = std::chrono::seconds(30)) {
    auto end = std::chrono::steady_clock::now() + limit * timeScale();
    while (std::chrono::steady_clock::now() < end) {
      if (pred())
        return true;
      pause();
    }
    return pred();
  }
  // Waits until start-up has ended (startUpEnded) and the window (titled
  // "Atoll") is found;
  // the window's id, or "" when the game ends first or the time is up.
  // `whileWaiting` runs at every look (a window manager's stand-in answers
  // the game's requests there).
  std::string waitForStartUp(const std::function<void()> &whileWaiting = {});
  // Quits from the main menu as a player does: the keyboard to the window,
  // Down (onto "quit"), Enter; the exit status as exitStatus() gives it,
  // which is 0 when the game has quit as it should.
  int quitFromMenu(const std::string &window);
  // Gives the window the pointer and the keyboard focus (on a bare X server
  // the focus follows the pointer) and waits until the X server reports it.
  void focus(const std::string &window);
  // The exit status once the game has ended (waiting for it), -1 if it was
  // killed by a signal or still runs after the waiting time.
  int exitStatus();

  // The factor ATOLL_E2E_TIME_SCALE gives the deadlines (1 when unset).
  static int timeScale();

private:
  static void pause();
  // The id of a window titled "Atoll" now, or "".
  static std::string findWindow();
  std::string outPath_, errPath_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
};
