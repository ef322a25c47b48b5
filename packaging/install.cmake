# Install layout and the Debian package.
#
#   <prefix>/${ATOLL_INSTALL_BINDIR}/atoll           the game; it is its own launcher
#   <prefix>/share/atoll/{model,textures,music,shaders}
#   <prefix>/share/applications/invalid.atoll.atoll.desktop
#   <prefix>/share/metainfo/invalid.atoll.atoll.metainfo.xml
#   <prefix>/share/icons/hicolor/<n>x<n>/apps/atoll.png
#   <prefix>/share/man/man6/atoll.6.gz
#   <prefix>/share/doc/atoll/{README.md,copyright,changelog.gz}
#
# The binary finds share/atoll from its own real path, so any prefix works. The
# default bin/ is on a user's PATH for ~/.local too; the package puts the game
# in games/, where Debian keeps games (scripts/package sets that).
set(ATOLL_INSTALL_BINDIR bin CACHE STRING
  "Folder under the install prefix for the game binary (bin or games)")
set(ATOLL_INSTALL_DATADIR share/atoll)
set(ATOLL_BUILD_DATA ${PROJECT_BINARY_DIR}/data)

# The AppStream component id, which the desktop entry's file name must match.
# A reverse domain name: the project owns none, so it reverses atoll.invalid,
# which the reserved .invalid domain guarantees nobody else can own either.
set(ATOLL_APP_ID invalid.atoll.atoll)
# The same honesty for the maintainer: no mailbox, and lintian accepts the
# host (an address at localhost it rejects).
set(ATOLL_MAINTAINER "Atoll developers <atoll@atoll.invalid>")

# Staged folders must not depend on the builder's umask: the package lists
# them with these modes.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)

# The manual page and the changelog ship compressed as Debian wants them:
# gzip -9 without a name or time stamp in the header, so the bytes depend on
# the text alone.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(ATOLL_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)
set(ATOLL_GZIPPED)
foreach(text atoll.6 changelog)
  add_custom_command(
    OUTPUT ${ATOLL_PACKAGING_OUT}/${text}.gz
    COMMAND ${CMAKE_COMMAND} -E copy
      ${PROJECT_SOURCE_DIR}/packaging/${text} ${ATOLL_PACKAGING_OUT}/${text}
    COMMAND ${GZIP_PROGRAM} -9nf ${ATOLL_PACKAGING_OUT}/${text}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${text}
    VERBATIM)
  list(APPEND ATOLL_GZIPPED ${ATOLL_PACKAGING_OUT}/${text}.gz)
endforeach()
add_custom_target(atoll_docs ALL DEPENDS ${ATOLL_GZIPPED})

# Tell the data search where the data lies as seen from the binary.
file(RELATIVE_PATH ATOLL_DATA_FROM_BINDIR
  /prefix/${ATOLL_INSTALL_BINDIR} /prefix/${ATOLL_INSTALL_DATADIR})
set_source_files_properties(src/shell/datadir.cpp PROPERTIES
  COMPILE_DEFINITIONS "ATOLL_DATA_FROM_BINDIR=\"${ATOLL_DATA_FROM_BINDIR}\"")

install(TARGETS atoll RUNTIME DESTINATION ${ATOLL_INSTALL_BINDIR})
# A stripped install (the package) also drops the compiler's version notes,
# as Debian's own packaging does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\"
      --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ATOLL_INSTALL_BINDIR}/atoll\"
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"strip failed: \${status}\")
    endif()
  endif()")
install(DIRECTORY
  ${ATOLL_BUILD_DATA}/model ${ATOLL_BUILD_DATA}/textures
  ${ATOLL_BUILD_DATA}/music ${ATOLL_BUILD_DATA}/shaders
  DESTINATION ${ATOLL_INSTALL_DATADIR})
install(DIRECTORY ${ATOLL_BUILD_DATA}/icons/ DESTINATION share/icons)
install(FILES packaging/${ATOLL_APP_ID}.desktop DESTINATION share/applications)
install(FILES packaging/${ATOLL_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${ATOLL_PACKAGING_OUT}/atoll.6.gz DESTINATION share/man/man6)
install(FILES README.md packaging/copyright ${ATOLL_PACKAGING_OUT}/changelog.gz
  DESTINATION share/doc/atoll)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME atoll)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "third-person action game on a tropical beach")
set(CPACK_PACKAGE_DESCRIPTION
  "Pick five abilities, then steer an animated hero across a beach of palm\n\
trees, huts and rocks and fight fifty melee and ranged enemies with\n\
fireballs, shots, smites, falling crates, heals and a beam. Drawn with\n\
OpenGL (software rendering is enough), sound through SDL_mixer.")
set(CPACK_PACKAGE_CONTACT "${ATOLL_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# A cross build's package is for the architecture it was built for (dpkg's
# name for it); CPack would take the build machine's.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL aarch64)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
# The run-time dependencies come from the libraries the binary links, read by
# dpkg-shlibdeps (package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
