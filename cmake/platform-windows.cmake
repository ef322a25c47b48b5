# Windows, cross-built with mingw-w64 (cmake/mingw-w64-x86_64.cmake) and run
# under Wine (the variables and atoll_platform_targets() are described in the
# top CMakeLists.txt). The game draws through freeglut and GLEW on opengl32,
# and its networking layer runs on Windows Sockets 2.
set(ATOLL_PLATFORM_SOURCES
  src/platform/process_windows.cpp src/platform/window_windows.cpp)
set(ATOLL_SOCKETS_SOURCES src/net/sockets_windows.cpp)
set(ATOLL_SOCKETS_LIBS ws2_32)

# mingw-w64's own C99 printf, so console lines and numbers are written as
# on Linux (%zu, two-digit exponents); M_PI and friends from math.h. GCC
# checks "printf" formats against the Microsoft runtime's here, not the
# one in use: format checks are the Linux build's. (Not in the toolchain
# file: that file also builds the libraries of scripts/windows-deps, which
# keep their own settings.)
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1 _USE_MATH_DEFINES)
add_compile_options(-Wno-format)

# opengl32 and glu32 come with mingw-w64.
find_package(OpenGL REQUIRED)
set(ATOLL_GL_LIBS OpenGL::GLU OpenGL::GL)
include(${CMAKE_CURRENT_LIST_DIR}/desktop-media.cmake)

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

macro(atoll_platform_targets)
  # SDL's main wrapper starts SDL and calls our main; a console program, so
  # the console stands beside the window as on Linux.
  target_link_libraries(atoll PRIVATE atoll_sdlmain)
  target_link_options(atoll PRIVATE -mconsole)
  include(packaging/windows.cmake)
endmacro()

# The few POSIX calls the tests make, in the Microsoft C runtime's spelling,
# in every test file.
function(atoll_platform_test_support target)
  target_compile_options(${target} PUBLIC
    -include ${PROJECT_SOURCE_DIR}/tests/support/windows_compat.h)
endfunction()
