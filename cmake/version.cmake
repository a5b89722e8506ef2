# The game's version is written once, at the top of debian/changelog, the Debian package's own
# record of its releases; the project, the metainfo, the manual page, the Windows program's
# resources, the zip and the installer all take it from here. Included before project().
#
# Sets NOUGHTS_VERSION (MAJOR.MINOR.PATCH), NOUGHTS_RELEASE_DATE (YYYY-MM-DD, the top entry's
# date in UTC), NOUGHTS_VERSION_COMMAS (MAJOR,MINOR,PATCH,0, for the Windows resources) and
# NOUGHTS_RELEASES (the metainfo's <release> elements, newest first).
set(noughts_changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${noughts_changelog})
file(STRINGS ${noughts_changelog} noughts_changelog_lines REGEX "^(noughts \\(| -- )")

set(NOUGHTS_VERSION "")
set(NOUGHTS_RELEASES "")
set(noughts_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(noughts_entry_version "")
foreach(line IN LISTS noughts_changelog_lines)
  if(line MATCHES "^noughts \\(([^)]*)\\) ")
    set(noughts_entry_version ${CMAKE_MATCH_1})
    if(NOT noughts_entry_version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
      message(FATAL_ERROR "debian/changelog: version ${noughts_entry_version} is not MAJOR.MINOR.PATCH")
    endif()
  elseif(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9:]+) ([-+][0-9]+)$")
    # An RFC 5322 date; the date is the UTC one, as Debian's SOURCE_DATE_EPOCH is.
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    if(NOT CMAKE_MATCH_5 STREQUAL "+0000")
      message(FATAL_ERROR "debian/changelog: give the dates in +0000, not ${CMAKE_MATCH_5}")
    endif()
    list(FIND noughts_months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    math(EXPR day "${day}")
    foreach(part month day)
      if(${part} LESS 10)
        set(${part} 0${${part}})
      endif()
    endforeach()
    set(noughts_date ${year}-${month}-${day})
    if(NOUGHTS_VERSION STREQUAL "")
      set(NOUGHTS_VERSION ${noughts_entry_version})
      set(NOUGHTS_RELEASE_DATE ${noughts_date})
    endif()
    string(APPEND NOUGHTS_RELEASES "\n    <release version=\"${noughts_entry_version}\" date=\"${noughts_date}\"/>")
  endif()
endforeach()
if(NOUGHTS_VERSION STREQUAL "")
  message(FATAL_ERROR "debian/changelog has no complete entry to take the version from")
endif()
string(REPLACE "." "," NOUGHTS_VERSION_COMMAS "${NOUGHTS_VERSION}.0")
