// The headless backend's controls for tests: a scripted queue and the window's pixels.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "platform.h"

// Forgets all queued messages, counters and hooks; the window canvas becomes
// empty until openWindow.
void headlessReset();

// Appends a message to the script that waitForMessage hands out in order. A
// script that has run out hands out Escape key presses (see headlessRunOut).
void headlessQueue(const InputMessage& message);
size_t headlessQueued();

// How many Escape presses were handed out after the script ran out.
int headlessRunOut();

// Called at the start of every waitForMessage, before the next message is
// taken: the previous message has then been handled in full.
void headlessOnWait(std::function<void()> hook);

// The window as a test reads it.
Canvas& headlessWindow();

struct HeadlessCounters {
    int windowsOpened = 0;
    int windowsClosed = 0;
    int batchesBegun = 0;
    int batchesEnded = 0;
    int sleptMilliseconds = 0;
    int waits = 0;
};
const HeadlessCounters& headlessCounters();

// A copy of one description that describeScreen was handed, its words kept.
struct HeadlessControl {
    int16_t kind, left, top, right, bottom;
    std::string name, group;
    bool chosen, enabled;
    int16_t row, column, content;
};
struct HeadlessDescription {
    int16_t screen;
    std::vector<HeadlessControl> controls;
    std::string result;
    bool tallyShown;
    int16_t wins, ties, losses;
    std::string tallyWords, toMove, announcement;
};

// From this call on (until headlessReset) every description is kept, in the
// order describeScreen received them.
void headlessRecordDescriptions();
const std::vector<HeadlessDescription>& headlessDescriptions();
