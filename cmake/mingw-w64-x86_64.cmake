# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix thread
# model, so std::thread and std::mutex exist) and runs the results under Wine.
#
#   deps=$(scripts/windows-deps)
#   cmake -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DATOLL_WIN_DEPS="$deps"
#
# The libraries (SDL, SDL_mixer, freeglut, GLEW, googletest) come from the
# prefix that scripts/windows-deps builds; give it as the cache variable
# ATOLL_WIN_DEPS or the environment variable of the same name.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ATOLL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ATOLL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ATOLL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ATOLL_MINGW_TRIPLE}-windres)

# try_compile() projects read this file again in a fresh cache: hand the
# prefix on through both the cache and the environment.
if(NOT ATOLL_WIN_DEPS AND DEFINED ENV{ATOLL_WIN_DEPS})
  set(ATOLL_WIN_DEPS "$ENV{ATOLL_WIN_DEPS}")
endif()
if(NOT ATOLL_WIN_DEPS)
  message(FATAL_ERROR "ATOLL_WIN_DEPS is not set: pass -DATOLL_WIN_DEPS=$(scripts/windows-deps)")
endif()
get_filename_component(ATOLL_WIN_DEPS "${ATOLL_WIN_DEPS}" ABSOLUTE)
set(ATOLL_WIN_DEPS "${ATOLL_WIN_DEPS}" CACHE PATH "Prefix holding the Windows libraries")
set(ENV{ATOLL_WIN_DEPS} "${ATOLL_WIN_DEPS}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ATOLL_WIN_DEPS)

# Libraries, headers and CMake packages only from the mingw sysroot and the
# prefix, never the host's; programs (pkg-config, ccache) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ATOLL_MINGW_TRIPLE} "${ATOLL_WIN_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must not fall back on the host's .pc files: a Linux -lSDL would
# silently stand in for a missing Windows one.
set(ENV{PKG_CONFIG_LIBDIR} "${ATOLL_WIN_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Link the C and C++ runtimes into each program and DLL, so that only the
# libraries' DLLs and libwinpthread-1.dll ship beside them. No link time in
# the PE header, and no path of the source or build folder in the code: the
# same sources give the same bytes from any folder at any time.
set(ATOLL_MINGW_LINK "-static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${ATOLL_MINGW_LINK}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${ATOLL_MINGW_LINK}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${ATOLL_MINGW_LINK}")
set(ATOLL_MINGW_PATHS "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
set(CMAKE_C_FLAGS_INIT "${ATOLL_MINGW_PATHS}")
set(CMAKE_CXX_FLAGS_INIT "${ATOLL_MINGW_PATHS}")

# Tests and anything else run at build time go through Wine. The prefix is
# handed over as an argument: CTest's environment need not have it.
get_filename_component(ATOLL_WINE_RUN "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${ATOLL_WINE_RUN};--deps=${ATOLL_WIN_DEPS}")
