// What the game's window tells the desktop: its class (the name the menu
// entry's StartupWMClass names) and its icon, read back from the X server
// on the real window, the icon compared with the picture it was made from;
// and both already there when a window manager takes the window on.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "files.h"
#include "game_process.h"
#include "window_icon.h"

// Last: Xlib's macros (None, Success, MapRequest) would rename gtest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;

// The Linux game by default. Another game (ATOLL_E2E_GAME, started in
// ATOLL_E2E_CWD) takes only the icon test, and only with ATOLL_E2E_ICON, the
// picture its icon must show: the installed Windows game, whose window Wine
// gives the icon of the program's icon resource (tests/windows).
class WindowIdentity : public ::testing::Test {
protected:
  void SetUp() override {
    if (!getenv("DISPLAY"))
      GTEST_SKIP() << "no X display";
    if (!fs::exists(data + "/model"))
      GTEST_SKIP() << "no generated data in " << data;
  }
  static bool linuxGame() { return setting("ATOLL_E2E_GAME").empty(); }
  const std::string data = ATOLL_DATA_DIR;
  TempDir logs;
};

TEST_F(WindowIdentity, IconIsTheProgramsOwn) {
  const std::string picture =
      linuxGame()
          ? (fs::path(data).parent_path() / "program-icons" / "atoll-32.png")
                .string()
          : setting("ATOLL_E2E_ICON");
  if (picture.empty())
    GTEST_SKIP() << "ATOLL_E2E_ICON names no picture for this game";
  GameProcess game(setting("ATOLL_E2E_GAME", ATOLL_BINARY),
                   setting("ATOLL_E2E_CWD", data), logs.path());
  const std::string id = game.waitForStartUp();
  ASSERT_FALSE(id.empty()) << "start-up did not end; console:\n" << game.err();
  EXPECT_EQ(iconMismatch(windowIcon(id), picture), "");
  EXPECT_EQ(game.quitFromMenu(id), 0) << game.err();
  EXPECT_EQ(game.err().find("ERROR"), std::string::npos) << game.err();
}

TEST_F(WindowIdentity, ClassAndIconSizesReachTheDesktop) {
  if (!linuxGame())
    GTEST_SKIP() << "the Linux game's class and sizes";
  GameProcess game(ATOLL_BINARY, data, logs.path());
  const std::string id = game.waitForStartUp();
  ASSERT_FALSE(id.empty()) << "start-up did not end; console:\n" << game.err();

  EXPECT_EQ(commandOutput("xprop -id " + id + " WM_CLASS"),
            "WM_CLASS(STRING) = \"atoll\", \"Atoll\"\n");
  // The menu entry ties itself to windows of that class.
  const std::string entry = readFile(std::string(ATOLL_SOURCE_DIR) +
                                     "/packaging/invalid.atoll.atoll.desktop");
  EXPECT_NE(entry.find("\nStartupWMClass=Atoll\n"), std::string::npos);
  // Square pictures for a task bar (32) and a dock (64).
  std::vector<unsigned long> sizes;
  for (const WindowIconSize &size : windowIcon(id)) {
    EXPECT_EQ(size.width, size.height);
    sizes.push_back(size.width);
  }
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), 32ul), sizes.end());
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), 64ul), sizes.end());
  EXPECT_EQ(game.quitFromMenu(id), 0) << game.err();
}

// Stands in for a window manager: it takes over the map and configure
// requests of the screen's top-level windows, notes for each map request what
// the window carries at that moment (a window manager reads the class and
// the icon as it takes a window on), and maps the window as asked.
class WindowManagerStandIn {
public:
  struct SeenAtMap {
    std::string title, resName, resClass;
    bool icon = false;
  };

  WindowManagerStandIn() : display_(XOpenDisplay(nullptr)) {
    if (!display_)
      return;
    // Only one client may take these requests over: a running window
    // manager makes the selection fail with BadAccess, which Xlib's default
    // handler would turn into the end of the test program.
    refused_ = false;
    XErrorHandler before = XSetErrorHandler(noteRefusal);
    XSelectInput(display_, DefaultRootWindow(display_),
                 SubstructureRedirectMask);
    XSync(display_, False);
    XSetErrorHandler(before);
    taken_ = !refused_;
  }
  ~WindowManagerStandIn() {
    if (display_)
      XCloseDisplay(display_);
  }
  bool taken() const { return taken_; }

  // Answers every request that has arrived.
  void serve() {
    while (XPending(display_)) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type == MapRequest) {
        note(e.xmaprequest.window);
        XMapWindow(display_, e.xmaprequest.window);
      } else if (e.type == ConfigureRequest) {
        const XConfigureRequestEvent &r = e.xconfigurerequest;
        XWindowChanges c{};
        c.x = r.x;
        c.y = r.y;
        c.width = r.width;
        c.height = r.height;
        c.border_width = r.border_width;
        XConfigureWindow(display_, r.window,
                         r.value_mask &
                             (CWX | CWY | CWWidth | CWHeight | CWBorderWidth),
                         &c);
      }
    }
    XFlush(display_);
  }
  const std::vector<SeenAtMap> &mapRequests() const { return requests_; }

private:
  static int noteRefusal(Display *, XErrorEvent *) {
    refused_ = true;
    return 0;
  }
  void note(Window window) {
    SeenAtMap seen;
    char *title = nullptr;
    if (XFetchName(display_, window, &title) && title) {
      seen.title = title;
      XFree(title);
    }
    XClassHint hint{};
    if (XGetClassHint(display_, window, &hint)) {
      seen.resName = hint.res_name ? hint.res_name : "";
      seen.resClass = hint.res_class ? hint.res_class : "";
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display_, window,
                           XInternAtom(display_, "_NET_WM_ICON", False), 0, 2,
                           False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success) {
      seen.icon = type == XA_CARDINAL && items == 2;
      XFree(data);
    }
    requests_.push_back(seen);
  }

  static bool refused_;
  Display *display_;
  bool taken_ = false;
  std::vector<SeenAtMap> requests_;
};
bool WindowManagerStandIn::refused_ = false;

TEST_F(WindowIdentity, AWindowManagerFindsClassAndIconAsItTakesTheWindowOn) {
  if (!linuxGame())
    GTEST_SKIP() << "the Linux game's class and icon";
  WindowManagerStandIn manager;
  if (!manager.taken())
    GTEST_SKIP() << "a window manager runs on this display";
  GameProcess game(ATOLL_BINARY, data, logs.path());
  // Until the menu is up: the window is then mapped for good. The window
  // shows its title from the moment it is created, a moment before its
  // class and icon: finding it by title is not enough.
  const std::string id = game.waitForStartUp([&] { manager.serve(); });
  ASSERT_FALSE(id.empty()) << "start-up did not end; console:\n" << game.err();
  manager.serve();

  // The request that left the window mapped found the class and the icon.
  const WindowManagerStandIn::SeenAtMap *last = nullptr;
  for (const auto &r : manager.mapRequests())
    if (r.title == "Atoll")
      last = &r;
  ASSERT_NE(last, nullptr) << "no map request for the game's window";
  EXPECT_EQ(last->resName, "atoll");
  EXPECT_EQ(last->resClass, "Atoll");
  EXPECT_TRUE(last->icon);

  EXPECT_EQ(game.quitFromMenu(id), 0) << game.err();
}

} // namespace
