# Installing: the program under libexec, its pictures, a launcher, the menu entry, icons, manual page; the .deb.
include(GNUInstallDirs)

set(NOUGHTS_APP_ID io.github.noughts.Noughts)
set(NOUGHTS_MAINTAINER "noughts developers <noughts@example.org>")
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

find_program(NOUGHTS_GZIP gzip)
if(NOT NOUGHTS_GZIP)
  message(FATAL_ERROR "gzip is missing (it compresses the manual page and changelog): apt-get install gzip")
endif()

# The program keeps its own file name, so the window's caption stays "noughts".
install(TARGETS noughts RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/noughts)
install(FILES source/wel.png source/mode.png source/main_page.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/noughts/source)
install(FILES dist/${NOUGHTS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES dist/icons/noughts.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 64 128 256)
  install(FILES dist/icons/noughts-${size}.png RENAME noughts.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES dist/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The launcher, the menu entry and the manual page name installed paths, so they are written at
# install time from the prefix then in force (`cmake --install --prefix`, CPack's /usr), each
# install into a staging folder of its own.
install(CODE "
set(noughts_dist [[${PROJECT_SOURCE_DIR}/dist]])
set(noughts_staging_root [[${CMAKE_CURRENT_BINARY_DIR}/install-staging]])
set(noughts_gzip [[${NOUGHTS_GZIP}]])
set(noughts_app_id [[${NOUGHTS_APP_ID}]])
set(noughts_bindir [[${CMAKE_INSTALL_BINDIR}]])
set(noughts_libexecdir [[${CMAKE_INSTALL_LIBEXECDIR}]])
set(noughts_datadir [[${CMAKE_INSTALL_DATADIR}]])
set(noughts_mandir [[${CMAKE_INSTALL_MANDIR}]])
set(noughts_docdir [[${CMAKE_INSTALL_DOCDIR}]])
")
install(CODE [[
foreach(dir bindir libexecdir datadir mandir docdir)
  cmake_path(ABSOLUTE_PATH noughts_${dir} BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
endforeach()
set(NOUGHTS_LAUNCHER "${noughts_bindir}/noughts")
set(NOUGHTS_PROGRAM "${noughts_libexecdir}/noughts/noughts")
set(NOUGHTS_DATA_DIR "${noughts_datadir}/noughts")
string(SHA1 noughts_key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(staging "${noughts_staging_root}/${noughts_key}")
file(MAKE_DIRECTORY "${staging}")

configure_file("${noughts_dist}/noughts.sh.in" "${staging}/noughts" @ONLY)
configure_file("${noughts_dist}/${noughts_app_id}.desktop.in" "${staging}/${noughts_app_id}.desktop" @ONLY)
configure_file("${noughts_dist}/noughts.6.in" "${staging}/noughts.6" @ONLY)
file(COPY_FILE "${noughts_dist}/changelog" "${staging}/changelog")
foreach(page noughts.6 changelog)
  execute_process(COMMAND "${noughts_gzip}" -9 -n -f "${staging}/${page}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${staging}/${page}")
  endif()
endforeach()

file(INSTALL DESTINATION "${noughts_bindir}" TYPE PROGRAM FILES "${staging}/noughts")
file(INSTALL DESTINATION "${noughts_datadir}/applications" TYPE FILE
     FILES "${staging}/${noughts_app_id}.desktop")
file(INSTALL DESTINATION "${noughts_mandir}/man6" TYPE FILE FILES "${staging}/noughts.6.gz")
file(INSTALL DESTINATION "${noughts_docdir}" TYPE FILE FILES "${staging}/changelog.gz")
]])

# The Debian package: `cpack -G DEB` in a release build. Debian wants a game's command in
# /usr/games, so scripts/package configures CMAKE_INSTALL_BINDIR=games for it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME noughts)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${NOUGHTS_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "game of noughts and crosses against the computer")
# No semicolons in the text: CMake would read them as list separators.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Three in a row on a 3 x 3 board, for one player against the computer, in a\n"
    "small window played with the mouse. On the setup screen you choose the level\n"
    "(Easy: the computer plays anywhere. Hard: it takes a win, blocks your line and\n"
    "otherwise prefers the centre and the corners), who moves first and whether\n"
    "you play the green circle or the red cross. A tally counts your wins, ties\n"
    "and losses.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NOUGHTS_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The text on the screens is drawn in AR PL UMing; the libraries come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-arphic-uming)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install rules above then see CMAKE_INSTALL_PREFIX /usr, with the staging folder as DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
