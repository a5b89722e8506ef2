# Cross toolchain for 64-bit Windows with Debian's mingw-w64 (posix threads, for std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NOUGHTS_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NOUGHTS_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NOUGHTS_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${NOUGHTS_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${NOUGHTS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program links the C and C++ runtimes and winpthreads in, so each .exe
# runs on its own, with no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The cross-built programs run under Wine here.
find_program(NOUGHTS_WINE NAMES wine wine64)
if(NOUGHTS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${NOUGHTS_WINE})
endif()
