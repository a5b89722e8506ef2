// The whole-number scale of the desktop windows: how it is found, and pointer positions back in game pixels.
#pragma once

constexpr int kMaxScale = 8;

// NOUGHTS_SCALE, a whole number from 1 to kMaxScale; 0 when unset or not one.
int scaleOverride();

// The scale of a desktop at dpi dots per inch: 96 per unit of scale, rounded
// to the nearest whole number with halves up (144 dpi, a scale of 1.5, gives
// 2), from 1 to kMaxScale; then lowered until width x height game pixels fit
// in roomWidth x roomHeight, when the room is known (both > 0). 1 without a
// dpi (0 or less).
int scaleForDpi(double dpi, int width, int height, int roomWidth, int roomHeight);

// A position in window pixels to game pixels at that scale: the pixel whose
// block holds it, also left of and above the window.
int toGamePixels(int position, int scale);
