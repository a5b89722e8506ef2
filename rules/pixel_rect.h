// The game's one rectangle: left, top, right, bottom in window pixels.
#pragma once

#include <cstdint>

// The cells, the buttons and the tally areas alike; each user says whether the
// edges count (a button's do, a cell's hit area's do not).
struct PixelRect {
    int16_t left, top, right, bottom;
};
