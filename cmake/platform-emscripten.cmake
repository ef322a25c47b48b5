# The browser, built with Emscripten (the variables and
# atoll_platform_targets() are described in the top CMakeLists.txt): the
# game's sources, the GL layer of src/platform/web in place of the desktop's
# GL, GLU and part of GLUT, and the site the page serves from <build>/web.
# The game has no networking layer here (it does not call it).
set(ATOLL_PLATFORM_SOURCES
  src/platform/web/webgl_batch.cpp src/platform/web/webgl_bitmap.cpp
  src/platform/web/webgl_glu_glut.cpp
  src/platform/web/webgl_draw.cpp src/platform/web/webgl_feedback.cpp
  src/platform/web/webgl_immediate.cpp src/platform/web/webgl_lists.cpp
  src/platform/web/webgl_state.cpp
  src/platform/process_web.cpp src/platform/window_web.cpp
  src/platform/audio_web.cpp)
# Sound goes through the page's Web Audio module instead of Emscripten's
# SDL_mixer, which plays every sound through an <audio> element of its own.
set(ATOLL_PLATFORM_REPLACES src/audio/audio.cpp)
# GLUT's bitmap fonts (src/platform/web/webgl_fonts.cpp) come with their
# generated table (cmake/webfonts.cmake), added in atoll_platform_targets().
set(ATOLL_MEDIA_LIBS)
set(ATOLL_SOCKETS_SOURCES)
set(ATOLL_WEB_DIR ${PROJECT_BINARY_DIR}/web)

# Emscripten's GL, GLUT, GLEW and SDL 1.2 are JavaScript libraries, linked by
# name.
set(ATOLL_WEB_LINK_OPTIONS
  -lGL -lglut -lGLEW -lSDL
  "SHELL:-s MIN_WEBGL_VERSION=1" "SHELL:-s MAX_WEBGL_VERSION=1"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s INITIAL_MEMORY=67108864"
  # exit() ends the program and tells the page its status.
  "SHELL:-s EXIT_RUNTIME=1"
  # The data package's loader (atoll.data.js) needs the file system.
  "SHELL:-s FORCE_FILESYSTEM=1")

# The site beside the game: its data package, the page and its icon.
function(atoll_web_site)
  add_custom_command(
    OUTPUT ${ATOLL_WEB_DIR}/atoll.data ${ATOLL_WEB_DIR}/atoll.data.js
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/web-pack-data.sh
      ${PROJECT_BINARY_DIR}/data ${ATOLL_WEB_DIR}
    DEPENDS ${PROJECT_BINARY_DIR}/data.stamp
      ${PROJECT_SOURCE_DIR}/cmake/web-pack-data.sh
    COMMENT "Packing the game data for the browser"
    VERBATIM)
  file(GLOB page CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/web/*)
  set(copied)
  foreach(f ${page})
    get_filename_component(name ${f} NAME)
    add_custom_command(OUTPUT ${ATOLL_WEB_DIR}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${f} ${ATOLL_WEB_DIR}/${name}
      DEPENDS ${f} VERBATIM)
    list(APPEND copied ${ATOLL_WEB_DIR}/${name})
  endforeach()
  add_custom_command(OUTPUT ${ATOLL_WEB_DIR}/atoll.png
    COMMAND ${CMAKE_COMMAND} -E copy ${ATOLL_PROGRAM_ICONS}/atoll-64.png
      ${ATOLL_WEB_DIR}/atoll.png
    DEPENDS ${ATOLL_PROGRAM_ICONS}/atoll-64.png VERBATIM)
  # The install icons the manifest names.
  foreach(size 192 512)
    add_custom_command(OUTPUT ${ATOLL_WEB_DIR}/atoll-${size}.png
      COMMAND ${CMAKE_COMMAND} -E copy ${ATOLL_PROGRAM_ICONS}/atoll-${size}.png
        ${ATOLL_WEB_DIR}/atoll-${size}.png
      DEPENDS ${ATOLL_PROGRAM_ICONS}/atoll-${size}.png VERBATIM)
    list(APPEND copied ${ATOLL_WEB_DIR}/atoll-${size}.png)
  endforeach()
  add_custom_target(atoll_web_site ALL DEPENDS
    ${ATOLL_WEB_DIR}/atoll.data ${ATOLL_WEB_DIR}/atoll.data.js
    ${ATOLL_WEB_DIR}/atoll.png ${copied})
  add_dependencies(atoll_web_site atoll_data atoll_program_icons)
endfunction()

macro(atoll_platform_targets)
  target_include_directories(atoll_core PUBLIC
    ${PROJECT_SOURCE_DIR}/src/platform/web/include)
  target_link_options(atoll_core PUBLIC ${ATOLL_WEB_LINK_OPTIONS})
  # The desktop checks whether GLEW found glCreateShader; here it is a
  # plain function, and the check always holds.
  target_compile_options(atoll_core PRIVATE -Wno-tautological-pointer-compare)
  target_sources(atoll_core PRIVATE ${ATOLL_WEB_FONT_SOURCES})
  target_include_directories(atoll_core PRIVATE ${ATOLL_WEB_FONT_INCLUDE_DIRS})

  set_target_properties(atoll PROPERTIES SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY ${ATOLL_WEB_DIR})
  target_link_options(atoll PRIVATE
    --pre-js ${PROJECT_SOURCE_DIR}/src/platform/web/pre.js
    --post-js ${PROJECT_SOURCE_DIR}/src/platform/web/post.js
    # exit() ends the program for good (process_web.cpp).
    -Wl,--wrap=exit)
  set_target_properties(atoll PROPERTIES LINK_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/platform/web/pre.js;${PROJECT_SOURCE_DIR}/src/platform/web/post.js")
  atoll_web_site()
endmacro()

# The test suites run under Node.js, which reads the real data folder and
# fixtures through NODERAWFS; the program loads its WebAssembly synchronously
# (Node.js 18 and later have a fetch that cannot read a file path) and ends
# with its exit status.
function(atoll_platform_test_support target)
  target_link_options(${target} PUBLIC -sNODERAWFS=1
    -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
endfunction()
