# The platform's folders and what each one's code may include, written once: the build's header
# views and the seam tests both read this table.

set(platform_folders core window access headless posix linux windows web)

# The folders whose headers each folder's code sees (by their paths from platform/, as
# "core/canvas.h"), besides platform.h and backend.h, which every folder sees.
set(platform_core_sees core)
set(platform_window_sees core window)
set(platform_access_sees access)
set(platform_headless_sees core window headless)
set(platform_posix_sees core posix)
set(platform_linux_sees core window access linux)
set(platform_windows_sees core window access windows)
set(platform_web_sees core window access posix web)

# The toolkits each folder's code may include (tests/seams/include_rule.cmake names their
# headers); the other folders include none.
set(platform_posix_toolkits POSIX)
set(platform_linux_toolkits SDL X11 Wayland FreeType fontconfig libspng ATK POSIX)
set(platform_windows_toolkits Windows zlib)
set(platform_web_toolkits Emscripten stb POSIX)

# Sets out to a folder of one-line headers that forward to platform.h, backend.h and the
# headers of the folders that folder sees; nothing else of the project is found there.
function(platform_view folder out)
  set(root ${PROJECT_SOURCE_DIR}/platform)
  set(view ${PROJECT_BINARY_DIR}/platform_views/${folder})
  set(headers platform.h backend.h)
  foreach(seen IN LISTS platform_${folder}_sees)
    file(GLOB seen_headers CONFIGURE_DEPENDS RELATIVE ${root} ${root}/${seen}/*.h)
    list(APPEND headers ${seen_headers})
  endforeach()
  foreach(header IN LISTS headers)
    file(CONFIGURE OUTPUT ${view}/${header} CONTENT "#pragma once\n#include \"${root}/${header}\"\n")
  endforeach()
  set(${out} ${view} PARENT_SCOPE)
endfunction()

# platform_library(target folder sources...): an object library of one folder's files,
# compiled against that folder's view and our warnings.
function(platform_library target folder)
  add_library(${target} OBJECT ${ARGN})
  platform_view(${folder} view)
  target_include_directories(${target} PRIVATE ${view})
  target_link_libraries(${target} PUBLIC platform_api PRIVATE noughts_warnings)
endfunction()
