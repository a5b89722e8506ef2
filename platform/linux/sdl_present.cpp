// The SDL2 backend's copy of the canvas into a window surface.
#include "linux/sdl_present.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Whether the surface's pixels are 32-bit words of 8-bit red, green and
// blue; swapped then tells whether red and blue lie the other way round
// from the canvas's 0x00BBGGRR.
bool wordFormat(Uint32 format, bool& swapped) {
    switch (format) {
    case SDL_PIXELFORMAT_XRGB8888:
    case SDL_PIXELFORMAT_ARGB8888: swapped = true; return true;
    case SDL_PIXELFORMAT_XBGR8888:
    case SDL_PIXELFORMAT_ABGR8888: swapped = false; return true;
    default: return false;
    }
}

// A canvas pixel as the surface's word: red and blue swapped, or as it is.
inline uint32_t surfaceWord(uint32_t c, bool swapped) {
    return swapped ? (c & 0xFF00u) | (c >> 16 & 0xFFu) | (c & 0xFFu) << 16 : c & 0xFFFFFFu;
}

// Rows top..bottom, columns left..right of the canvas into a surface of
// 32-bit words, each pixel as a block of scale x scale: the first line of
// each block is written pixel by pixel, the others copied from it.
template <bool swapped>
void copyBlocks(uint8_t* base, size_t pitch, const uint32_t* pixels, int width, int scale, const CanvasRect& r) {
    const size_t lineBytes = static_cast<size_t>((r.right - r.left) * scale) * 4;
    constexpr int kAhead = 4;  // rows fetched ahead
    auto fetch = [&](int y) {
        const auto* row = reinterpret_cast<const uint8_t*>(pixels + static_cast<size_t>(y) * width + r.left);
        uint8_t* first = base + pitch * static_cast<size_t>(y * scale) + static_cast<size_t>(r.left * scale) * 4;
        for (size_t at = 0; at < lineBytes / static_cast<size_t>(scale); at += 64) __builtin_prefetch(row + at, 0);
        for (int dy = 0; dy < scale; ++dy)
            for (size_t at = 0; at < lineBytes; at += 64) __builtin_prefetch(first + pitch * static_cast<size_t>(dy) + at, 1);
    };
    for (int y = r.top; y < std::min(r.bottom, r.top + kAhead); ++y) fetch(y);
    for (int y = r.top; y < r.bottom; ++y) {
        if (y + kAhead < r.bottom) fetch(y + kAhead);
        const uint32_t* row = pixels + static_cast<size_t>(y) * width;
        uint8_t* first = base + pitch * static_cast<size_t>(y * scale) + static_cast<size_t>(r.left * scale) * 4;
        auto* line = reinterpret_cast<uint32_t*>(first);
        if (scale == 1) {
            for (int x = r.left; x < r.right; ++x) line[x - r.left] = surfaceWord(row[x], swapped);
        } else if (scale == 2) {
            for (int x = r.left; x < r.right; ++x, line += 2) line[0] = line[1] = surfaceWord(row[x], swapped);
        } else {
            for (int x = r.left; x < r.right; ++x, line += scale) std::fill_n(line, scale, surfaceWord(row[x], swapped));
        }
        for (int dy = 1; dy < scale; ++dy) std::memcpy(first + pitch * static_cast<size_t>(dy), first, lineBytes);
    }
}

}  // namespace

int surfaceScale(const SDL_Surface* surface, int width, int height) {
    if (surface->format->BytesPerPixel != 4 || width <= 0 || height <= 0) return 1;
    return std::max(1, std::min(surface->w / width, surface->h / height));
}

// At one surface pixel per canvas pixel SDL's converter does it: it swaps
// red and blue for an RGB888 surface in about 0.15 ms for 574 x 468, a
// quarter of what a plain loop here takes, and handles any format. Blocks of
// a 32-bit format are written here, each surface pixel once; any other
// format is converted row by row and widened.
int copyToSurface(SDL_Surface* surface, const uint32_t* pixels, int width, int height, const ChangedArea& changed,
                  SDL_Rect* rects) {
    const int scale = surfaceScale(surface, width, height);
    const int w = std::min(width, surface->w / scale);
    const int h = std::min(height, surface->h / scale);
    if (w <= 0 || h <= 0) return 0;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return 0;
    const Uint32 format = surface->format->format;
    auto* base = static_cast<uint8_t*>(surface->pixels);
    const size_t pitch = static_cast<size_t>(surface->pitch);
    bool swapped = false;
    const bool words = wordFormat(format, swapped);
    int count = 0;
    for (int i = 0; i < changed.count; ++i) {
        CanvasRect r = changed.rects[i];
        r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w), std::min(r.bottom, h)};
        if (r.left >= r.right || r.top >= r.bottom) continue;
        const int span = r.right - r.left;
        const uint32_t* from = pixels + static_cast<size_t>(r.top) * width + r.left;
        uint8_t* to = base + pitch * static_cast<size_t>(r.top * scale) + static_cast<size_t>(r.left * scale) * 4;
        const bool whole = span == width && r.bottom - r.top == height;
        if (scale == 1 && (whole || !words)) {
            SDL_ConvertPixels(span, r.bottom - r.top, SDL_PIXELFORMAT_XBGR8888, from, width * 4, format, to,
                              surface->pitch);
        } else if (words) {
            if (swapped) {
                copyBlocks<true>(base, pitch, pixels, width, scale, r);
            } else {
                copyBlocks<false>(base, pitch, pixels, width, scale, r);
            }
        } else {
            // Each canvas row converted into the last line of its block,
            // widened into the first, and the first copied to the others.
            for (int y = r.top; y < r.bottom; ++y, from += width, to += pitch * static_cast<size_t>(scale)) {
                uint8_t* last = to + pitch * static_cast<size_t>(scale - 1);
                SDL_ConvertPixels(span, 1, SDL_PIXELFORMAT_XBGR8888, from, width * 4, format, last, surface->pitch);
                const auto* converted = reinterpret_cast<const uint32_t*>(last);
                auto* line = reinterpret_cast<uint32_t*>(to);
                for (int x = 0; x < span; ++x) std::fill_n(line + x * scale, scale, converted[x]);
                for (int dy = 1; dy < scale; ++dy)
                    std::memcpy(to + pitch * static_cast<size_t>(dy), to, static_cast<size_t>(span * scale) * 4);
            }
        }
        rects[count++] = {r.left * scale, r.top * scale, span * scale, (r.bottom - r.top) * scale};
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return count;
}
