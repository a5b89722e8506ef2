// libFuzzer target: the PNG decoder on arbitrary bytes, then the picture put on a window-sized canvas.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/canvas.h"
#include "core/png.h"

namespace {

// Stops the run with a message: libFuzzer records the input as a crash.
void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "png_fuzzer: %s\n", what);
    std::abort();
}

// Every pixel a colour 0x00BBGGRR: the top byte is 0.
bool allColours(const Canvas& canvas) {
    for (uint32_t pixel : canvas.pixels)
        if ((pixel >> 24) != 0) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Canvas image;
    if (!decodePng(data, size, image)) {
        require(image.width == 0 && image.height == 0 && image.pixels.empty(),
                "a refused picture left the image non-empty");
        return 0;
    }
    require(image.width > 0 && image.height > 0 && image.width <= kMaxPictureSide &&
                image.height <= kMaxPictureSide,
            "a decoded picture has a size out of bounds");
    require(image.pixels.size() == static_cast<size_t>(image.width) * image.height,
            "the pixel count does not match the size");
    require(allColours(image), "a decoded pixel has a non-zero top byte");

    // The picture as putImage places it: at the corner, centred on the far
    // corner, and hanging off the top left, each clipped at the window's edges.
    Canvas window;
    canvasResize(window, 574, 468);
    canvasPut(window, 0, 0, image);
    canvasPut(window, 574 - image.width / 2, 468 - image.height / 2, image);
    canvasPut(window, 1 - image.width, 1 - image.height, image);
    require(window.width == 574 && window.height == 468 && window.pixels.size() == 574u * 468u,
            "putting a picture changed the window's size");
    require(allColours(window), "a put pixel has a non-zero top byte");
    return 0;
}
