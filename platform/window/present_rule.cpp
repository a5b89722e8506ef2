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
// The buffer is kept, and brought up to date where the canvas changed.
std::vector<uint32_t> snapshot;
bool snapshotHeld = false;

// Where the canvas differs from the last picture handed out.
ChangedArea sinceShown;
// Where the snapshot's buffer differs from the canvas.
ChangedArea sinceSnapshot;
// Where the held snapshot differs from the last picture handed out.
ChangedArea snapshotChanged;

CanvasRect wholeWindow() { return {0, 0, window.width, window.height}; }

// The canvas's changes since the last call, into both counts.
void collectChanges() {
    addChanges(sinceShown, window.changed);
    addChanges(sinceSnapshot, window.changed);
    window.changed = {};
}

void takeSnapshot() {
    collectChanges();
    if (snapshot.size() != window.pixels.size()) {
        // Made the first time a batch needs it: most games never do.
        snapshot.assign(window.pixels.size(), 0);
        sinceSnapshot = {};
        addChange(sinceSnapshot, wholeWindow());
    }
    for (int i = 0; i < sinceSnapshot.count; ++i) {
        const CanvasRect& r = sinceSnapshot.rects[i];
        for (int y = r.top; y < r.bottom; ++y) {
            const size_t at = static_cast<size_t>(y) * window.width + r.left;
            std::copy(window.pixels.begin() + at, window.pixels.begin() + at + (r.right - r.left),
                      snapshot.begin() + at);
        }
    }
    sinceSnapshot = {};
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
    if (flushRequested) return;
    flushRequested = true;
    wakeWindowThread();
}

void resetPresents(int width, int height) {
    std::lock_guard<std::mutex> lock(windowMutex);
    canvasResize(window, width, height);
    std::vector<uint32_t>().swap(snapshot);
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
        snapshotHeld = false;
        Picture picture{snapshot.data(), window.width, window.height, snapshotChanged};
        // The canvas now differs from what is shown where it moved on from
        // the snapshot.
        sinceShown = sinceSnapshot;
        return picture;
    }
    return {};
}

void dropPicture() { dirty = flushRequested = snapshotHeld = false; }

void markForPresent(const CanvasRect& area) {
    std::lock_guard<std::mutex> lock(windowMutex);
    const CanvasRect clipped{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, window.width),
                            std::min(area.bottom, window.height)};
    addChange(sinceShown, clipped);
    if (snapshotHeld) addChange(snapshotChanged, clipped);
    windowChanged();
}
