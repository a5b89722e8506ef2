// Pixel primitives on a canvas (placeholder until the real primitives land).
#include "canvas.h"

void canvasResize(Canvas& canvas, int width, int height) {
    canvas.width = width;
    canvas.height = height;
    // Widening width first makes the whole product a size_t rather than an int. The assign zeroes
    // kept pixels too, so a resize discards the old picture.
    canvas.pixels.assign(static_cast<size_t>(width) * height, 0);
}
void canvasClear(Canvas& canvas) { canvas.pixels.assign(canvas.pixels.size(), canvas.state.backgroundColor); }
void canvasRectangleOutline(Canvas&, int, int, int, int) {}
void canvasFillRectangle(Canvas&, int, int, int, int) {}
void canvasLine(Canvas&, int, int, int, int) {}
void canvasCircleOutline(Canvas&, int, int, int) {}
uint32_t canvasReadPixel(const Canvas& c, int x, int y) {
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return 0;
    // Rows lie one after another: on a canvas 10 wide, (3, 2) is element 2 * 10 + 3 = 23.
    return c.pixels[static_cast<size_t>(y) * c.width + x];
}
void canvasPut(Canvas&, int, int, const Canvas&) {}
void canvasGrab(Canvas& image, const Canvas&, int, int, int w, int h) { canvasResize(image, w, h); }
