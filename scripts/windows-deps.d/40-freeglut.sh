# shellcheck shell=bash disable=SC2034,SC2154
# A recipe of scripts/windows-deps, which sources it; the fields are
# described there.

# freeglut, as a DLL.
src=freeglut
dev=freeglut3-dev
licence=COPYING
pc_modules=(glut freeglut)

build() {
  cmake_install -DFREEGLUT_BUILD_DEMOS=OFF \
    -DFREEGLUT_BUILD_SHARED_LIBS=ON -DFREEGLUT_BUILD_STATIC_LIBS=OFF
}

# freeglut names its .pc after its library (freeglut.pc); the game asks for
# glut, as on Debian. No FREEGLUT_STATIC here: this is the DLL.
finish() {
  write_pc glut "freeglut, the free OpenGL Utility Toolkit (Windows DLL)" \
    "$(pc_version freeglut)" "-lfreeglut -lglu32 -lopengl32" "-lgdi32 -lwinmm"
}
