// Text on a canvas as GDI draws it: by FreeType and fontconfig on Linux, by GDI itself on Windows.
#pragma once

#include <functional>

struct Canvas;

// Draws text on one line in the rectangle, clipped to left <= x < right,
// top <= y < bottom and to the canvas, with the canvas's text settings
// (colour, height, average width, face, background mode and colour).
// Height and width are a LOGFONT's: a positive height is the cell height
// (ascent + descent) the font's whole pixel size must fit, a negative one the
// em size, 0 a 16-pixel cell; a width is the average character width the
// hinted glyphs are stretched to, 0 their natural width. The text's box is as
// wide as its advances and as tall as its cell; DT_CENTER puts its left edge
// at (left + right - width) / 2, else at left; DT_VCENTER its top at
// top + (bottom - top) / 2 - height / 2, else at top. In OPAQUE mode the box
// is first filled with the background colour; glyphs are antialiased and
// blended over what is there as GDI's antialiased text is.
// Draws nothing for empty text or when no usable font is found. Faces and
// glyphs are cached; game thread only.
void canvasDrawText(Canvas& canvas, const wchar_t* text, int left, int top, int right,
                    int bottom, unsigned format);

// For tests: hook sees every text that drawTextInRect is about to draw, with
// the target's canvas (its text settings as they are then); an empty hook
// sees nothing.
void watchDrawnTexts(std::function<void(const Canvas&, const wchar_t*)> hook);
