# noughts_header_view(target scope [BASE folder] HEADERS header...): target compiles against
# exactly the listed headers, named as they are included (relative to folder, by default the
# project root). They are seen through a folder of one-line headers that forward to them,
# put on target's include path with scope (PRIVATE or INTERFACE); any other header of the
# project is not found there, so including it fails to compile.
function(noughts_header_view target scope)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "BASE" "HEADERS")
  if(NOT arg_BASE)
    set(arg_BASE .)
  endif()
  set(base "${PROJECT_SOURCE_DIR}/${arg_BASE}/")
  cmake_path(NORMAL_PATH base)
  set(view ${CMAKE_CURRENT_BINARY_DIR}/${target}_view)
  foreach(header IN LISTS arg_HEADERS)
    if(NOT EXISTS ${base}${header})
      message(FATAL_ERROR "${target}: the header ${base}${header} does not exist")
    endif()
    file(CONFIGURE OUTPUT ${view}/${header}
         CONTENT "#pragma once\n#include \"${base}${header}\"\n")
  endforeach()
  target_include_directories(${target} ${scope} ${view})
endfunction()
