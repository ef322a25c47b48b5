#include "window_icon.h"

#include <cstdlib>

#include "png_image.h"

// Last: Xlib's macros (None, Success) would rename names in other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

std::vector<WindowIconSize> windowIcon(const std::string &window) {
  std::vector<WindowIconSize> sizes;
  Display *display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return sizes;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char *data = nullptr;
  // Format-32 data come as longs, whatever a long's width (with the sign
  // spread into the upper half on a 64-bit machine).
  const bool read =
      XGetWindowProperty(display, std::strtoul(window.c_str(), nullptr, 10),
                         XInternAtom(display, "_NET_WM_ICON", False), 0,
                         1L << 24, False, XA_CARDINAL, &type, &format, &items,
                         &after, &data) == Success &&
      type == XA_CARDINAL && format == 32;
  const unsigned long *values = reinterpret_cast<unsigned long *>(data);
  for (unsigned long at = 0; read && at + 2 <= items;) {
    WindowIconSize size;
    size.width = values[at];
    size.height = values[at + 1];
    // Cut short (width x height past the end): no icon to trust.
    const unsigned long room = items - at - 2;
    if (size.width > 0 && size.height > room / size.width) {
      sizes.clear();
      break;
    }
    const unsigned long count = size.width * size.height;
    for (unsigned long i = 0; i < count; ++i)
      size.argb.push_back(static_cast<uint32_t>(values[at + 2 + i]));
    sizes.push_back(size);
    at += 2 + count;
  }
  if (data)
    XFree(data);
  XCloseDisplay(display);
  return sizes;
}

std::string iconMismatch(const std::vector<WindowIconSize> &icon,
                         const std::string &png) {
  rgbImage want;
  if (!readPng(png, &want))
    return "cannot read " + png;
  const WindowIconSize *same = nullptr;
  for (const WindowIconSize &size : icon)
    if (size.width == static_cast<unsigned long>(want.width) &&
        size.height == static_cast<unsigned long>(want.height))
      same = &size;
  if (same == nullptr)
    return "the window's icon has no " + std::to_string(want.width) + " x " +
           std::to_string(want.height) + " picture";
  // Only opaque pixels: a translucent one's colour is the desktop's to mix.
  size_t opaque = 0, differing = 0;
  for (size_t i = 0; i < same->argb.size(); ++i) {
    const uint32_t argb = same->argb[i];
    if ((argb >> 24) != 0xff)
      continue;
    ++opaque;
    for (int c = 0; c < 3; ++c)
      if (((argb >> (16 - 8 * c)) & 0xff) != want.pixels[i * 3 + c]) {
        ++differing;
        break;
      }
  }
  // The palm tree on its island fills most of the square: a blank or
  // mostly clear icon is not the program's.
  if (opaque * 2 < same->argb.size())
    return std::to_string(opaque) + " opaque pixels of " +
           std::to_string(same->argb.size());
  if (differing > 0)
    return std::to_string(differing) + " of " + std::to_string(opaque) +
           " opaque pixels differ from " + png;
  return "";
}
