// PNG decoding into a canvas.
#pragma once

#include <cstddef>
#include <cstdint>

struct Canvas;

// Decodes a whole PNG held in memory into image at its own size, transparent
// parts composited over black. On any fault (not a PNG, truncated, corrupt,
// larger than kMaxPictureSide on a side or kMaxPictureBytes decoded) returns
// false and leaves image empty.
bool decodePng(const uint8_t* data, size_t size, Canvas& image);

// The libspng decoder only: as decodePng, but each pixel keeps its alpha,
// A << 24 | 0x00BBGGRR, and on a fault image may be left part-filled.
bool decodePngWithAlpha(const uint8_t* data, size_t size, Canvas& image);

constexpr int kMaxPictureSide = 8192;
constexpr size_t kMaxPictureBytes = 256u << 20;
