#include "platform/window.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The icon at 32, 48 and 64 pixels, each as width, height and 0xAARRGGBB
// pixels, generated at build time from the same picture as the menu's icon.
const unsigned long kWindowIcon[] = {
#include "window_icon.inc"
};

} // namespace

void identifyWindow() {
  // freeglut draws into the X window itself, so the current drawable is the
  // window and GLX's display is freeglut's connection.
  Display *display = glXGetCurrentDisplay();
  Window window = glXGetCurrentDrawable();
  XWindowAttributes attributes;
  if (!display || !window ||
      !XGetWindowAttributes(display, window, &attributes))
    return;
  // freeglut maps the window as it creates it, before anything can be set on
  // it, while a window manager reads the class and the icon when it takes a
  // window on (the class must be there as the window leaves the withdrawn
  // state). So the window is withdrawn, marked and mapped again, before its
  // first frame.
  XWithdrawWindow(display, window, XScreenNumberOfScreen(attributes.screen));
  // The class the menu entry names in StartupWMClass.
  char name[] = "atoll", cls[] = "Atoll";
  XClassHint hint{name, cls};
  XSetClassHint(display, window, &hint);
  Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  XChangeProperty(display, window, icon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(kWindowIcon),
                  sizeof kWindowIcon / sizeof kWindowIcon[0]);
  XMapWindow(display, window);
  XFlush(display);
}
