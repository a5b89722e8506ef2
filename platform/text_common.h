// What both text renderers share: the Song face names, the place and clip of a line of text, the coverage blend.
#pragma once

#include <cstdint>
#include <string>

struct Canvas;

// A font height of 0 asks for this cell height, in pixels.
constexpr int kDefaultCellHeight = 16;

// True for the Song faces of Windows, ignoring case: SimSun (宋体) and
// NSimSun (新宋体), by their Latin or their Chinese names.
bool isSongName(const std::wstring& name);

// Canvas pixel bounds: left <= x < right, top <= y < bottom.
struct Clip {
    int left;
    int top;
    int right;
    int bottom;
};

// Where one line of text stands on the canvas.
struct TextLine {
    int x;      // the top-left corner of the text's box, canvas pixels
    int y;
    Clip clip;  // the rectangle cut to the canvas; never empty
};

// Places the box of a line width x cellHeight pixels in the rectangle by
// format (DT_CENTER, DT_VCENTER) as canvasDrawText (text.h) says, and cuts
// the rectangle to the canvas. False when nothing of the rectangle is on the
// canvas. Otherwise, in OPAQUE mode, fills the clipped box with the
// background colour first.
bool placeTextLine(Canvas& canvas, int left, int top, int right, int bottom, unsigned format,
                   int width, int cellHeight, TextLine& line);

// The text colour over the colour under it by coverage alpha (0..255), each
// channel rounded.
uint32_t blend(uint32_t text, uint32_t under, uint32_t alpha);
