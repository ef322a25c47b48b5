# The desktop's GLUT, GLEW, SDL and SDL_mixer, found through pkg-config on
# Linux and Windows alike (scripts/windows-deps writes the Windows .pc
# files). Sets ATOLL_MEDIA_LIBS for the game, with the platform's GL and GLU
# (ATOLL_GL_LIBS, set by the including platform file) among them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GLUT REQUIRED IMPORTED_TARGET glut)
pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET glew)
pkg_check_modules(SDL REQUIRED IMPORTED_TARGET sdl)
pkg_check_modules(SDLMIXER REQUIRED IMPORTED_TARGET SDL_mixer)
set(ATOLL_MEDIA_LIBS PkgConfig::GLEW PkgConfig::GLUT ${ATOLL_GL_LIBS}
  PkgConfig::SDLMIXER PkgConfig::SDL)
