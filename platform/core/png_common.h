// What the PNG decoders (libspng, stb_image, WIC) share: the limits on chunks and pictures, the composite over black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Canvas;

// Ancillary chunks that a decoder keeps (text, colour profile, EXIF): the
// most one may hold, inflated, and the most all of them together may hold.
// A file beyond either is refused.
constexpr size_t kMaxChunkBytes = 4u << 20;
constexpr size_t kMaxChunkCacheBytes = 8u << 20;

// True for a picture size that is kept: 1 to kMaxPictureSide (png.h) pixels
// on each side and at most kMaxPictureBytes as 32-bit pixels.
bool pictureSizeAllowed(uint32_t width, uint32_t height);

// Each pixel, A << 24 | 0x00BBGGRR, becomes its canvas colour 0x00BBGGRR
// over black, in place: (c * a + 127) / 255 per channel, exact for opaque and
// transparent pixels.
void compositeOverBlack(std::vector<uint32_t>& pixels);

// Provided by each decoder: decodePng (png.h) without the clean-up, which
// png_common.cpp adds; may leave image resized and part-filled.
bool decodePngInto(const uint8_t* data, size_t size, Canvas& image);
