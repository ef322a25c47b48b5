# shellcheck shell=bash disable=SC2034,SC2154
# A recipe of scripts/windows-deps, which sources it; the fields are
# described there.

# SDL 1.2. Standard output and error stay the console's (no
# stdout.txt/stderr.txt).
src=libsdl1.2
dev=libsdl1.2-dev
licence=COPYING
pc_modules=(sdl)

build() {
  configure_dll --disable-stdio-redirect "${autotools_env[@]}"
  run make -j"$jobs"
  run make install
}

# sdl-config was only for SDL_mixer's configure. SDL's own sdl.pc links
# -mwindows, which makes a GUI-subsystem program without a console; Atoll
# keeps its console beside the window, as on Linux. Its -Dmain=SDL_main
# would rename main() in every file built with SDL's flags, tools and
# benchmarks too; SDL_main.h already does that in the files that include
# SDL.h. Such a program links "-lmingw32 -lSDLmain" in this order: mingw's
# main() calls WinMain(), SDLmain's WinMain() calls SDL_main().
finish() {
  rm -f "$prefix/bin/sdl-config"
  run sed -i -E -e 's/[[:space:]]+-mwindows//g' -e 's/[[:space:]]+-Dmain=SDL_main//g' \
    "$prefix/lib/pkgconfig/sdl.pc"
}
