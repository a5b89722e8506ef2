// The present rule the window backends share: the window canvas, its lock, the batch and the kept picture.
#include "window/present_rule.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "backend.h"
#include "core/canvas.h"
#include "platform.h"

namespace {

// Shared by the game thread and the window thread under windowMutex.
std::mutex windowMutex;
Canvas window;
// The canvas changed since the last present.
bool dirty = false;
bool inBatch = false;
// endBatch asked for a present that has not been made yet.
bool flushRequested = false;
// The picture as it was when a batch began while a flush was still
// requested: the window thread shows it in place of the half-drawn canvas.
// The buffer is kept between batches. While the batch draws, the old pixels
// of each rectangle it changes go into the buffer (kept); only when the
// picture is handed out does the rest of the buffer catch up with the canvas.
// So a batch that is never shown in the middle costs the copy of what it
// drew, not of all that changed since the last one.
std::vector<uint32_t> snapshot;
bool snapshotHeld = false;
// The snapshot is still being kept from the canvas as the batch draws.
bool keeping = false;
// The rectangles whose old pixels are in the buffer, as they were added.
std::vector<CanvasRect> kept;
constexpr size_t kMaxKept = 64;

// Where the canvas differs from the last picture handed out.
ChangedArea sinceShown;
// Where the snapshot's buffer may differ from the canvas.
ChangedArea sinceSnapshot;
// Where the held snapshot differs from the last picture handed out.
ChangedArea snapshotChanged;

CanvasRect wholeWindow() { return {0, 0, window.width, window.height}; }

// The canvas's changes since the last call, into both counts.
void collectChanges() {
    canvasSettle(window);  // a batch's changes so far, when its picture is taken
    addChanges(sinceShown, window.changed);
    addChanges(sinceSnapshot, window.changed);
    window.changed = {};
}

bool isKept(int x, int y) {
    for (const CanvasRect& r : kept)
        if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) return true;
    return false;
}

// Copies the canvas into the buffer within r, but for the pixels kept.
void copyUnkept(const CanvasRect& r) {
    bool crosses = false;
    for (const CanvasRect& k : kept) {
        if (k.left <= r.left && r.right <= k.right && k.top <= r.top && r.bottom <= k.bottom) return;
        crosses = crosses || (k.left < r.right && r.left < k.right && k.top < r.bottom && r.top < k.bottom);
    }
    for (int y = r.top; y < r.bottom; ++y) {
        const size_t row = static_cast<size_t>(y) * window.width;
        if (!crosses) {
            std::copy(window.pixels.begin() + row + r.left, window.pixels.begin() + row + r.right,
                      snapshot.begin() + row + r.left);
            continue;
        }
        for (int x = r.left; x < r.right; ++x)
            if (!isKept(x, y)) snapshot[row + x] = window.pixels[row + x];
    }
}

void stopKeeping() {
    keeping = false;
    kept.clear();
    window.beforeChange = nullptr;
}

// The whole snapshot in the buffer: the canvas where the batch has not drawn.
// The buffer differs from the canvas then where the batch drew.
void completeSnapshot() {
    collectChanges();
    for (int i = 0; i < sinceSnapshot.count; ++i) copyUnkept(sinceSnapshot.rects[i]);
    sinceSnapshot = {};
    for (const CanvasRect& r : kept) addChange(sinceSnapshot, r);
    stopKeeping();
}

// The window canvas's beforeChange while keeping.
void keepOldPixels(const CanvasRect& r) {
    copyUnkept(r);
    kept.push_back(r);
    if (kept.size() >= kMaxKept) completeSnapshot();  // a batch of many small changes
}

void takeSnapshot() {
    collectChanges();
    stopKeeping();
    if (snapshot.size() != window.pixels.size()) {
        // Made the first time a batch needs it: most games never do.
        snapshot.assign(window.pixels.size(), 0);
        sinceSnapshot = {};
        addChange(sinceSnapshot, wholeWindow());
    }
    keeping = true;
    window.beforeChange = keepOldPixels;
    snapshotChanged = sinceShown;
    snapshotHeld = true;
}

}  // namespace

Canvas& windowCanvas() { return window; }
void lockWindow() { windowMutex.lock(); }
void unlockWindow() { windowMutex.unlock(); }

// One wake per frame: only the change that makes a clean canvas dirty wakes
// the window thread, and none inside a batch (endBatch wakes it).
void windowChanged() {
    // A batch's small changes settle as it ends: one that draws a tally's
    // box and then its figures changes nothing when they are as they were.
    if (!inBatch) canvasSettle(window);
    const bool wake = !dirty && !inBatch;
    dirty = true;
    if (wake) wakeWindowThread();
}

void beginBatch() {
    std::lock_guard<std::mutex> lock(windowMutex);
    if (flushRequested && !inBatch) {
        // The last batch's picture has not been shown yet: keep it for that.
        takeSnapshot();
        flushRequested = false;
    }
    inBatch = true;
}

void endBatch() {
    std::lock_guard<std::mutex> lock(windowMutex);
    inBatch = false;
    canvasSettle(window);
    if (keeping) {
        // Outside a batch the canvas is shown, never the snapshot.
        stopKeeping();
        snapshotHeld = false;
    }
    if (flushRequested) return;
    flushRequested = true;
    wakeWindowThread();
}

void resetPresents(int width, int height) {
    std::lock_guard<std::mutex> lock(windowMutex);
    canvasResize(window, width, height);
    std::vector<uint32_t>().swap(snapshot);
    stopKeeping();
    dirty = inBatch = flushRequested = snapshotHeld = false;
    window.changed = sinceShown = sinceSnapshot = snapshotChanged = {};
    addChange(sinceShown, wholeWindow());
    addChange(sinceSnapshot, wholeWindow());
}

int millisecondsToPresent(std::chrono::steady_clock::time_point lastPresent) {
    std::lock_guard<std::mutex> lock(windowMutex);
    if (snapshotHeld || (flushRequested && !inBatch)) return 0;
    if (!dirty || inBatch) return -1;
    const auto left = lastPresent + kPresentInterval - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

Picture takePicture() {
    collectChanges();
    if (!inBatch) {
        dirty = flushRequested = snapshotHeld = false;
        Picture picture{window.pixels.data(), window.width, window.height, sinceShown};
        sinceShown = {};
        return picture;
    }
    if (snapshotHeld) {
        if (keeping) completeSnapshot();
        snapshotHeld = false;
        Picture picture{snapshot.data(), window.width, window.height, snapshotChanged};
        // The canvas now differs from what is shown where it moved on from
        // the snapshot.
        sinceShown = sinceSnapshot;
        return picture;
    }
    return {};
}

void dropPicture() {
    stopKeeping();
    dirty = flushRequested = snapshotHeld = false;
}

void markForPresent(const CanvasRect& area) {
    std::lock_guard<std::mutex> lock(windowMutex);
    const CanvasRect clipped{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, window.width),
                            std::min(area.bottom, window.height)};
    addChange(sinceShown, clipped);
    if (snapshotHeld) addChange(snapshotChanged, clipped);
    windowChanged();
}
