// The keyboard's focus ring on the SDL2 backend: drawn on the window surface over the picture, never into the canvas.
#pragma once

#include <SDL.h>

#include <vector>

#include "access/desktop_focus.h"

// The pixels under the ring are kept and put back before the next copy, so
// the surface holds the picture alone again once the ring is off it.
class SurfaceRing {
public:
    // True when nothing has to change on surface for ring to show as it does.
    bool shows(const FocusRing& ring, const SDL_Surface* surface) const {
        return ring == drawn && surface == drawnOn;
    }

    // Draws ring (scale surface pixels per window pixel) and keeps what it
    // covers. True when it drew one; box() is then the surface's rectangle it
    // covers.
    bool draw(SDL_Surface* surface, const FocusRing& ring, int scale);

    // Takes the ring off surface, putting back what it covered. True when it
    // took one off; box() is still where it was.
    bool erase(SDL_Surface* surface);

    const SDL_Rect& box() const { return ringBox; }

private:
    FocusRing drawn;                  // as the surface shows it
    SDL_Surface* drawnOn = nullptr;   // the surface it was drawn on
    int drawnScale = 1;
    std::vector<Uint32> underRing;    // the surface's pixels under it, in drawing order
    SDL_Rect ringBox{0, 0, 0, 0};     // the surface's rectangle it covers
};
