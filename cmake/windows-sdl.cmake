# SDL 1.2 on Windows: its pkg-config file names the main wrapper (SDLmain,
# with mingw32 before it) and -mwindows, which would make every program that
# links the game's library a window-only program with its own entry point.
# The library and the tests take SDL itself; only the game takes the wrapper,
# and stays a console program.
foreach(target PkgConfig::SDL PkgConfig::SDLMIXER)
  foreach(property INTERFACE_LINK_LIBRARIES INTERFACE_LINK_OPTIONS)
    get_target_property(items ${target} ${property})
    if(items)
      list(FILTER items EXCLUDE REGEX "^(-mwindows|-lmingw32|mingw32|-lSDLmain|SDLmain|.*libSDLmain\\.a)$")
      set_target_properties(${target} PROPERTIES ${property} "${items}")
    endif()
  endforeach()
  # -Dmain=SDL_main belongs to the game's own main only; SDL.h renames main
  # there by itself.
  get_target_property(defs ${target} INTERFACE_COMPILE_OPTIONS)
  if(defs)
    list(FILTER defs EXCLUDE REGEX "^-Dmain=SDL_main$")
    set_target_properties(${target} PROPERTIES INTERFACE_COMPILE_OPTIONS "${defs}")
  endif()
endforeach()
find_library(ATOLL_SDLMAIN_LIBRARY SDLmain HINTS ${SDL_LIBRARY_DIRS} REQUIRED)
find_library(ATOLL_SDL_IMPORT_LIBRARY SDL HINTS ${SDL_LIBRARY_DIRS} REQUIRED)
# The wrapper calls into SDL, so SDL's import library comes again after it
# (as a flag: CMake would fold a second mention of the target into the first).
add_library(atoll_sdlmain INTERFACE)
target_link_libraries(atoll_sdlmain INTERFACE
  mingw32 ${ATOLL_SDLMAIN_LIBRARY} "-Wl,${ATOLL_SDL_IMPORT_LIBRARY}")
