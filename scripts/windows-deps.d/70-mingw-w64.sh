# shellcheck shell=bash disable=SC2034,SC2154
# A recipe of scripts/windows-deps, which sources it; the fields are
# described there.

# mingw-w64, the source of libwinpthread-1.dll, which ships beside the game
# as the toolchain built it: only its sources and copyright are collected.
# The copyright covers winpthreads (MIT/expat, with BSD-licensed parts).
src=mingw-w64
dev=mingw-w64-x86-64-dev
