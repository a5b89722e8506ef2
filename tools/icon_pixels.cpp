// Writes the window's icon as C++ source of its pixels, decoded when the program is built, so the window needs no PNG decoder before it shows.
//
// Usage: icon_pixels ICON.png OUTPUT.cpp
// The pixels are the libspng decoder's with alpha (decodePngWithAlpha):
// A << 24 | 0x00BBGGRR each, row by row.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/canvas.h"
#include "core/png.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_pixels ICON.png OUTPUT.cpp\n");
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(input)),
                                     std::istreambuf_iterator<char>());
    Canvas icon;
    if (bytes.empty() || !decodePngWithAlpha(bytes.data(), bytes.size(), icon)) {
        std::fprintf(stderr, "icon_pixels: %s is not a PNG the game can decode\n", argv[1]);
        return 1;
    }
    FILE* output = std::fopen(argv[2], "w");
    if (output == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    std::fprintf(output, "// The window's icon, %d x %d, decoded by tools/icon_pixels.cpp.\n",
                 icon.width, icon.height);
    std::fprintf(output, "#include <cstdint>\n\nextern const int kWindowIconWidth = %d;\n"
                         "extern const int kWindowIconHeight = %d;\n"
                         "extern const uint32_t kWindowIconPixels[] = {\n",
                 icon.width, icon.height);
    for (size_t i = 0; i < icon.pixels.size(); ++i)
        std::fprintf(output, "0x%08X,%s", static_cast<unsigned>(icon.pixels[i]),
                     i % 8 == 7 ? "\n" : " ");
    std::fprintf(output, "};\n");
    return std::fclose(output) == 0 ? 0 : 1;
}
