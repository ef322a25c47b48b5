# GLUT's bitmap fonts for the browser build, whose GLUT has none. The
# native build makes atoll_webfonts, which reads the glyphs out of the
# freeglut library the Linux game links; a build writes them into
# <build>/web-fonts/bitmap_fonts.inc with it (the browser build runs a native
# build's tool, given as ATOLL_HOST_WEBFONTS, as ATOLL_HOST_ASSETGEN is).
#
# Sets for the including folder:
#   ATOLL_WEB_FONT_SOURCES       webgl_fonts.cpp and the generated table: add
#                                them to the browser game's sources
#   ATOLL_WEB_FONT_INCLUDE_DIRS  where webgl_fonts.cpp finds the table
#   ATOLL_WEB_FONT_FILE          the table itself (target atoll_web_fonts)
# Other cross builds (Windows, arm64) have neither fonts nor tool.

# The fonts the game draws with (GLUT_BITMAP_* in src/render/hud.cpp), by
# their GLUT object's name after "glutBitmap". A font missing here leaves
# glutBitmap<name> undefined when the browser game links.
set(ATOLL_WEB_FONTS Helvetica12 TimesRoman24)

if(EMSCRIPTEN)
  atoll_host_tool(ATOLL_HOST_WEBFONTS webfonts "writes the browser build's bitmap fonts")
  set(ATOLL_WEBFONTS_COMMAND ${ATOLL_HOST_WEBFONTS})
elseif(NOT CMAKE_CROSSCOMPILING)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/webfonts
    ${PROJECT_BINARY_DIR}/tools/webfonts)
  set(ATOLL_WEBFONTS_COMMAND atoll_webfonts)
else()
  return()
endif()

set(ATOLL_WEB_FONT_DIR ${PROJECT_BINARY_DIR}/web-fonts)
set(ATOLL_WEB_FONT_FILE ${ATOLL_WEB_FONT_DIR}/bitmap_fonts.inc)
file(MAKE_DIRECTORY ${ATOLL_WEB_FONT_DIR})
# This file is a dependency too: it holds the list of fonts.
add_custom_command(
  OUTPUT ${ATOLL_WEB_FONT_FILE}
  COMMAND ${ATOLL_WEBFONTS_COMMAND} ${ATOLL_WEB_FONT_FILE} ${ATOLL_WEB_FONTS}
  DEPENDS ${ATOLL_WEBFONTS_COMMAND} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Writing GLUT's bitmap fonts for the browser into ${ATOLL_WEB_FONT_FILE}"
  VERBATIM)
add_custom_target(atoll_web_fonts DEPENDS ${ATOLL_WEB_FONT_FILE})
set(ATOLL_WEB_FONT_SOURCES
  ${PROJECT_SOURCE_DIR}/src/platform/web/webgl_fonts.cpp ${ATOLL_WEB_FONT_FILE})
set(ATOLL_WEB_FONT_INCLUDE_DIRS ${ATOLL_WEB_FONT_DIR})
