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
  angled [=[#include <unistd.h>]=]
  angled [=[#include <stdint.h>]=]
  angled [=[#include <sys/mman.h>]=]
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

if(wrong)
  list(JOIN wrong "\n  " report)
  message(FATAL_ERROR "The include rule goes wrong:\n  ${report}")
endif()
