# shellcheck shell=bash disable=SC2034,SC2154
# A recipe of scripts/windows-deps, which sources it; the fields are
# described there.

# GLEW, only the DLL: GLEW's own Makefile calls its static library broken
# here. It links with ld itself, so the option goes to ld bare.
src=glew
dev=libglew-dev
licence=LICENSE.txt
pc_modules=(glew)

build() {
  local glew_make=(make SYSTEM=linux-mingw64 CC="$cc" GLEW_DEST="$prefix"
    LDFLAGS.EXTRA=--no-insert-timestamp POPT="$cflags")
  run "${glew_make[@]}" -j"$jobs" glew.lib.shared
  run "${glew_make[@]}" install.include install.pkgconfig
  run install -D -m 0755 lib/glew32.dll "$prefix/bin/glew32.dll"
  run install -D -m 0644 lib/libglew32.dll.a "$prefix/lib/libglew32.dll.a"
}

# GLEW's generated glew.pc requires glu.pc, which Windows has not, and names
# the toolchain's own folder.
finish() {
  write_pc glew "The OpenGL Extension Wrangler library (Windows DLL)" \
    "$(pc_version glew)" "-lglew32 -lglu32 -lopengl32"
}
