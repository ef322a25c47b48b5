# The Windows layout, unpacked anywhere from the zip that
# scripts/package-windows writes:
#
#   atoll.exe, the DLLs it needs      the game; a console program
#   data/{model,textures,music,shaders}
#   README.md, LICENSE, LICENSES.txt  LICENSES.txt: what the zip as a whole is under
#   licences/                         the licence texts of every library shipped
#
# The game finds data/ beside its own executable from any working directory.
set(ATOLL_WIN_DEPS "$ENV{ATOLL_WIN_DEPS}" CACHE PATH
  "The Windows libraries' prefix that scripts/windows-deps prints")
set(ATOLL_BUILD_DATA ${PROJECT_BINARY_DIR}/data)

install(TARGETS atoll RUNTIME DESTINATION .)
install(DIRECTORY
  ${ATOLL_BUILD_DATA}/model ${ATOLL_BUILD_DATA}/textures
  ${ATOLL_BUILD_DATA}/music ${ATOLL_BUILD_DATA}/shaders
  DESTINATION data)
file(GLOB ATOLL_WIN_DLLS ${ATOLL_WIN_DEPS}/bin/*.dll)
install(FILES ${ATOLL_WIN_DLLS} DESTINATION .)
install(DIRECTORY ${ATOLL_WIN_DEPS}/licences/ DESTINATION licences)
install(FILES README.md LICENSE DESTINATION .)
install(FILES packaging/windows/LICENSES.txt DESTINATION .)
