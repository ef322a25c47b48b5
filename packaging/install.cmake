# Install layout and the Debian package.
#
#   <prefix>/${ATOLL_INSTALL_BINDIR}/atoll           the game; it is its own launcher
#   <prefix>/share/atoll/{model,textures,music,shaders}
#   <prefix>/share/applications/atoll.desktop
#   <prefix>/share/icons/hicolor/<n>x<n>/apps/atoll.png
#   <prefix>/share/doc/atoll/README.md
#
# The binary finds share/atoll from its own real path, so any prefix works. The
# default bin/ is on a user's PATH for ~/.local too; the package puts the game
# in games/, where Debian keeps games (scripts/package sets that).
set(ATOLL_INSTALL_BINDIR bin CACHE STRING
  "Folder under the install prefix for the game binary (bin or games)")
set(ATOLL_INSTALL_DATADIR share/atoll)
set(ATOLL_BUILD_DATA ${PROJECT_BINARY_DIR}/data)

# Tell the data search where the data lies as seen from the binary.
file(RELATIVE_PATH ATOLL_DATA_FROM_BINDIR
  /prefix/${ATOLL_INSTALL_BINDIR} /prefix/${ATOLL_INSTALL_DATADIR})
set_source_files_properties(src/shell/datadir.cpp PROPERTIES
  COMPILE_DEFINITIONS "ATOLL_DATA_FROM_BINDIR=\"${ATOLL_DATA_FROM_BINDIR}\"")

install(TARGETS atoll RUNTIME DESTINATION ${ATOLL_INSTALL_BINDIR})
install(DIRECTORY
  ${ATOLL_BUILD_DATA}/model ${ATOLL_BUILD_DATA}/textures
  ${ATOLL_BUILD_DATA}/music ${ATOLL_BUILD_DATA}/shaders
  DESTINATION ${ATOLL_INSTALL_DATADIR})
install(DIRECTORY ${ATOLL_BUILD_DATA}/icons/ DESTINATION share/icons)
install(FILES packaging/atoll.desktop DESTINATION share/applications)
install(FILES README.md DESTINATION share/doc/atoll)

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
set(CPACK_PACKAGE_CONTACT "Atoll developers <atoll@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The run-time dependencies come from the libraries the binary links, read by
# dpkg-shlibdeps (package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
