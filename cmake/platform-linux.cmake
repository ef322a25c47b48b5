# Linux: the native, sanitizer and arm64 builds (the variables and
# atoll_platform_targets() are described in the top CMakeLists.txt). The game
# draws through GLUT and GLEW on GLX, marks its X window through Xlib, and
# asks glibc and /proc about its process; the networking layer runs on BSD
# sockets.
set(ATOLL_PLATFORM_SOURCES
  src/platform/process_linux.cpp src/platform/window_x11.cpp)
set(ATOLL_SOCKETS_SOURCES src/net/sockets_linux.cpp)
set(ATOLL_SOCKETS_LIBS)

set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
set(ATOLL_GL_LIBS OpenGL::GLU OpenGL::OpenGL OpenGL::GLX)
include(${CMAKE_CURRENT_LIST_DIR}/desktop-media.cmake)
# The window's class and icon are set through Xlib, which freeglut and GL
# already load: no new library at run time.
find_package(X11 REQUIRED)

macro(atoll_platform_targets)
  target_link_libraries(atoll_core PUBLIC X11::X11)
  # The X window's icon: the data generator's pixels, compiled in.
  add_dependencies(atoll_core atoll_program_icons)
  target_include_directories(atoll_core PRIVATE ${ATOLL_PROGRAM_ICONS})
  set_source_files_properties(src/platform/window_x11.cpp PROPERTIES
    OBJECT_DEPENDS ${ATOLL_PROGRAM_ICONS}/window_icon.inc)
  include(packaging/install.cmake)
endmacro()

# The test support library: PNG pictures, and the end-to-end tests close the
# game's window as a window manager would.
function(atoll_platform_test_support target)
  pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
  target_link_libraries(${target} PUBLIC PkgConfig::PNG PkgConfig::X11)
endfunction()
