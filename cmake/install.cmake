# Installing: the program, its pictures, a launcher, the menu entry, icons, manual page (debian/
# makes the .deb of these rules with debhelper); on Windows the program and what goes beside it,
# packed by CPack as the zip and by wixl as the installer.
include(GNUInstallDirs)

set(NOUGHTS_APP_ID io.github.noughts.noughts)

# What goes beside the program, by its path from the folder the program runs in: the pictures it
# reads below source/ and, on Windows, the licence and a README. This list is the one place
# these files are named for packaging: the install rules below take it, and on Windows the zip
# and the installer's file table are made from what these rules install.
set(NOUGHTS_GAME_FILES source/wel.png source/mode.png source/main_page.png)
if(WIN32)
  list(APPEND NOUGHTS_GAME_FILES LICENSE.txt README.txt)
  include(${CMAKE_CURRENT_LIST_DIR}/package-windows.cmake)
  return()
endif()
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Where the command, the program and its pictures go, below the prefix. A source install keeps
# the GNU folders; the Debian package puts them where Debian puts a game's.
option(NOUGHTS_GAMES_LAYOUT "Install into games/, lib/games/noughts/ and share/games/noughts/" OFF)
if(NOUGHTS_GAMES_LAYOUT)
  set(noughts_command_dir games)
  set(noughts_program_dir lib/games/noughts)
  set(noughts_data_dir share/games/noughts)
else()
  set(noughts_command_dir ${CMAKE_INSTALL_BINDIR})
  set(noughts_program_dir ${CMAKE_INSTALL_LIBEXECDIR}/noughts)
  set(noughts_data_dir ${CMAKE_INSTALL_DATADIR}/noughts)
endif()

find_program(NOUGHTS_GZIP gzip)
if(NOT NOUGHTS_GZIP)
  message(FATAL_ERROR "gzip is missing (it compresses the manual page and changelog): apt-get install gzip")
endif()

# The program keeps its own file name, so the window's caption stays "noughts".
install(TARGETS noughts RUNTIME DESTINATION ${noughts_program_dir})
foreach(file IN LISTS NOUGHTS_GAME_FILES)
  cmake_path(GET file PARENT_PATH folder)
  install(FILES ${file} DESTINATION ${noughts_data_dir}/${folder})
endforeach()
# The releases come from debian/changelog (cmake/version.cmake).
configure_file(dist/${NOUGHTS_APP_ID}.metainfo.xml.in ${NOUGHTS_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${NOUGHTS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The icons take the application's id as their name, as the menu entry and metainfo ask for it.
install(FILES dist/icons/noughts.svg RENAME ${NOUGHTS_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 64 128 256)
  install(FILES dist/icons/noughts-${size}.png RENAME ${NOUGHTS_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# The Debian package leaves the copyright and changelog to debhelper, which installs its own.
option(NOUGHTS_INSTALL_DOCS "Install the copyright and the changelog into the doc folder" ON)
if(NOUGHTS_INSTALL_DOCS)
  install(FILES debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The launcher, the menu entry and the manual page name installed paths, so they are written at
# install time from the prefix then in force (`cmake --install --prefix`, or /usr with a DESTDIR
# for the package), each install into a staging folder of its own.
install(CODE "
set(noughts_dist [[${PROJECT_SOURCE_DIR}/dist]])
set(noughts_changelog [[${PROJECT_SOURCE_DIR}/debian/changelog]])
set(noughts_install_docs ${NOUGHTS_INSTALL_DOCS})
set(NOUGHTS_VERSION [[${NOUGHTS_VERSION}]])
set(NOUGHTS_RELEASE_DATE [[${NOUGHTS_RELEASE_DATE}]])
set(noughts_staging_root [[${CMAKE_CURRENT_BINARY_DIR}/install-staging]])
set(noughts_gzip [[${NOUGHTS_GZIP}]])
set(noughts_app_id [[${NOUGHTS_APP_ID}]])
set(noughts_commanddir [[${noughts_command_dir}]])
set(noughts_programdir [[${noughts_program_dir}]])
set(noughts_gamedatadir [[${noughts_data_dir}]])
set(noughts_datadir [[${CMAKE_INSTALL_DATADIR}]])
set(noughts_mandir [[${CMAKE_INSTALL_MANDIR}]])
set(noughts_docdir [[${CMAKE_INSTALL_DOCDIR}]])
")
install(CODE [[
foreach(dir commanddir programdir gamedatadir datadir mandir docdir)
  cmake_path(ABSOLUTE_PATH noughts_${dir} BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
endforeach()
set(NOUGHTS_LAUNCHER "${noughts_commanddir}/noughts")
set(NOUGHTS_PROGRAM "${noughts_programdir}/noughts")
set(NOUGHTS_DATA_DIR "${noughts_gamedatadir}")
string(SHA1 noughts_key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(staging "${noughts_staging_root}/${noughts_key}")
file(MAKE_DIRECTORY "${staging}")

configure_file("${noughts_dist}/noughts.sh.in" "${staging}/noughts" @ONLY)
configure_file("${noughts_dist}/${noughts_app_id}.desktop.in" "${staging}/${noughts_app_id}.desktop" @ONLY)
configure_file("${noughts_dist}/noughts.6.in" "${staging}/noughts.6" @ONLY)
set(pages noughts.6)
if(noughts_install_docs)
  file(COPY_FILE "${noughts_changelog}" "${staging}/changelog")
  list(APPEND pages changelog)
endif()
foreach(page IN LISTS pages)
  execute_process(COMMAND "${noughts_gzip}" -9 -n -f "${staging}/${page}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${staging}/${page}")
  endif()
endforeach()

file(INSTALL DESTINATION "${noughts_commanddir}" TYPE PROGRAM FILES "${staging}/noughts")
file(INSTALL DESTINATION "${noughts_datadir}/applications" TYPE FILE
     FILES "${staging}/${noughts_app_id}.desktop")
file(INSTALL DESTINATION "${noughts_mandir}/man6" TYPE FILE FILES "${staging}/noughts.6.gz")
if(noughts_install_docs)
  file(INSTALL DESTINATION "${noughts_docdir}" TYPE FILE FILES "${staging}/changelog.gz")
endif()
]])
