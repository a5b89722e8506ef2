# The include rule against a table of lines, and its scan against a small tree. Run with -P;
# WORK is a scratch folder.
include(${CMAKE_CURRENT_LIST_DIR}/include_rule.cmake)
set(layers app rules screens)

# Each row: "keeps", or a word of the reason the line breaks the rule; then the line.
set(rows
  keeps [=[#include "rules/board.h"]=]
  keeps [=[#include "screens/board_view.h"  // the cell under the pointer]=]
  keeps [=[  #  include "app/program.h"]=]
  keeps [=[#include "platform.h"]=]
  keeps [=[#include <cstdint>]=]
  keeps [=[#include<string_view>]=]
  keeps [=[// #include <SDL.h> is not a directive]=]
  keeps [=[#define INCLUDED 1]=]
  SDL [=[#include <SDL.h>]=]
  SDL [=[#include "SDL.h"]=]
  SDL [=[#include <SDL2/SDL.h>]=]
  SDL [=[#include <SDL_syswm.h>]=]
  X11 [=[#include <X11/Xlib.h>]=]
  X11 [=[#include <X11/extensions/XInput2.h>]=]
  X11 [=[#include <xcb/xcb.h>]=]
  Wayland [=[#include <wayland-client.h>]=]
  Wayland [=[#include "wayland-cursor.h"]=]
  xkbcommon [=[#include <xkbcommon/xkbcommon.h>]=]
  FreeType [=[#include <ft2build.h>]=]
  FreeType [=[#include <freetype/freetype.h>]=]
  FreeType [=[#include <freetype2/ft2build.h>]=]
  fontconfig [=[#include <fontconfig/fontconfig.h>]=]
  libspng [=[#include <spng.h>]=]
  libpng [=[#include <png.h>]=]
  libpng [=[#include "png.h"]=]
  libpng [=[#include <libpng16/png.h>]=]
  stb [=[#include <stb_image.h>]=]
  stb [=[#include <stb/stb_image.h>]=]
  Emscripten [=[#include <emscripten.h>]=]
  Emscripten [=[#include <emscripten/html5.h>]=]
  Windows [=[#include <windows.h>]=]
  Windows [=[#include <Windows.h>]=]
  Windows [=[#include <wincodec.h>]=]
  Windows [=[#include <winuser.h>]=]
  Windows [=[#include <objbase.h>]=]
  Windows [=[#include <shellapi.h>]=]
  Windows [=[#include <UIAutomation.h>]=]
  Windows [=[#include <wrl/client.h>]=]
  climbs [=[#include "../platform/canvas.h"]=]
  climbs [=[#include <../platform/canvas.h>]=]
  climbs [=[#include "../../platform/headless.h"]=]
  climbs [=[#include "screens/../platform/canvas.h"]=]
  climbs [=[#include "../screens/board_view.h"]=]
  backslash [=[#include "..\platform\canvas.h"]=]
  backslash [=[#include "screens\board_view.h"]=]
  absolute [=[#include "/usr/include/SDL2/SDL.h"]=]
  absolute [=[#include "C:/noughts/platform/canvas.h"]=]
  macro [=[#include NOUGHTS_BACKEND_HEADER]=]
  macro [=[#include FT_FREETYPE_H]=]
  neither [=[#include "canvas.h"]=]
  neither [=[#include "platform/canvas.h"]=]
  neither [=[#include "headless.h"]=]
  neither [=[#include "platform/platform.h"]=]
  neither [=[#include "tests/layout.h"]=]
  neither [=[#include "board_view.h"]=]
  angled [=[#include <canvas.h>]=]
  angled [=[#include <platform/canvas.h>]=]
  angled [=[#include <platform.h>]=]
  POSIX [=[#include <unistd.h>]=]
  angled [=[#include <stdint.h>]=]
  POSIX [=[#include <sys/mman.h>]=]
  standard [=[#include_next <cstdint>]=]
  standard [=[#import "rules/board.h"]=]
  SDL [=[%:include <SDL.h>]=]
  SDL [=[#	include	<SDL.h>]=]
)

set(wrong "")
while(rows)
  list(POP_FRONT rows expect line)
  include_rule_fault("${line}" "${layers}" fault)
  if(expect STREQUAL "keeps")
    if(fault)
      list(APPEND wrong "${line}: broken (${fault}), but it keeps the rule")
    endif()
  elseif(NOT fault)
    list(APPEND wrong "${line}: kept, but it breaks the rule (${expect})")
  elseif(NOT fault MATCHES "${expect}")
    list(APPEND wrong "${line}: broken for another reason (${fault}), not for ${expect}")
  endif()
endwhile()

# The platform's folders, each against its row of platform/folders.cmake: its own toolkits and
# the folders it may use, nothing else. Each row: the folder, "keeps" or a word of the reason,
# the line.
set(platform_rows
  linux keeps [=[#include <SDL.h>]=]
  linux keeps [=[#include <atk/atk.h>]=]
  linux keeps [=[#include FT_FREETYPE_H]=]
  linux keeps [=[#include <dlfcn.h>]=]
  linux keeps [=[#include "core/canvas.h"]=]
  linux keeps [=[#include "access/screen_description.h"]=]
  linux keeps [=[#include "backend.h"]=]
  linux Windows [=[#include <windows.h>]=]
  linux neither [=[#include "windows/windows_api.h"]=]
  linux neither [=[#include "web/web_backend.h"]=]
  linux neither [=[#include "headless/headless.h"]=]
  linux neither [=[#include "canvas.h"]=]
  linux neither [=[#include "platform/core/canvas.h"]=]
  linux climbs [=[#include "../windows/windows_api.h"]=]
  windows keeps [=[#include <windows.h>]=]
  windows keeps [=[#include <zlib.h>]=]
  windows SDL [=[#include <SDL.h>]=]
  windows POSIX [=[#include <unistd.h>]=]
  windows neither [=[#include "linux/sdl_keys.h"]=]
  web keeps [=[#include <emscripten.h>]=]
  web keeps [=[#include <stb_image.h>]=]
  web Windows [=[#include <wincodec.h>]=]
  web libspng [=[#include <spng.h>]=]
  core keeps [=[#include "core/canvas.h"]=]
  core keeps [=[#include "platform.h"]=]
  core SDL [=[#include <SDL.h>]=]
  core FreeType [=[#include <ft2build.h>]=]
  core macro [=[#include FT_FREETYPE_H]=]
  core Windows [=[#include <windows.h>]=]
  core POSIX [=[#include <fcntl.h>]=]
  core neither [=[#include "window/input_queue.h"]=]
  core neither [=[#include "windows/windows_api.h"]=]
  window keeps [=[#include "core/canvas.h"]=]
  window X11 [=[#include <X11/Xlib.h>]=]
  access neither [=[#include "core/canvas.h"]=]
  access keeps [=[#include "access/screen_description.h"]=]
  headless keeps [=[#include "window/input_message.h"]=]
  headless SDL [=[#include <SDL.h>]=]
  posix keeps [=[#include <sys/stat.h>]=]
  posix Emscripten [=[#include <emscripten.h>]=]
)
while(platform_rows)
  list(POP_FRONT platform_rows folder expect line)
  include_rule_check("${line}" "${platform_${folder}_sees}" "platform.h;backend.h"
                     "${platform_${folder}_toolkits}" fault)
  if(expect STREQUAL "keeps")
    if(fault)
      list(APPEND wrong "${folder}: ${line}: broken (${fault}), but it keeps the rule")
    endif()
  elseif(NOT fault)
    list(APPEND wrong "${folder}: ${line}: kept, but it breaks the rule (${expect})")
  elseif(NOT fault MATCHES "${expect}")
    list(APPEND wrong "${folder}: ${line}: broken for another reason (${fault}), not for ${expect}")
  endif()
endwhile()

# The scan reads every C and C++ file below the layers' folders, subfolders too, and nothing
# else: not the platform, not a text file, not the Windows resource script.
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/screens/view.cpp "// A view.\n#include \"screens/view.h\"\n\n#include <SDL.h>\n")
file(WRITE ${WORK}/screens/parts/part.h "#pragma once\n#include \"../../platform/canvas.h\"\n")
file(WRITE ${WORK}/rules/rule.hpp "#include <cstdint>\n")
file(WRITE ${WORK}/app/notes.txt "#include <SDL.h>\n")
file(WRITE ${WORK}/app/program.rc "#include <winver.h>\n")
file(WRITE ${WORK}/platform/window.cpp "#include <SDL.h>\n")
include_rule_scan(${WORK} "${layers}" faults)
list(TRANSFORM faults REPLACE ": .*" "")
set(expected screens/parts/part.h screens/view.cpp)
if(NOT faults STREQUAL expected)
  list(APPEND wrong "the scan found faults in (${faults}), where they are in (${expected})")
endif()

# The platform's scan checks each folder against its own row.
file(WRITE ${WORK}/platform/linux/window.cpp "#include <SDL.h>\n#include \"core/canvas.h\"\n")
file(WRITE ${WORK}/platform/linux/wrong.cpp "#include \"windows/windows_api.h\"\n")
file(WRITE ${WORK}/platform/core/wrong.h "#include <SDL.h>\n")
file(WRITE ${WORK}/platform/windows/window.cpp "#include <windows.h>\n")
include_rule_scan_platform(${WORK} faults)
list(TRANSFORM faults REPLACE ": .*" "")
set(expected platform/window.cpp platform/core/wrong.h platform/linux/wrong.cpp)
if(NOT faults STREQUAL expected)
  list(APPEND wrong "the platform's scan found faults in (${faults}), where they are in (${expected})")
endif()

if(wrong)
  list(JOIN wrong "\n  " report)
  message(FATAL_ERROR "The include rule goes wrong:\n  ${report}")
endif()
