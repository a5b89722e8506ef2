// The headless backend: no window, a scripted input queue, the window canvas in memory.
#include <deque>

#include "backend.h"
#include "headless/headless.h"
#include "window/input_message.h"

namespace {

// Plays the part of a window backend with plain variables. waitForMessage takes scripted messages
// from the front of a queue, drawing goes to a canvas that can be read back, and most other calls
// just add to counters. headlessReset puts all of this state back to its start, while openWindow
// renews only the canvas and the working target, so a script queued before it stays. No lock
// guards the state, so the calls belong on one thread.
Canvas window;
std::deque<InputMessage> script;
std::function<void()> waitHook;
HeadlessCounters counters;
int runOut = 0;
InputMessage lastPointer;
bool recordingDescriptions = false;
std::vector<HeadlessDescription> descriptions;

}  // namespace

Canvas& windowCanvas() { return window; }
void lockWindow() {}
void unlockWindow() {}
void windowChanged() {}

void openWindow(int width, int height, int) {
    window = Canvas();
    canvasResize(window, width, height);
    setWorkingTarget(nullptr);
    ++counters.windowsOpened;
}

void closeWindow() { ++counters.windowsClosed; }

InputMessage waitForMessage(int filter) {
    ++counters.waits;
    // Runs before the script is looked at, so a message the hook queues can be returned by this
    // same wait.
    if (waitHook) waitHook();
    while (!script.empty()) {
        InputMessage message = script.front();
        script.pop_front();
        if (message.kind == WM_KEYDOWN || message.kind == WM_KEYUP) {
            message.x = lastPointer.x;  // a key message carries the last pointer position
            message.y = lastPointer.y;
        } else {
            // Stored before the filter is applied, so a dropped mouse message still counts: after
            // one at (10, 20) that does not pass, the next key gets x = 10, y = 20.
            lastPointer = message;
        }
        if (passes(message, filter)) return message;
    }
    ++runOut;
    // This Escape is returned without asking the filter, so a wait on an exhausted script ends
    // instead of blocking.
    InputMessage escape;
    escape.kind = WM_KEYDOWN;
    escape.keyCode = VK_ESCAPE;
    escape.x = lastPointer.x;
    escape.y = lastPointer.y;
    return escape;
}

void beginBatch() { ++counters.batchesBegun; }
void endBatch() { ++counters.batchesEnded; }
void sleepMilliseconds(int milliseconds) { counters.sleptMilliseconds += milliseconds; }

void headlessReset() {
    window = Canvas();
    script.clear();
    waitHook = nullptr;
    counters = HeadlessCounters();
    runOut = 0;
    lastPointer = InputMessage();
    recordingDescriptions = false;
    descriptions.clear();
    setWorkingTarget(nullptr);
}

void headlessQueue(const InputMessage& message) { script.push_back(message); }
size_t headlessQueued() { return script.size(); }
int headlessRunOut() { return runOut; }
void headlessOnWait(std::function<void()> hook) { waitHook = std::move(hook); }
Canvas& headlessWindow() { return window; }
const HeadlessCounters& headlessCounters() { return counters; }

void headlessRecordDescriptions() { recordingDescriptions = true; }
const std::vector<HeadlessDescription>& headlessDescriptions() { return descriptions; }

void describeScreen(const ScreenDescription* d) {
    if (!recordingDescriptions) return;
    // Values are matched by position, so their order has to follow the fields of
    // HeadlessDescription; controls starts empty and is filled below.
    HeadlessDescription copy{d->screen, {}, d->result, d->tallyShown, d->wins, d->ties, d->losses,
                             d->tallyWords, d->toMove, d->announcement};
    for (int i = 0; i < d->controlCount; ++i) {
        const DescribedControl& c = d->controls[i];
        copy.controls.push_back({c.kind, c.left, c.top, c.right, c.bottom, c.name, c.group, c.chosen,
                                 c.enabled, c.row, c.column, c.content});
    }
    descriptions.push_back(std::move(copy));
}
