// The icon a window shows the desktop (_NET_WM_ICON), read back from the X
// server, and its comparison with the picture it was made from.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One size of the icon: 0xAARRGGBB pixels, top row first.
struct WindowIconSize {
  unsigned long width = 0, height = 0;
  std::vector<uint32_t> argb;
};

// Every size the window (an X window id, as xdotool prints it) carries;
// none when the display, the window or the property cannot be read, or the
// property is cut short.
std::vector<WindowIconSize> windowIcon(const std::string &window);

// "" when the icon has a size of `png`'s and each of its opaque pixels is
// the picture's, to the level in every channel; else what differs. Exact,
// because the window carries the picture's own pixels: the Linux game sets
// the generator's table of them, and Wine hands the Windows game's icon
// resource (made from the same pictures) on to X without changing an opaque
// pixel. A level off is another picture, or a conversion that blends.
std::string iconMismatch(const std::vector<WindowIconSize> &icon,
                         const std::string &png);
