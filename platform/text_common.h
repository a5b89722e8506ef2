// What the text renderers share: the Song face names, the place and clip of a line of text, GDI's glyph blend.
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

// A pixel of antialiased text as GDI blends it: level is the glyph's
// coverage in 17 steps (0 to 16). Levels 0 and 1 leave under as it is, 16
// paints the text colour; between, each channel moves from under towards the
// text by GDI's gamma ramp, so dark text on a light ground comes out lighter,
// and light text on a dark ground heavier, than a linear blend.
uint32_t blendGlyphLevel(uint32_t text, uint32_t under, int level);
