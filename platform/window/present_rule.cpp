// The present rule the window backends share: the window canvas, its lock, the batch and the kept picture.
#include "window/present_rule.h"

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
std::vector<uint32_t> snapshot;
bool snapshotHeld = false;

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
        snapshot = window.pixels;
        snapshotHeld = true;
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
    dirty = inBatch = flushRequested = snapshotHeld = false;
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
    if (!inBatch) {
        dirty = flushRequested = snapshotHeld = false;
        return {window.pixels.data(), window.width, window.height};
    }
    if (snapshotHeld) {
        snapshotHeld = false;
        return {snapshot.data(), window.width, window.height};
    }
    return {};
}

void dropPicture() { dirty = flushRequested = snapshotHeld = false; }
