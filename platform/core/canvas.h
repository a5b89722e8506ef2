// The pixel canvas behind every drawing target: its pixels and its settings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"

// The drawing settings of one target, with the defaults of a new one.
struct TargetSettings {
    uint32_t lineColor = rgb(255, 255, 255);
    int lineStyle = PS_SOLID;
    int lineThickness = 1;
    uint32_t fillColor = rgb(255, 255, 255);
    int fillStyle = BS_SOLID;
    int rasterMode = R2_COPYPEN;
    uint32_t textColor = rgb(255, 255, 255);
    uint32_t backgroundColor = rgb(0, 0, 0);
    int backgroundMode = OPAQUE;
    int textHeight = 16;
    int textWidth = 0;
    std::wstring textFace;
};

// Canvas pixels left <= x < right, top <= y < bottom; empty when either
// side is not positive.
struct CanvasRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

constexpr int kMaxChangedRects = 8;

// Where a canvas changed: the union of up to kMaxChangedRects rectangles, none
// empty. Two that lie close, and any that overlap, are kept as one; when a
// rectangle more would not fit, the two whose union adds the fewest pixels
// become that union. A change of the whole canvas is that one rectangle.
struct ChangedArea {
    int count = 0;
    std::array<CanvasRect, kMaxChangedRects> rects;
};

// Adds rect (already inside the canvas) to area.
void addChange(ChangedArea& area, const CanvasRect& rect);
void addChanges(ChangedArea& area, const ChangedArea& more);

// Pixels row by row, 0x00BBGGRR each; width * height of them. Every
// primitive, the text renderers and canvasResize add the pixels they touched
// to changed, whoever then takes them (the present rule, for the window).
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    TargetSettings state;
    ChangedArea changed;
    // When set, called with each rectangle just before its pixels change
    // (the present rule keeps their old values then).
    void (*beforeChange)(const CanvasRect& rect) = nullptr;
    // When set (the SDL2 backend's window canvas), a small rectangle
    // touched is held with its old pixels until canvasSettle, which adds to
    // changed only the part where they differ: a figure drawn again as it
    // was, such as a button's outline or an unchanged tally, changes
    // nothing. A rectangle inside one held already is not held again.
    bool settles = false;
    std::vector<CanvasRect> held;
    std::vector<uint32_t> heldPixels;  // their old pixels, row by row, one after another
};

// The most pixels of one rectangle held, and of all of them together; a
// larger rectangle is added to changed at once, as on a canvas that does not
// settle. Outlines, tallies and glyphs fit; a cell's fill, which does change
// when drawn, would cost the game thread a copy and a comparison for nothing.
constexpr int kHeldRectPixels = 2048;
constexpr size_t kHeldPixels = 16384;

// Once the held rectangles have been drawn (the present rule calls it after
// each drawing call outside a batch, as a batch ends and as it takes a
// picture): adds to changed the box of the pixels that differ from the old
// ones within each rectangle held, and lets them go. Nothing is held on a
// canvas that does not settle.
void canvasSettle(Canvas& canvas);

// Gives the canvas a new size; all its pixels black, its settings kept, and
// all of it changed.
void canvasResize(Canvas& canvas, int width, int height);

// Adds the part of left <= x < right, top <= y < bottom that lies on the
// canvas to its changed area (or holds it, on a canvas that settles); called
// before those pixels change, for beforeChange.
void canvasTouched(Canvas& canvas, int64_t left, int64_t top, int64_t right, int64_t bottom);

// Primitives on one canvas with its own settings, clipped at its edges.
void canvasClear(Canvas& canvas);
void canvasRectangleOutline(Canvas& canvas, int left, int top, int right, int bottom);
void canvasFillRectangle(Canvas& canvas, int left, int top, int right, int bottom);
void canvasLine(Canvas& canvas, int x1, int y1, int x2, int y2);
void canvasCircleOutline(Canvas& canvas, int x, int y, int radius);
uint32_t canvasReadPixel(const Canvas& canvas, int x, int y);

// Copies all of source onto target with its top-left corner at (x, y).
void canvasPut(Canvas& target, int x, int y, const Canvas& source);
// Makes image w x h and fills it from the region of source at (x, y).
void canvasGrab(Canvas& image, const Canvas& source, int x, int y, int w, int h);
