#!/usr/bin/env python3
"""Exits 0 when a window's _NET_WM_ICON holds a 32 x 32 picture whose pixels
match, within 8 levels in every channel, the opaque pixels of a 32 x 32
RGBA picture.
    window_icon_matches.py XPROP-OUTPUT RGBA-FILE
XPROP-OUTPUT is `xprop -notype -f _NET_WM_ICON 32c ' $0+' _NET_WM_ICON`:
the property's name, then its numbers: width, height and ARGB pixels for
each size in turn."""
import sys

text = open(sys.argv[1]).read().split(" ", 1)
values = [int(v) for v in text[1].split(",")] if len(text) == 2 else []
want = open(sys.argv[2], "rb").read()
at = 0
while at + 2 <= len(values) and values[at:at + 2] != [32, 32]:
    at += 2 + values[at] * values[at + 1]
pixels = values[at + 2:at + 2 + 32 * 32]
if len(pixels) < 32 * 32 or len(want) != 32 * 32 * 4:
    sys.exit("no 32 x 32 icon on the window")
opaque = [i for i in range(32 * 32) if want[4 * i + 3] == 255]
bad = [i for i in opaque
       if any(abs((pixels[i] >> (16 - 8 * c) & 255) - want[4 * i + c]) > 8
              for c in range(3))]
if len(opaque) < 600 or bad:
    sys.exit("%d of %d opaque pixels differ" % (len(bad), len(opaque)))
