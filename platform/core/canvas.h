// The pixel canvas behind every drawing target: its pixels and its settings.
#pragma once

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

// Pixels row by row, 0x00BBGGRR each; width * height of them.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    TargetSettings state;
};

// Gives the canvas a new size; all its pixels black, its settings kept.
void canvasResize(Canvas& canvas, int width, int height);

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
