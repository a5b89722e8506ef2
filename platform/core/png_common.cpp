// What the PNG decoders (libspng, stb_image, WIC) share: the size check, the composite over black, the clean-up.
#include "core/png_common.h"

#include "core/canvas.h"
#include "core/png.h"

#include <algorithm>
#include <cstring>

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

namespace {

// Deflate makes at most 1032 bytes of each byte it reads (a 258-byte match
// in two bits), so pixel data whose compressed bytes, all of the file's IDAT
// chunks together, are fewer than that share of the pixels the header claims
// cannot fill the picture: such a file is refused before a decoder allocates
// and clears the whole picture for it. The bound counts no filter bytes and
// no padding, so it is below what any complete file inflates to, interlaced
// or not. Anything else this walk cannot read is left to the decoder.
bool pixelDataCouldFill(const uint8_t* data, size_t size) {
    auto u32 = [data](size_t at) {
        return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 |
               uint32_t{data[at + 2]} << 8 | data[at + 3];
    };
    static const uint8_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    uint64_t claimedBits = 0;
    uint64_t compressed = 0;
    size_t at = 8;  // after the signature
    while (at <= size && size - at >= 8) {
        const uint32_t length = u32(at);
        const uint8_t* type = data + at + 4;
        const size_t body = at + 8;
        const size_t present = std::min<size_t>(length, size - body);
        if (std::memcmp(type, "IHDR", 4) == 0 && at == 8 && present >= 13) {
            const uint8_t depth = data[body + 8];
            const uint8_t colourType = data[body + 9];
            const uint32_t width = u32(body), height = u32(body + 4);
            // Sizes beyond these the decoders refuse from the header alone.
            if (colourType > 6 || kChannels[colourType] == 0 || depth > 16 ||
                !pictureSizeAllowed(width, height))
                return true;
            claimedBits = uint64_t{width} * height * kChannels[colourType] * depth;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            compressed += present;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        if (length > size - body) break;  // the file ends inside this chunk
        at = body + length + 4;           // past its CRC
    }
    if (claimedBits == 0) return true;
    return claimedBits / 8 <= (compressed + 1) * 1032;
}

}  // namespace

bool decodePng(const uint8_t* data, size_t size, Canvas& image) {
    if (data != nullptr && pixelDataCouldFill(data, size) && decodePngInto(data, size, image))
        return true;
    canvasResize(image, 0, 0);
    return false;
}
