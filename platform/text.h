// Text on a canvas: the face found by fontconfig, the glyphs drawn by FreeType.
#pragma once

struct Canvas;

// Draws text on one line centred in the rectangle and clipped to it, with the
// canvas's text settings (colour, height, average width, face, background
// mode and colour). Draws nothing when no usable font is found.
void canvasDrawText(Canvas& canvas, const wchar_t* text, int left, int top, int right,
                    int bottom, unsigned format);
