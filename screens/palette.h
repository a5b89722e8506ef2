// The game's colours, each written once, in the kit's 0x00BBGGRR form.
#pragma once

#include <cstdint>

#include "platform.h"

struct Palette {
    uint32_t green;        // circles and the chosen options' frames
    uint32_t red;          // crosses
    uint32_t brightGreen;  // a hovered button's dashed outline
    uint32_t magenta;      // the result banner
    uint32_t lightGrey;    // the cell highlight's mask
    uint32_t white;        // resting outlines at start, the tally's number areas
    uint32_t black;        // the tally's numbers
};

// In the order of Palette's fields.
constexpr Palette kPalette = {
    rgb(0, 170, 0),       // green
    rgb(170, 0, 0),       // red
    rgb(0, 255, 0),       // bright green
    rgb(170, 0, 170),     // magenta
    rgb(224, 224, 224),   // light grey
    rgb(255, 255, 255),   // white
    rgb(0, 0, 0),         // black
};
