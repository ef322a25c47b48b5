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

# atoll.exe carries its icon (16 to 256 pixels, the generator's picture; the
# 256-pixel one kept as PNG, as Windows' own icons do), a version resource
# and its manifest.
find_program(ATOLL_ICOTOOL icotool REQUIRED)
set(ATOLL_ICO ${PROJECT_BINARY_DIR}/atoll.ico)
set(ATOLL_ICO_INPUTS)
foreach(size ${ATOLL_PROGRAM_ICON_SIZES})
  if(size EQUAL 256)
    list(APPEND ATOLL_ICO_INPUTS --raw=${ATOLL_PROGRAM_ICONS}/atoll-${size}.png)
  else()
    list(APPEND ATOLL_ICO_INPUTS ${ATOLL_PROGRAM_ICONS}/atoll-${size}.png)
  endif()
endforeach()
add_custom_command(
  OUTPUT ${ATOLL_ICO}
  COMMAND ${ATOLL_ICOTOOL} -c -o ${ATOLL_ICO} ${ATOLL_ICO_INPUTS}
  DEPENDS ${ATOLL_PROGRAM_ICON_FILES}
  COMMENT "Making atoll.ico"
  VERBATIM)
enable_language(RC)
set(ATOLL_MANIFEST ${PROJECT_BINARY_DIR}/atoll.manifest)
configure_file(packaging/windows/atoll.manifest ${ATOLL_MANIFEST} @ONLY)
configure_file(packaging/windows/atoll.rc.in ${PROJECT_BINARY_DIR}/atoll.rc @ONLY)
target_sources(atoll PRIVATE ${PROJECT_BINARY_DIR}/atoll.rc)
set_source_files_properties(${PROJECT_BINARY_DIR}/atoll.rc PROPERTIES
  OBJECT_DEPENDS "${ATOLL_ICO};${ATOLL_MANIFEST}")
add_custom_target(atoll_ico DEPENDS ${ATOLL_ICO})
add_dependencies(atoll atoll_ico)
