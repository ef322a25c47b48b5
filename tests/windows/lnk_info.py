#!/usr/bin/env python3
"""Prints a Windows shortcut's target and working folder, one per line:
    target=C:\\...\\atoll.exe
    workdir=C:\\...
read from the .lnk file itself (the Shell Link format: header, optional
target ID list, link info with the local base path, then counted strings)."""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, IS_UNICODE = 0x10, 0x80


def read(path):
    data = open(path, "rb").read()
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise ValueError("not a shortcut: " + path)
    flags = struct.unpack_from("<I", data, 0x14)[0]
    pos = 0x4C
    if flags & HAS_ID_LIST:
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, header, info_flags = struct.unpack_from("<III", data, pos)
        if info_flags & 1:  # a local volume and base path
            if header >= 0x24:
                start = end = pos + struct.unpack_from("<I", data, pos + 0x1C)[0]
                while data[end:end + 2] != b"\0\0":
                    end += 2
                target = data[start:end].decode("utf-16-le")
            else:
                off = struct.unpack_from("<I", data, pos + 0x10)[0]
                end = data.index(b"\0", pos + off)
                target = data[pos + off:end].decode("cp1252")
        pos += size
    workdir = ""
    for bit in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR):
        if flags & bit:
            count = struct.unpack_from("<H", data, pos)[0]
            pos += 2
            width = 2 if flags & IS_UNICODE else 1
            raw = data[pos:pos + count * width]
            pos += count * width
            # Some writers count the terminating NUL too.
            text = raw.decode("utf-16-le" if width == 2 else "cp1252").rstrip("\0")
            if bit == HAS_WORKING_DIR:
                workdir = text
    return target, workdir


if __name__ == "__main__":
    t, w = read(sys.argv[1])
    print("target=" + t)
    print("workdir=" + w)
