// The drawing services of platform.h over the current target, shared by every backend.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "backend.h"
#include "core/canvas.h"
#include "core/picture_cache.h"
#include "platform.h"
#include "core/png.h"
#include "core/read_file.h"
#include "core/text.h"

namespace {

// Null while the window is the working target.
IMAGE* workingImage = nullptr;

// Runs one drawing step on the working target; the window is locked for it
// and marked changed when the step drew.
template <typename Step>
void onTarget(bool draws, Step step) {
    if (workingImage != nullptr) {
        // Steps that only read or change a setting pass draws as false and skip this; it runs
        // before the step touches the canvas.
        if (draws) forgetPicture(workingImage);
        step(*workingImage->canvas);
        return;
    }
    lockWindow();
    step(windowCanvas());
    // Still under the lock, so the drawing and its announcement form one locked stretch.
    if (draws) windowChanged();
    unlockWindow();
}

// ".\source\wel.png" names source/wel.png below the working directory.
std::string localPath(const char* path) {
    std::string local(path);
    for (char& c : local)
        if (c == '\\') c = '/';
    return local;
}

}  // namespace

// Each image owns its canvas from here until the destructor deletes it.
IMAGE::IMAGE() : canvas(new Canvas) {}

IMAGE::~IMAGE() {
    // Later drawing then goes to the window; otherwise onTarget would follow a pointer to a
    // destroyed image.
    if (workingImage == this) workingImage = nullptr;
    // Has to come before the delete, while the image still has its canvas.
    giveBackPicture(this);
    delete canvas;
}

void loadImage(IMAGE* image, const char* path, int, int) {
    static std::vector<uint8_t> bytes;  // reused: the setup picture is loaded for every message
    giveBackPicture(image);
    if (!readFile(localPath(path), bytes)) {
        // An unreadable file leaves a canvas of 0 x 0, which putImage then skips.
        canvasResize(*image->canvas, 0, 0);
        return;
    }
    loadPicture(bytes, image);
}

void putImage(int x, int y, const IMAGE* image, uint32_t) {
    const Canvas& source = *image->canvas;
    // Returning before onTarget means an empty image neither locks the window nor marks the target
    // as changed.
    if (source.width == 0 || source.height == 0) return;
    onTarget(true, [&](Canvas& target) { canvasPut(target, x, y, source); });
}

void grabImage(IMAGE* image, int x, int y, int w, int h) {
    // The image is what changes here and the working target is only read, so the image is
    // forgotten directly and onTarget gets false.
    forgetPicture(image);
    onTarget(false, [&](Canvas& source) { canvasGrab(*image->canvas, source, x, y, w, h); });
}

// Null selects the window. The pointer is only borrowed, and the image's destructor resets it if
// that image is still selected.
void setWorkingTarget(IMAGE* image) { workingImage = image; }

void clearScreen() {
    onTarget(true, [](Canvas& c) { canvasClear(c); });
}

void setLineColor(uint32_t color) {
    // Settings live in each canvas, so a colour set on one target does not carry over when another
    // is selected.
    onTarget(false, [&](Canvas& c) { c.state.lineColor = color; });
}

void setLineStyle(int style, int thickness) {
    onTarget(false, [&](Canvas& c) {
        c.state.lineStyle = style;
        c.state.lineThickness = thickness;
    });
}

void setFillColor(uint32_t color) {
    onTarget(false, [&](Canvas& c) { c.state.fillColor = color; });
}

void setFillStyle(int style) {
    onTarget(false, [&](Canvas& c) { c.state.fillStyle = style; });
}

void setRasterMode(int mode) {
    onTarget(false, [&](Canvas& c) { c.state.rasterMode = mode; });
}

void rectangleOutline(int left, int top, int right, int bottom) {
    onTarget(true, [&](Canvas& c) { canvasRectangleOutline(c, left, top, right, bottom); });
}

void fillRectangle(int left, int top, int right, int bottom) {
    onTarget(true, [&](Canvas& c) { canvasFillRectangle(c, left, top, right, bottom); });
}

void line(int x1, int y1, int x2, int y2) {
    onTarget(true, [&](Canvas& c) { canvasLine(c, x1, y1, x2, y2); });
}

void circleOutline(int x, int y, int radius) {
    onTarget(true, [&](Canvas& c) { canvasCircleOutline(c, x, y, radius); });
}

uint32_t readPixel(int x, int y) {
    uint32_t color = 0;
    // The step hands its result out through the captured variable, since onTarget returns nothing.
    // Outside the canvas the result is 0.
    onTarget(false, [&](Canvas& c) { color = canvasReadPixel(c, x, y); });
    return color;
}

void setTextColor(uint32_t color) {
    onTarget(false, [&](Canvas& c) { c.state.textColor = color; });
}

void setTextStyle(int height, int width, const wchar_t* face) {
    onTarget(false, [&](Canvas& c) {
        c.state.textHeight = height;
        c.state.textWidth = width;
        c.state.textFace = face;
    });
}

void setBackgroundMode(int mode) {
    onTarget(false, [&](Canvas& c) { c.state.backgroundMode = mode; });
}

namespace {
std::function<void(const Canvas&, const wchar_t*)> textWatcher;
}  // namespace

void watchDrawnTexts(std::function<void(const Canvas&, const wchar_t*)> hook) {
    // Replaces the previous hook; an empty function ends the watching.
    textWatcher = std::move(hook);
}

void drawTextInRect(const wchar_t* text, int left, int top, int right, int bottom,
                    unsigned format) {
    onTarget(true, [&](Canvas& c) {
        // The hook runs before the text is drawn, so it sees the canvas without it. For the window
        // it runs between lockWindow and unlockWindow.
        if (textWatcher && text != nullptr) textWatcher(c, text);
        canvasDrawText(c, text, left, top, right, bottom, format);
    });
}
