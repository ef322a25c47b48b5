# The browser build (Emscripten): the game's sources, the GL layer of
# src/platform/web in place of the desktop's GL, GLU and part of GLUT, and
# the site the page serves from <build>/web.
set(ATOLL_WEB_DIR ${PROJECT_BINARY_DIR}/web)
file(GLOB ATOLL_WEB_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/platform/web/*.cpp)
# The fonts come with their generated tables (cmake/webfonts.cmake).
list(REMOVE_ITEM ATOLL_WEB_SOURCES
  ${PROJECT_SOURCE_DIR}/src/platform/web/fonts_web.cpp)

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

function(atoll_web_core target)
  target_include_directories(${target} PUBLIC
    ${PROJECT_SOURCE_DIR}/src/platform/web/include)
  target_link_options(${target} PUBLIC ${ATOLL_WEB_LINK_OPTIONS})
  # The desktop checks whether GLEW found glCreateShader; here it is a
  # plain function, and the check always holds.
  target_compile_options(${target} PRIVATE -Wno-tautological-pointer-compare)
endfunction()

function(atoll_web_game target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY ${ATOLL_WEB_DIR})
  set(web ${PROJECT_SOURCE_DIR}/src/platform/web)
  target_link_options(${target} PRIVATE
    --pre-js ${web}/pre.js --post-js ${web}/post.js
    # exit() ends the program for good (process_web.cpp).
    -Wl,--wrap=exit)
  set_target_properties(${target} PROPERTIES LINK_DEPENDS
    "${web}/pre.js;${web}/post.js")
endfunction()

# The site: the game, its data package, the page and its icon.
function(atoll_web_site target)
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
  add_custom_target(atoll_web_site ALL DEPENDS
    ${ATOLL_WEB_DIR}/atoll.data ${ATOLL_WEB_DIR}/atoll.data.js
    ${ATOLL_WEB_DIR}/atoll.png ${copied})
  add_dependencies(atoll_web_site atoll_data atoll_program_icons)
endfunction()
