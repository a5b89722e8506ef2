# The include rule of the game's layers (app/, rules/, screens/), which no include path can
# enforce: an include names a header of the layers by its folder ("rules/board.h"), platform.h,
# or a standard C++ header (<cstdint>). So no toolkit's header, no C or system header, no path
# that climbs out of a folder (..) or starts at a root, and no include through a macro.

# Toolkits, each by its name and a pattern for the start of the lower-cased paths its headers
# are included by; the platform alone includes them.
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
  Windows "^(win|wrl/|gdiplus|(objbase|objidl|ole2|oleauto|olectl|oleacc|unknwn|combaseapi|wtypes|guiddef|basetsd|minwindef|shellapi|shlobj|shlwapi|shtypes|knownfolders|commctrl|commdlg|dwmapi|uxtheme|mmsystem|psapi|tlhelp32|imm|richedit|servprov|propidl|propkey|propvarutil|strsafe|intsafe|sdkddkver|ntstatus|versionhelpers|d2d1|dwrite|dxgi[0-9_]*|d3d[0-9]*|uiautomation[a-z]*|tchar|comdef|comutil|atlbase|_mingw)\\.h)")

# Sets out to why the line breaks the rule, or to "" when it keeps it or is no include.
# layers: the folders whose headers the layers include.
function(include_rule_fault line layers out)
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
  else()
    set(${out} "an include through a macro, whose header no one can check" PARENT_SCOPE)
    return()
  endif()
  set(path "${CMAKE_MATCH_1}")
  string(TOLOWER "${path}" lower)
  if(path MATCHES "\\\\")
    set(${out} "a backslash in the path" PARENT_SCOPE)
  elseif(path MATCHES "(^|/)\\.\\.(/|$)")
    set(${out} "a path that climbs out of its folder (..), past every include path" PARENT_SCOPE)
  elseif(path MATCHES "^/|^[A-Za-z]:")
    set(${out} "an absolute path, past every include path" PARENT_SCOPE)
  else()
    set(toolkits ${include_rule_toolkits})
    while(toolkits)
      list(POP_FRONT toolkits name pattern)
      if(lower MATCHES "${pattern}")
        set(${out} "a header of ${name}, which only the platform includes" PARENT_SCOPE)
        return()
      endif()
    endwhile()
    list(JOIN layers "|" folders)
    if(quoted AND NOT path STREQUAL "platform.h" AND NOT path MATCHES "^(${folders})/[A-Za-z0-9_]+\\.h$")
      set(${out} "neither platform.h nor a header of the layers named by its folder" PARENT_SCOPE)
    elseif(NOT quoted AND NOT path MATCHES "^[a-z_0-9]+$")
      set(${out} "an angled include that is no standard C++ header" PARENT_SCOPE)
    endif()
  endif()
endfunction()

# Sets out to one "file: reason: line" entry per include under root/<layer> that breaks the
# rule, for every C and C++ source and header (not the Windows resource script, which the
# resource compiler reads with its own headers).
function(include_rule_scan root layers out)
  set(faults "")
  foreach(layer IN LISTS layers)
    file(GLOB_RECURSE files RELATIVE ${root} ${root}/${layer}/*)
    list(FILTER files INCLUDE REGEX "\\.(c|cc|cpp|cxx|h|hh|hpp|hxx|inc|inl|ipp)$")
    list(SORT files)
    foreach(file IN LISTS files)
      file(STRINGS ${root}/${file} lines REGEX "^[ \t]*(#|%:)[ \t]*(include|import)")
      foreach(line IN LISTS lines)
        include_rule_fault("${line}" "${layers}" fault)
        if(fault)
          list(APPEND faults "${file}: ${fault}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()
