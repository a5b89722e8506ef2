# The include rule, which no include path can enforce. In the game's layers (app/, rules/,
# screens/) an include names a header of the layers by its folder ("rules/board.h"), platform.h,
# or a standard C++ header (<cstdint>). So no toolkit's header, no C or system header, no path
# that climbs out of a folder (..) or starts at a root, and no include through a macro. In a
# folder of the platform the same holds, with platform.h, backend.h and the headers of the
# folders it may use (platform/folders.cmake), and the headers of the toolkits it may use.

cmake_policy(VERSION 3.25)  # if(IN_LIST), also when run with -P
include(${CMAKE_CURRENT_LIST_DIR}/../../platform/folders.cmake)

# The project's own folders: a quoted path that starts with one names our header, never a toolkit's.
set(include_rule_own_folders app rules screens platform tests ${platform_folders})

# Toolkits, each by its name and a pattern for the start of the lower-cased paths its headers
# are included by; only the platform folders that may use one include it.
set(include_rule_toolkits
  SDL "^sdl"
  X11 "^(x11|xcb)/"
  Wayland "^wayland[-/]"
  xkbcommon "^xkbcommon/"
  FreeType "^(ft2build\\.h|freetype)"
  fontconfig "^fontconfig/"
  libspng "^spng"
  libpng "^(lib)?png"
  stb "^stb"
  Emscripten "^emscripten"
  ATK "^(atk/|atk-bridge\\.h|glib|gobject/)"
  zlib "^zlib\\.h"
  POSIX "^(unistd|fcntl|dlfcn|pthread|poll|signal|sys/[a-z_]+)\\.h"
  Windows "^(win|wrl/|gdiplus|(objbase|objidl|ole2|oleauto|olectl|oleacc|unknwn|combaseapi|wtypes|guiddef|basetsd|minwindef|shellapi|shlobj|shlwapi|shtypes|knownfolders|commctrl|commdlg|dwmapi|uxtheme|mmsystem|psapi|tlhelp32|imm|richedit|servprov|propidl|propkey|propvarutil|strsafe|intsafe|sdkddkver|ntstatus|versionhelpers|d2d1|dwrite|dxgi[0-9_]*|d3d[0-9]*|uiautomation[a-z]*|tchar|comdef|comutil|atlbase|_mingw)\\.h)")

# Sets out to why the line breaks the rule, or to "" when it keeps it or is no include.
# folders: the folders whose headers may be named by their folder; names: the headers that may be
# named bare (platform.h); toolkits: the toolkits whose headers may be included.
function(include_rule_check line folders names toolkits out)
  set(${out} "" PARENT_SCOPE)
  if(NOT line MATCHES "^[ \t]*(#|%:)[ \t]*(include_next|include|import)(.*)$")
    return()
  endif()
  set(directive ${CMAKE_MATCH_2})
  string(STRIP "${CMAKE_MATCH_3}" target)
  if(NOT directive STREQUAL "include")
    set(${out} "#${directive} is not part of standard C++" PARENT_SCOPE)
    return()
  endif()
  if(target MATCHES "^\"([^\"]*)\"")
    set(quoted TRUE)
  elseif(target MATCHES "^<([^>]*)>")
    set(quoted FALSE)
  elseif(target MATCHES "^FT_[A-Z0-9_]+_H$" AND "FreeType" IN_LIST toolkits)
    return()  # FreeType names its own headers by macros (FT_FREETYPE_H)
  else()
    set(${out} "an include through a macro, whose header no one can check" PARENT_SCOPE)
    return()
  endif()
  set(path "${CMAKE_MATCH_1}")
  string(TOLOWER "${path}" lower)
  list(JOIN folders "|" folder_pattern)
  list(JOIN include_rule_own_folders "|" own_pattern)
  list(JOIN names ", " named)
  set(neither "neither ${named} nor a header of (${folder_pattern}) named by its folder")
  if(path MATCHES "\\\\")
    set(${out} "a backslash in the path" PARENT_SCOPE)
  elseif(path MATCHES "(^|/)\\.\\.(/|$)")
    set(${out} "a path that climbs out of its folder (..), past every include path" PARENT_SCOPE)
  elseif(path MATCHES "^/|^[A-Za-z]:")
    set(${out} "an absolute path, past every include path" PARENT_SCOPE)
  elseif(quoted AND (path IN_LIST names OR path MATCHES "^(${folder_pattern})/[A-Za-z0-9_]+\\.h$"))
    return()
  elseif(quoted AND path MATCHES "^(${own_pattern})/")
    set(${out} "${neither}" PARENT_SCOPE)
  else()
    set(all_toolkits ${include_rule_toolkits})
    while(all_toolkits)
      list(POP_FRONT all_toolkits name pattern)
      if(lower MATCHES "${pattern}")
        if(NOT name IN_LIST toolkits)
          set(${out} "a header of ${name}, which this folder may not include" PARENT_SCOPE)
        endif()
        return()
      endif()
    endwhile()
    if(quoted)
      set(${out} "${neither}" PARENT_SCOPE)
    elseif(NOT quoted AND NOT path MATCHES "^[a-z_0-9]+$")
      set(${out} "an angled include that is no standard C++ header" PARENT_SCOPE)
    endif()
  endif()
