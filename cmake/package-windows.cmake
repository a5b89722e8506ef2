# Windows: the program and what goes beside it (NOUGHTS_GAME_FILES) are installed into one
# folder. CPack's ZIP generator packs that folder as noughts-VERSION-windows.zip, whose one
# folder is noughts-VERSION; then dist/windows-installer.cmake builds noughts-VERSION.msi from
# the same files, its file table written from them (scripts/lib/msi.sh). `cpack` in the build
# folder (scripts/package-windows) makes both.

# The licence, as its notice asks to go with every copy, and a README for Windows users, both
# with CRLF lines for Notepad; the README names the version and the pictures.
set(noughts_windows_files ${CMAKE_CURRENT_BINARY_DIR}/windows-files)
set(noughts_pictures ${NOUGHTS_GAME_FILES})
list(FILTER noughts_pictures INCLUDE REGEX "^source/")
list(TRANSFORM noughts_pictures REPLACE "^source/" "")
list(POP_BACK noughts_pictures noughts_last_picture)
list(JOIN noughts_pictures ", " NOUGHTS_PICTURE_NAMES)
string(APPEND NOUGHTS_PICTURE_NAMES " and ${noughts_last_picture}")
configure_file(LICENSE ${noughts_windows_files}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(dist/README-windows.txt ${noughts_windows_files}/README.txt @ONLY NEWLINE_STYLE CRLF)

# The program's version resource and manifest take the version (app/noughts.rc).
configure_file(app/noughts.manifest.in ${noughts_windows_files}/noughts.manifest @ONLY)
set_source_files_properties(app/noughts.rc PROPERTIES
  COMPILE_DEFINITIONS "NOUGHTS_VERSION=${NOUGHTS_VERSION};NOUGHTS_VERSION_COMMAS=${NOUGHTS_VERSION_COMMAS}"
  INCLUDE_DIRECTORIES ${noughts_windows_files}
  OBJECT_DEPENDS ${noughts_windows_files}/noughts.manifest)

install(TARGETS noughts RUNTIME DESTINATION .)
foreach(file IN LISTS NOUGHTS_GAME_FILES)
  cmake_path(GET file PARENT_PATH folder)
  if(EXISTS ${noughts_windows_files}/${file})
    install(FILES ${noughts_windows_files}/${file} DESTINATION ./${folder})
  else()
    install(FILES ${file} DESTINATION ./${folder})
  endif()
endforeach()

# The wine tests' project builds this one inside its own; the packages are this project's.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME noughts)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME noughts-${PROJECT_VERSION}-windows)
# The zip's one folder is noughts-VERSION, below which the install rules put the files.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /noughts-${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_NOUGHTS_ROOT ${PROJECT_SOURCE_DIR})
set(CPACK_NOUGHTS_FOLDER ${PROJECT_BINARY_DIR}/zip/noughts-${PROJECT_VERSION})
set(CPACK_NOUGHTS_MSI ${PROJECT_BINARY_DIR}/noughts-${PROJECT_VERSION}.msi)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/dist/windows-dates.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/dist/windows-installer.cmake)
include(CPack)
