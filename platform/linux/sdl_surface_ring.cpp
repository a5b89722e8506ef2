// The keyboard's focus ring drawn on the SDL2 backend's window surface.
#include "linux/sdl_surface_ring.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Paints the focus ring straight into the surface's 32-bit pixels, saving what it covers, and
// later writes that back. Both passes walk forEachRingPixel with the same ring and scale, so the
// saved pixels need no coordinates. Erase must come before the next draw, which discards them.
bool SurfaceRing::draw(SDL_Surface* surface, const FocusRing& ring, int scale) {
    drawn = ring;
    drawnOn = surface;
    drawnScale = scale;
    underRing.clear();
    if (!ring.shown || surface->format->BytesPerPixel != 4) {
        drawn.shown = false;
        return false;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        // Nothing was saved, so erase must find no ring.
        drawn.shown = false;
        return false;
    }
    int left = surface->w, top = surface->h, right = 0, bottom = 0;
    const Uint32 yellow = SDL_MapRGB(surface->format, 255, 255, 0);
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    auto* base = static_cast<uint8_t*>(surface->pixels);
    forEachRingPixel(ring, surface->w, surface->h, scale, [&](int x, int y, uint32_t colour) {
        auto* at = reinterpret_cast<Uint32*>(base + static_cast<size_t>(y) * surface->pitch) + x;
        // Saved before the write below, or erase would restore the ring's own colour.
        underRing.push_back(*at);
        *at = colour == 0 ? black : yellow;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
    });
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // Right and bottom are exclusive: columns 10 to 19 give 20 - 10 = 10. With no pixel visited
    // right stays 0, and the width is clamped to 0.
    ringBox = {left, top, std::max(0, right - left), std::max(0, bottom - top)};
    return right > left;
}

bool SurfaceRing::erase(SDL_Surface* surface) {
    if (!drawn.shown || surface != drawnOn) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    auto* base = static_cast<uint8_t*>(surface->pixels);
    size_t k = 0;
    forEachRingPixel(drawn, surface->w, surface->h, drawnScale, [&](int x, int y, uint32_t) {
        if (k < underRing.size())
            reinterpret_cast<Uint32*>(base + static_cast<size_t>(y) * surface->pitch)[x] = underRing[k++];
    });
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // A second erase would write old pixels over a newer picture.
    drawn.shown = false;
    return true;
}