endfunction()

# The rule in the game's layers: layers are the folders whose headers they include.
function(include_rule_fault line layers out)
  include_rule_check("${line}" "${layers}" platform.h "" fault)
  set(${out} "${fault}" PARENT_SCOPE)
endfunction()

# Sets out to one "file: reason: line" entry per include under root/<folder> that breaks the
# rule, for every C and C++ source and header (not the Windows resource script, which the
# resource compiler reads with its own headers). Each folder of scanned is checked with the
# folders, names and toolkits of the rule given.
function(include_rule_scan_with root scanned folders names toolkits out)
  set(faults "")
  foreach(scan IN LISTS scanned)
    file(GLOB_RECURSE files RELATIVE ${root} ${root}/${scan}/*)
    list(FILTER files INCLUDE REGEX "\\.(c|cc|cpp|cxx|h|hh|hpp|hxx|inc|inl|ipp)$")
    list(SORT files)
    foreach(file IN LISTS files)
      file(STRINGS ${root}/${file} lines REGEX "^[ \t]*(#|%:)[ \t]*(include|import)")
      foreach(line IN LISTS lines)
        include_rule_check("${line}" "${folders}" "${names}" "${toolkits}" fault)
        if(fault)
          list(APPEND faults "${file}: ${fault}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

# The scan of the game's layers.
function(include_rule_scan root layers out)
  include_rule_scan_with(${root} "${layers}" "${layers}" platform.h "" faults)
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

# The scan of the platform's folders (root/platform/<folder>), each against its row of
# platform/folders.cmake. Only platform.h and backend.h sit at the top, outside every folder.
function(include_rule_scan_platform root out)
  file(GLOB top RELATIVE ${root} ${root}/platform/*)
  list(FILTER top INCLUDE REGEX "\\.(c|cc|cpp|cxx|h|hh|hpp|hxx|inc|inl|ipp)$")
  list(REMOVE_ITEM top platform/platform.h platform/backend.h)
  set(all "")
  foreach(file IN LISTS top)
    list(APPEND all "${file}: a file outside the platform's folders")
  endforeach()
  foreach(folder IN LISTS platform_folders)
    include_rule_scan_with(${root}/platform ${folder} "${platform_${folder}_sees}"
                           "platform.h;backend.h" "${platform_${folder}_toolkits}" faults)
    list(TRANSFORM faults PREPEND "platform/")
    list(APPEND all ${faults})
  endforeach()
  set(${out} "${all}" PARENT_SCOPE)
endfunction()
