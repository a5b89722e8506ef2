// The web backend: the window is a <canvas> in the page, the game blocks through Asyncify.
//
// Implements:
// - openWindow: the page's canvas #noughts at width x height, black, focused,
//   its input (web_input.cpp) and its layer of controls (web_layer.cpp); the
//   page keeps its own title, the game's name.
// - waitForMessage (window/input_queue.h): the queue's wait unwinds the game's
//   stack and is resumed by the event that fills the queue, never by polling.
// - Presents under the shared rule (window/present_rule.h), each one
//   putImageData of the boxes that differ from what the canvas shows; no
//   animation frame loop, and no timer while nothing waits to be shown.
// - sleepMilliseconds: the game sleeps until a browser timer resumes it; the
//   page goes on collecting input meanwhile.
// - closeWindow (Escape, the game's close buttons, the entry function's end):
//   the stage around the canvas gives way to one line saying the game has ended, with a link
//   that starts it again; the line that told how to begin goes.
// The page has no close box, no caption bar and no minimise box.
#include <emscripten.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "backend.h"
#include "core/canvas.h"
#include "platform.h"
#include "window/present_rule.h"
#include "web/web_backend.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point lastPresent;
bool windowOpen = false;

}  // namespace

// --- The page's side ------------------------------------------------------

// The page's record of the window (Module.noughtsWeb): the canvas, its
// picture, the game's waiter and the present's timer.
EM_JS(void, webOpenWindow, (int width, int height), {
    var canvas = document.getElementById('noughts');
    var context = canvas.getContext('2d', {alpha: false, willReadFrequently: true});
    canvas.width = width;
    canvas.height = height;
    canvas.tabIndex = 0;
    Module.noughtsWeb = {
        canvas: canvas, context: context,
        waiter: null, checkQueued: false, timer: 0, closed: false, listeners: [],
        presents: 0, presentMilliseconds: 0, presentEnd: 0,
        input: function(kind, x, y, keyCode, flags, wheel) {
            Module._webInput(kind, x, y, keyCode, flags, wheel);
        }
    };
});

// The black window is on the page: the mark that the load time is taken from.
EM_JS(void, webWindowShown, (), { performance.mark('noughts-window-open'); });

// The game is about to wait for a message: its stack unwinds until the page
// resumes it.
EM_JS(void, webWaitForInput, (), {
    Asyncify.handleSleep(function(wakeUp) { Module.noughtsWeb.waiter = wakeUp; });
});

// A message was queued: a waiting game resumes once the page's handler is done.
EM_JS(void, webInputQueued, (), {
    var web = Module.noughtsWeb;
    if (!web || web.waiter === null) return;
    var wakeUp = web.waiter;
    web.waiter = null;
    queueMicrotask(wakeUp);
});

// A present may be due: the page asks the present rule as soon as the game's
// code has returned to it, and again by a timer while one is pending.
EM_JS(void, webPresentMayBeDue, (), {
    var web = Module.noughtsWeb;
    if (!web || web.checkQueued || web.closed) return;
    web.checkQueued = true;
    queueMicrotask(function check() {
        web.checkQueued = false;
        clearTimeout(web.timer);
        web.timer = 0;
        if (web.closed) return;
        for (;;) {
            var wait = Module._webMillisecondsToPresent();
            if (wait < 0) return;
            if (wait > 0) {
                web.timer = setTimeout(check, wait);
                return;
            }
            var start = performance.now();
            Module._webPresent();
            web.presentEnd = performance.now();
            web.presentMilliseconds += web.presentEnd - start;
            web.presents += 1;
        }
    });
});

// Shows the box (left, top, w, h) of shown, the page's copy of the canvas
// (width x height opaque RGBA pixels in the game's memory), on the canvas:
// putImageData of that box of one ImageData over shown, a view of the game's
// memory (no copy), so that the browser converts only the box. The ImageData
// is made once, and again only when the game's memory grew and moved.
EM_JS(void, webShowBox, (const uint32_t* shown, int width, int height, int left, int top, int w, int h), {
    var web = Module.noughtsWeb;
    var image = web.shownImage;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== shown ||
        image.width !== width || image.height !== height) {
        image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, shown, width * height * 4), width, height);
        web.shownImage = image;
    }
    web.context.putImageData(image, 0, 0, left, top, w, h);
});

