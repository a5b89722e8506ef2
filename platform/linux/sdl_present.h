// The SDL2 backend's copy of the canvas into a window surface: only what changed, each canvas pixel as a block at the window's scale.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "core/canvas.h"

// The surface pixels per canvas pixel for a canvas of width x height: the
// whole number of them that fits, 1 for a surface of another pixel size.
int surfaceScale(const SDL_Surface* surface, int width, int height);

// Copies the rectangles of a width x height picture of 0x00BBGGRR into the
// surface, clipped to it, each canvas pixel as a block of scale x scale
// surface pixels (nearest neighbour: every pixel of a block is the canvas
// pixel). rects gets the surface's rectangles copied (room for
// changed.count); returns their count. The canvas leaves out of its changes
// the small figures drawn again as they were (canvasSettle), so nothing
// here reads what the surface holds.
int copyToSurface(SDL_Surface* surface, const uint32_t* pixels, int width, int height,
                  const ChangedArea& changed, SDL_Rect* rects);
