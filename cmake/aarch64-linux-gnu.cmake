# Cross-builds for 64-bit ARM Linux (arm64: Raspberry Pi OS 64-bit, Debian
# arm64) on Debian amd64, with Debian's aarch64 cross compiler and the arm64
# libraries installed beside the amd64 ones (multiarch); runs the results
# under qemu. ATOLL_ARM64=1 scripts/setup installs all of it.
#
#   cmake -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#         -DATOLL_HOST_ASSETGEN=<native build>/tools/assetgen/atoll_assetgen

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Libraries and CMake packages from the arm64 multiarch folders
# (/usr/lib/aarch64-linux-gnu), never the amd64 ones.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# SDL's and SDL_mixer's -dev packages cannot be installed for arm64 beside the
# amd64 ones; scripts/setup unpacks their arm64 files into this folder.
if(NOT ATOLL_ARM64_SDL)
  if(DEFINED ENV{ATOLL_ARM64_SDL})
    set(ATOLL_ARM64_SDL "$ENV{ATOLL_ARM64_SDL}")
  else()
    set(ATOLL_ARM64_SDL "$ENV{HOME}/.cache/atoll-arm64/sdl-dev")
  endif()
endif()
if(NOT EXISTS "${ATOLL_ARM64_SDL}/versions.txt")
  message(FATAL_ERROR "no arm64 SDL files in ${ATOLL_ARM64_SDL}: run ATOLL_ARM64=1 scripts/setup")
endif()
set(ATOLL_ARM64_SDL "${ATOLL_ARM64_SDL}" CACHE PATH "The arm64 SDL and SDL_mixer -dev files")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ATOLL_ARM64_SDL)

# pkg-config reads the arm64 .pc files only: an amd64 -lGLEW would link the
# wrong library or fail late.
set(ENV{PKG_CONFIG_LIBDIR}
  "${ATOLL_ARM64_SDL}/lib/aarch64-linux-gnu/pkgconfig:/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Tests and anything else run at build time go through qemu. The arm64
# loader and libraries are found through multiarch (/lib/ld-linux-aarch64.so.1,
# /usr/lib/aarch64-linux-gnu), so no binfmt registration is needed.
find_program(ATOLL_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${ATOLL_QEMU_AARCH64}")
# Without binfmt, though, a program under qemu cannot start another arm64
# program by itself: the tests start such programs through a script that
# runs them under qemu (tests/CMakeLists.txt).
set(ATOLL_EMULATED ON)
