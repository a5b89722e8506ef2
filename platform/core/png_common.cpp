// What the PNG decoders (libspng, stb_image, WIC) share: the size check, the composite over black, the clean-up.
#include "core/png_common.h"

#include "core/canvas.h"
#include "core/png.h"

namespace {

// A << 24 | 0x00BBGGRR to 0x00BBGGRR over black. Red and blue share one
// multiply; x / 255 is (x + 1 + (x >> 8)) >> 8 for every x up to 255 * 255 + 127.
inline uint32_t overBlack(uint32_t pixel) {
    const uint32_t a = pixel >> 24;
    uint32_t redBlue = (pixel & 0x00FF00FFu) * a + 0x007F007Fu;
    redBlue = ((redBlue + 0x00010001u + ((redBlue >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t green = ((pixel >> 8) & 0xFFu) * a + 0x7Fu;
    green = (green + 1 + (green >> 8)) >> 8;
    return redBlue | green << 8;
}

}  // namespace

bool pictureSizeAllowed(uint32_t width, uint32_t height) {
    return width != 0 && height != 0 && width <= static_cast<uint32_t>(kMaxPictureSide) &&
           height <= static_cast<uint32_t>(kMaxPictureSide) &&
           size_t{width} * height * sizeof(uint32_t) <= kMaxPictureBytes;
}

// Runs of 16 opaque pixels, the usual case, only lose their alpha byte.
void compositeOverBlack(std::vector<uint32_t>& pixels) {
    constexpr size_t kRun = 16;
    uint32_t* pixel = pixels.data();
    size_t left = pixels.size();
    for (; left >= kRun; left -= kRun, pixel += kRun) {
        uint32_t all = 0xFFFFFFFFu;
        for (size_t i = 0; i < kRun; ++i) all &= pixel[i];
        if (all >= 0xFF000000u)
            for (size_t i = 0; i < kRun; ++i) pixel[i] &= 0x00FFFFFFu;
        else
            for (size_t i = 0; i < kRun; ++i) pixel[i] = overBlack(pixel[i]);
    }
    for (size_t i = 0; i < left; ++i) pixel[i] = overBlack(pixel[i]);
}

bool decodePng(const uint8_t* data, size_t size, Canvas& image) {
    if (decodePngInto(data, size, image)) return true;
    canvasResize(image, 0, 0);
    return false;
}