namespace {

// What the page's canvas shows, as the RGBA bytes putImageData takes (the
// canvas's own pixels, 0x00BBGGRR, made opaque: 0xFFBBGGRR), so that it is
// also the pixels handed to the canvas.
std::vector<uint32_t> shown;
int shownWidth = 0;

constexpr uint32_t kOpaque = 0xFF000000u;

// Whether any of the n picture pixels at from differs from the shown ones at
// to: one sweep, which the compiler makes four pixels at a time.
bool differ(const uint32_t* from, const uint32_t* to, int n) {
    uint32_t any = 0;
    for (int x = 0; x < n; ++x) any |= (from[x] | kOpaque) ^ to[x];
    return any != 0;
}

// The n picture pixels at from into shown at to, made opaque.
void copyOpaque(const uint32_t* from, uint32_t* to, int n) {
    for (int x = 0; x < n; ++x) to[x] = from[x] | kOpaque;
}

// The rectangle of the picture into shown and onto the canvas: with all, the
// whole of it; otherwise only the rows, and within them the columns, where
// its pixels differ from shown's (no call when none does). Each row that
// differs is compared and copied in one visit.
void showRect(const Picture& picture, const CanvasRect& r, bool all) {
    const int width = picture.width;
    CanvasRect found = r;
    if (all) {
        for (int y = r.top; y < r.bottom; ++y) {
            const size_t at = static_cast<size_t>(y) * width + r.left;
            copyOpaque(picture.pixels + at, shown.data() + at, r.right - r.left);
        }
    } else {
        found = {r.right, r.bottom, r.left, r.top};
        for (int y = r.top; y < r.bottom; ++y) {
            const uint32_t* from = picture.pixels + static_cast<size_t>(y) * width;
            uint32_t* to = shown.data() + static_cast<size_t>(y) * width;
            if (!differ(from + r.left, to + r.left, r.right - r.left)) continue;
            int first = r.left;
            while ((from[first] | kOpaque) == to[first]) ++first;
            int last = r.right;
            while ((from[last - 1] | kOpaque) == to[last - 1]) --last;
            copyOpaque(from + first, to + first, last - first);
            found.left = std::min(found.left, first);
            found.right = std::max(found.right, last);
            found.top = std::min(found.top, y);
            found.bottom = y + 1;
        }
        if (found.left >= found.right) return;
    }
    webShowBox(shown.data(), width, static_cast<int>(shown.size() / width), found.left, found.top,
               found.right - found.left, found.bottom - found.top);
}

// The picture's changed rectangles onto the canvas; a whole-window change
// as one whole copy, others only where they differ from what is shown.
void showChanges(const Picture& picture) {
    const size_t size = static_cast<size_t>(picture.width) * picture.height;
    if (shown.size() != size || shownWidth != picture.width) {
        shown.assign(size, 0);
        shownWidth = picture.width;
        showRect(picture, {0, 0, picture.width, picture.height}, true);
        return;
    }
    for (int i = 0; i < picture.changed.count; ++i) {
        const CanvasRect& r = picture.changed.rects[i];
        const bool whole = r.left == 0 && r.top == 0 && r.right == picture.width && r.bottom == picture.height;
        showRect(picture, r, whole);
    }
}

}  // namespace

// The canvas goes; one line and a link to start again take its place, and the
// line that told how to begin goes too.
EM_JS(void, webCloseWindow, (), {
    var web = Module.noughtsWeb;
    if (!web || web.closed) return;
    web.closed = true;
    clearTimeout(web.timer);
    web.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2], l[3]); });
    var ended = document.createElement('p');
    ended.id = 'ended';
    ended.appendChild(document.createTextNode('The game has ended. '));
    var again = document.createElement('a');
    again.href = location.pathname + location.search;
    again.textContent = 'Play again';
    ended.appendChild(again);
    var stage = document.getElementById('stage') || web.canvas;
    var hadFocus = stage.contains(document.activeElement);
    stage.replaceWith(ended);
    // The line under the game told how to begin; nothing is left to begin.
    var hint = document.getElementById('hint');
    if (hint) hint.remove();
    if (hadFocus) again.focus();  // the keyboard goes on from the way back in
});

// --- Called by the page ----------------------------------------------------

extern "C" {

EMSCRIPTEN_KEEPALIVE int webMillisecondsToPresent() { return millisecondsToPresent(lastPresent); }

EMSCRIPTEN_KEEPALIVE void webPresent() {
    lockWindow();
    const Picture picture = takePicture();
    if (picture.pixels != nullptr) showChanges(picture);
    unlockWindow();
    if (picture.pixels != nullptr) lastPresent = Clock::now();
}

// The page has one thread, so the input queue's lock does nothing and its
// condition variable is the page's event wait. The build links these in
// place of the C library's (-Wl,--wrap).
int __wrap_pthread_cond_wait(pthread_cond_t*, pthread_mutex_t*) {
    webWaitForInput();
    return 0;
}

int __wrap_pthread_cond_signal(pthread_cond_t*) {
    webInputQueued();
    return 0;
}

// The C library's memcpy hands every copy of 512 bytes or more to JavaScript
// (copyWithin), which costs more than the copy for a picture row: a
// setup-screen message copies 468 of them. Below that it copies a word at a
// time, which for a row of a board cell (420 bytes, two rows of them for each
// cell the pointer crosses) took a fifth of a play message. This file is
// built with bulk memory, so that every copy of 64 bytes or more is one wasm
// memory.copy here; smaller ones cost less in the C library's loop than the
// call. Linked in place of memcpy (-Wl,--wrap).
void* __real_memcpy(void* to, const void* from, size_t size);

void* __wrap_memcpy(void* to, const void* from, size_t size) {
    if (size < 64) return __real_memcpy(to, from, size);
    return __builtin_memcpy(to, from, size);
}

}  // extern "C"

// --- platform.h and present_rule.h ------------------------------------------

bool pageWindowOpen() { return windowOpen; }

void wakeWindowThread() {
    if (windowOpen) webPresentMayBeDue();
}

void openWindow(int width, int height, int) {
    resetPresents(width, height);
    setWorkingTarget(nullptr);
    webOpenWindow(width, height);
    openPageInput();
    openPageLayer(width, height);
    windowOpen = true;
    lockWindow();
    const Canvas& canvas = windowCanvas();
    shown.clear();
    showChanges({canvas.pixels.data(), canvas.width, canvas.height, {}});  // black from the start
    unlockWindow();
    lastPresent = Clock::now();
    webWindowShown();
}

void closeWindow() {
    if (!windowOpen) return;
    windowOpen = false;
    webCloseWindow();
}

void sleepMilliseconds(int milliseconds) { emscripten_sleep(static_cast<unsigned>(milliseconds)); }
