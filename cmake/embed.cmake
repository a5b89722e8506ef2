# Writes a C++ file that holds a file's bytes as an array: cmake -DINPUT=file -DOUTPUT=out.cpp -DNAME=kName -P embed.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
cmake_path(GET INPUT FILENAME name)
file(WRITE "${OUTPUT}" "// ${name} as bytes, written by cmake/embed.cmake at build time.
#include <cstddef>
#include <cstdint>

extern const uint8_t ${NAME}[] = {
    ${bytes}
};
extern const size_t ${NAME}Size = sizeof ${NAME};
")
