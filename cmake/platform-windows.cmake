# SDL 1.2 on Windows: SDL's main wrapper (SDLmain, with mingw32 before it)
# starts SDL and then calls the game's main. Only the game links it: the
# sdl.pc that scripts/windows-deps writes names SDL alone, without the
# wrapper or -mwindows, so the library and the tests keep their own main
# and every program stays a console program.
find_library(ATOLL_SDLMAIN_LIBRARY SDLmain HINTS ${SDL_LIBRARY_DIRS} REQUIRED)
find_library(ATOLL_SDL_IMPORT_LIBRARY SDL HINTS ${SDL_LIBRARY_DIRS} REQUIRED)
# The wrapper calls into SDL, so SDL's import library comes again after it
# (as a flag: CMake would fold a second mention of the target into the first).
add_library(atoll_sdlmain INTERFACE)
target_link_libraries(atoll_sdlmain INTERFACE
  mingw32 ${ATOLL_SDLMAIN_LIBRARY} "-Wl,${ATOLL_SDL_IMPORT_LIBRARY}")
