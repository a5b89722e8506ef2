// The web backend: the window is a <canvas> in the page, the game blocks through Asyncify.
//
// Implements:
// - openWindow: the page's canvas #noughts at width x height, black, focused,
//   its input (web_input.cpp) and its layer of controls (web_layer.cpp); the
//   page keeps its own title, the game's name.
// - waitForMessage (input_queue.cpp): the queue's wait unwinds the game's
//   stack and is resumed by the event that fills the queue, never by polling.
// - Presents under the present rule (present_rule.cpp), each one
//   putImageData of the rectangles that changed: never inside a batch, at once after
//   endBatch, otherwise within 16 ms of a change; no animation frame loop, and
//   no timer while nothing waits to be shown.
// - sleepMilliseconds: the game sleeps until a browser timer resumes it; the
//   page goes on collecting input meanwhile.
// - closeWindow (Escape, the game's close buttons, the entry function's end):
//   the stage around the canvas gives way to one line saying the game has ended, with a link
//   that starts it again; the line that told how to begin goes.
// The page has no close box, no caption bar and no minimise box.
#include <emscripten.h>
#include <pthread.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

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
    var context = canvas.getContext('2d', {alpha: false});
    canvas.width = width;
    canvas.height = height;
    canvas.tabIndex = 0;
    Module.noughtsWeb = {
        canvas: canvas, context: context, image: context.createImageData(width, height),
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

// Copies the rectangle of w x h pixels at (left, top) of the width x height
// picture of 0x00BBGGRR at pixels into the canvas, opaque: into the page's
// copy of the picture, then onto the canvas (putImageData's dirty
// rectangle). With all, the whole rectangle; otherwise only the part where the
// pixels differ from the page's copy, the picture shown last (none: no call).
EM_JS(void, webShow, (const uint32_t* pixels, int width, int height, int left, int top, int w, int h, bool all), {
    var web = Module.noughtsWeb;
    if (web.image.width !== width || web.image.height !== height) {
        web.image = web.context.createImageData(width, height);
        all = true;
    }
    var to = new Int32Array(web.image.data.buffer);
    var from = HEAP32;
    var right = left + w, bottom = top + h;
    if (all) {
        for (var y = top; y < bottom; ++y) {
            var at = y * width;
            var source = (pixels >> 2) + at;
            for (var x = left; x < right; ++x) to[at + x] = from[source + x] | 0xFF000000;
        }
        web.context.putImageData(web.image, 0, 0, left, top, w, h);
        return;
    }
    var x0 = right, x1 = left, y0 = bottom, y1 = top;
    for (var y = top; y < bottom; ++y) {
        var at = y * width;
        var source = (pixels >> 2) + at;
        for (var x = left; x < right; ++x) {
            var pixel = from[source + x] | 0xFF000000;
            if (to[at + x] === pixel) continue;
            to[at + x] = pixel;
            if (x < x0) x0 = x;
            if (x >= x1) x1 = x + 1;
            if (y < y0) y0 = y;
            y1 = y + 1;
        }
    }
    if (x0 < x1) web.context.putImageData(web.image, 0, 0, x0, y0, x1 - x0, y1 - y0);
});

namespace {

// The picture's changed rectangles onto the canvas; a whole-window change
// as one whole copy, others only where they differ from what is shown.
void showChanges(const Picture& picture) {
    for (int i = 0; i < picture.changed.count; ++i) {
        const CanvasRect& r = picture.changed.rects[i];
        const bool whole = r.left == 0 && r.top == 0 && r.right == picture.width && r.bottom == picture.height;
        webShow(picture.pixels, picture.width, picture.height, r.left, r.top, r.right - r.left,
                r.bottom - r.top, whole);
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
// setup-screen message copies 468 of them. This file is built with bulk
// memory, so that such a copy is one wasm memory.copy here. Linked in place
// of memcpy (-Wl,--wrap).
void* __real_memcpy(void* to, const void* from, size_t size);

void* __wrap_memcpy(void* to, const void* from, size_t size) {
    if (size < 512) return __real_memcpy(to, from, size);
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
    webShow(canvas.pixels.data(), canvas.width, canvas.height, 0, 0, canvas.width, canvas.height, true);  // black from the start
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
