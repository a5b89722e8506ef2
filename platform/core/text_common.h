// What the text renderers share: the Song face names, the place and clip of a line of text, GDI's glyph blend.
#pragma once

#include <cstdint>
#include <string>

struct Canvas;

// A font height of 0 asks for this cell height, in pixels.
constexpr int kDefaultCellHeight = 16;
// The largest em, in pixels.
constexpr int64_t kMaxPpem = (1 << 16) - 1;

// What GDI sizes a TrueType face by, in font units: the em, the cell above
// and below the baseline (OS/2 usWinAscent, usWinDescent, positive) and the
// average character width (OS/2 xAvgCharWidth).
struct FaceMetrics {
    int64_t unitsPerEm;
    int64_t winAscent;
    int64_t winDescent;
    int64_t averageWidth;
};

// A face at one LOGFONT height, as GDI sizes it.
struct GdiSize {
    int64_t ppem;     // the em, whole pixels
    int64_t emScale;  // ppem / units per em, 16.16
    int ascent;       // pixels of the cell above the baseline
    int descent;      // and below it
    int64_t average;  // the average character width in pixels, at least 1
};

// GDI's sizes for a LOGFONT height: a positive height (0 counts as
// kDefaultCellHeight) is the cell, and the em is the whole pixel size whose
// cell fits it; a negative height is the em itself. The cell's ascent and
// descent and the average width scale from the font units by that em, each
// product rounded as FreeType rounds it (half away from zero). A LOGFONT
// width then asks for that average width: the glyphs are stretched across by
// width / average.
GdiSize gdiSize(const FaceMetrics& face, int height);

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

// One rendered glyph: rows x columns grey levels (0..255, FreeType's), row
// after row pitch bytes apart, its top-left pixel at (left, top) on the canvas.
struct GlyphCoverage {
    const uint8_t* grey;
    int pitch;
    int columns;
    int rows;
    int left;
    int top;
};

// Blends a glyph in color at GDI's 17 levels (grey * 17 / 256), clipped to
// clip and to the rows of the cell, baseline - ascent <= y < baseline +
// descent, which GDI cuts glyphs to.
void drawGlyphCoverage(Canvas& canvas, const GlyphCoverage& glyph, int baseline, int ascent,
                       int descent, const Clip& clip, uint32_t color);
