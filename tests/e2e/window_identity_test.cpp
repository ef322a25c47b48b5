// What the game's window tells the desktop: its class (the name the menu
// entry's StartupWMClass names) and its icon, read back from the X server
// on the real window, the icon compared with the generator's picture; and
// both already there when a window manager takes the window on.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "game_process.h"
#include "png_image.h"

// Last: Xlib's macros (None, Success, MapRequest) would rename gtest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;

// The numbers of a CARDINAL property, as `xprop` prints them in decimal.
std::vector<unsigned long> cardinals(const std::string &window,
                                     const std::string &property) {
  std::string text =
      commandOutput("xprop -id " + window + " -notype -f " + property +
                    " 32c ' $0+' " + property + " 2>/dev/null");
  std::vector<unsigned long> values;
  size_t at = text.find(' ');
  if (at == std::string::npos)
    return values;
  std::istringstream in(text.substr(at));
  std::string item;
  while (std::getline(in, item, ','))
    values.push_back(std::strtoul(item.c_str(), nullptr, 10));
  return values;
}

class WindowIdentity : public ::testing::Test {
protected:
  void SetUp() override {
    if (!getenv("DISPLAY"))
      GTEST_SKIP() << "no X display";
    // The Windows game's icon is a resource of the program, checked there.
    if (getenv("ATOLL_E2E_GAME"))
      GTEST_SKIP() << "the Linux game only";
    if (!fs::exists(data + "/model"))
      GTEST_SKIP() << "no generated data in " << data;
  }
  // Waits for the menu, start-up's last step; `serve` runs while waiting.
  // The window shows its title from the moment it is created, a moment
  // before its class and icon: finding it by title is not enough.
  template <class F> static bool waitForMenu(GameProcess &game, F serve) {
    return game.waitFor([&] {
      serve();
      return game.err().find("INFO: Loading Shaders... OK") !=
                 std::string::npos ||
             !game.running();
    }) && game.running();
  }
  const std::string data = ATOLL_DATA_DIR;
  TempDir logs;
};

TEST_F(WindowIdentity, ClassAndIconReachTheDesktop) {
  GameProcess game(ATOLL_BINARY, data, logs.path());
  ASSERT_TRUE(waitForMenu(game, [] {})) << game.err();
  std::string id = game.waitForWindow();
  ASSERT_FALSE(id.empty()) << "no window; console:\n" << game.err();

  EXPECT_EQ(commandOutput("xprop -id " + id + " WM_CLASS"),
            "WM_CLASS(STRING) = \"atoll\", \"Atoll\"\n");
  // The menu entry ties itself to windows of that class.
  const std::string entry = readFile(std::string(ATOLL_SOURCE_DIR) +
                                     "/packaging/invalid.atoll.atoll.desktop");
  EXPECT_NE(entry.find("\nStartupWMClass=Atoll\n"), std::string::npos);

  // _NET_WM_ICON: width, height and ARGB pixels for each size in turn.
  std::vector<unsigned long> icon = cardinals(id, "_NET_WM_ICON");
  rgbImage want;
  const fs::path pictures = fs::path(data).parent_path() / "program-icons";
  ASSERT_TRUE(readPng((pictures / "atoll-32.png").string(), &want));
  std::vector<unsigned long> sizes;
  for (size_t at = 0; at + 2 <= icon.size();) {
    unsigned long w = icon[at], h = icon[at + 1];
    ASSERT_LE(at + 2 + w * h, icon.size()) << "icon data cut short";
    sizes.push_back(w);
    EXPECT_EQ(w, h);
    if (w == 32) {
      // Every opaque pixel as in the picture of the menu entry's icon.
      int opaque = 0, differing = 0;
      for (size_t i = 0; i < 32 * 32; ++i) {
        unsigned long argb = icon[at + 2 + i];
        if ((argb >> 24) != 0xff)
          continue;
        ++opaque;
        for (int c = 0; c < 3; ++c)
          if (((argb >> (16 - 8 * c)) & 0xff) != want.pixels[i * 3 + c])
            ++differing;
      }
      EXPECT_GT(opaque, 600);
      EXPECT_EQ(differing, 0);
    }
    at += 2 + w * h;
  }
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), 32ul), sizes.end());
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), 64ul), sizes.end());

  // Down, Enter: quit from the menu.
  game.focus(id);
  xdo("key Down");
  xdo("key Return");
  EXPECT_EQ(game.exitStatus(), 0) << game.err();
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
  WindowManagerStandIn manager;
  if (!manager.taken())
    GTEST_SKIP() << "a window manager runs on this display";
  GameProcess game(ATOLL_BINARY, data, logs.path());
  // Until the menu is up: the window is then mapped for good.
  ASSERT_TRUE(waitForMenu(game, [&] { manager.serve(); })) << game.err();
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

  std::string id = game.waitForWindow();
  ASSERT_FALSE(id.empty());
  game.focus(id);
  xdo("key Down");
  xdo("key Return");
  EXPECT_EQ(game.exitStatus(), 0) << game.err();
}

} // namespace
