// PNG decoding into a canvas with stb_image, for the web build.
#include "core/png.h"

#include <cstring>

#include "core/canvas.h"
#include "core/png_common.h"

// Decoder: stb_image to 8-bit RGBA with tRNS applied and no gamma
// correction, so colours come out as stored, as libspng gives them on the
// desktop. Only PNG is accepted, and chunk CRCs are not checked (nor by
// libspng here); a file cut short or with a broken stream is refused.
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 8192
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "png_stb.cpp reads RGBA bytes as little-endian 32-bit pixels"
#endif

static_assert(STBI_MAX_DIMENSIONS == kMaxPictureSide, "stb_image's limit is the picture limit");

bool decodePngInto(const uint8_t* data, size_t size, Canvas& image) {
    if (data == nullptr || size == 0 || size > static_cast<size_t>(INT32_MAX)) return false;
    const int length = static_cast<int>(size);
    // The header alone decides the size: nothing is allocated for a picture
    // too large to keep.
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(data, length, &width, &height, &channels) == 0) return false;
    if (width <= 0 || height <= 0 ||
        !pictureSizeAllowed(static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
        return false;
    stbi_uc* decoded = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (decoded == nullptr) return false;
    canvasResize(image, width, height);
    std::memcpy(image.pixels.data(), decoded, image.pixels.size() * sizeof(uint32_t));
    stbi_image_free(decoded);
    compositeOverBlack(image.pixels);
    return true;
}
