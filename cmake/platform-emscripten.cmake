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
  src/platform/web/webgl_state.cpp src/platform/web/webgl_backend.cpp
  src/platform/web/webgl_restore.cpp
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

# The site's files beside the game's atoll.js and atoll.wasm and its data
# package: the one list of them. The build copies them into <build>/web and
# writes every name of the site, one a line, to <build>/web-site.txt, which
# scripts/package-web ships and nothing else (a file left in <build>/web by
# an older build is not). A new page file is one more name here.
#   ATOLL_WEB_PAGE     the page's own files, from packaging/web/
#   ATOLL_WEB_LICENCES NAME:FILE, Debian's record of the authors and licences
#                      of code the program carries, shipped as
#                      licences/NAME.copyright
set(ATOLL_WEB_PAGE index.html page.css page.js controls.js layout.js sound.js sw.js
  manifest.json LICENSES.txt)
set(ATOLL_WEB_LICENCES
  # Emscripten's runtime and libraries.
  emscripten:/usr/share/doc/emscripten/copyright
  # freeglut's font glyphs (webfonts).
  freeglut:/usr/share/doc/libglut3.12/copyright)

# The site beside the game: its data package, the page, its icons and
# licences, and the list of them all.
function(atoll_web_site)
  add_custom_command(
    OUTPUT ${ATOLL_WEB_DIR}/atoll.data ${ATOLL_WEB_DIR}/atoll.data.js
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/web-pack-data.sh
      ${PROJECT_BINARY_DIR}/data ${ATOLL_WEB_DIR}
    DEPENDS ${PROJECT_BINARY_DIR}/data.stamp
      ${PROJECT_SOURCE_DIR}/cmake/web-pack-data.sh
    COMMENT "Packing the game data for the browser"
    VERBATIM)
  # A file in packaging/web/ that the list lacks would be left out of the
  # release unseen.
  file(GLOB page CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/packaging/web
    ${PROJECT_SOURCE_DIR}/packaging/web/*)
  foreach(name ${page})
    if(NOT name IN_LIST ATOLL_WEB_PAGE)
      message(FATAL_ERROR "packaging/web/${name} is not in the site's list: "
        "add it to ATOLL_WEB_PAGE in cmake/platform-emscripten.cmake")
    endif()
  endforeach()

  # Pairs of (name in the site, file it is copied from).
  set(from)
  foreach(name ${ATOLL_WEB_PAGE})
    list(APPEND from ${name} ${PROJECT_SOURCE_DIR}/packaging/web/${name})
  endforeach()
  # The page's icon and the install icons the manifest names.
  list(APPEND from atoll.png ${ATOLL_PROGRAM_ICONS}/atoll-64.png
    atoll-192.png ${ATOLL_PROGRAM_ICONS}/atoll-192.png
    atoll-512.png ${ATOLL_PROGRAM_ICONS}/atoll-512.png
    LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  foreach(record ${ATOLL_WEB_LICENCES})
    string(REPLACE ":" ";" record ${record})
    list(GET record 0 name)
    list(GET record 1 file)
    list(APPEND from licences/${name}.copyright ${file})
  endforeach()

  set(names atoll.js atoll.wasm atoll.data atoll.data.js)
  set(copied)
  list(LENGTH from n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET from ${i} name)
    list(GET from ${j} file)
    add_custom_command(OUTPUT ${ATOLL_WEB_DIR}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${file} ${ATOLL_WEB_DIR}/${name}
      DEPENDS ${file} VERBATIM)
    list(APPEND copied ${ATOLL_WEB_DIR}/${name})
    list(APPEND names ${name})
  endforeach()
  list(JOIN names "\n" lines)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/web-site.txt CONTENT "${lines}\n")

  add_custom_target(atoll_web_site ALL DEPENDS
    ${ATOLL_WEB_DIR}/atoll.data ${ATOLL_WEB_DIR}/atoll.data.js ${copied})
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
