// The web backend: the window is a <canvas> in the page, the game blocks through Asyncify.
//
// Implements:
// - openWindow: the page's canvas #noughts at width x height, black, focused,
//   the page titled with the program's name.
// - waitForMessage (input_queue.cpp): the page's pointer events (mouse, touch
//   and pen alike) and key events become messages with Windows message
//   numbers and virtual-key codes, positions in canvas pixels at whatever size
//   the page shows the canvas; a tap is a motion, a left press and a left
//   release; a key message carries the last pointer position. Escape counts
//   wherever the focus is on the page. The
//   queue's wait unwinds the game's stack and is resumed by the event that
//   fills the queue, never by polling.
// - Presents under the present rule (present_rule.cpp), each one
//   putImageData of the whole canvas: never inside a batch, at once after
//   endBatch, otherwise within 16 ms of a change; no animation frame loop, and
//   no timer while nothing waits to be shown.
// - sleepMilliseconds: the game sleeps until a browser timer resumes it; the
//   page goes on collecting input meanwhile.
// - closeWindow (Escape, the game's close buttons, the entry function's end):
//   the stage around the canvas gives way to one line saying the game has ended, with a link
//   that starts it again.
// The page has no close box, no caption bar and no minimise box; right
// clicks open no menu, and the wheel and the arrow keys do not scroll the page
// while the canvas has focus. Does not implement: scan codes, the horizontal
// wheel and the extra mouse buttons.
#include <emscripten.h>
#include <pthread.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "backend.h"
#include "canvas.h"
#include "input_queue.h"
#include "platform.h"
#include "present_rule.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point lastPresent;
bool windowOpen = false;
int16_t pointerX = 0;  // of the most recent mouse message, canvas pixels
int16_t pointerY = 0;

// Bits of webInput's flags.
constexpr int kCtrl = 1;
constexpr int kShift = 2;
constexpr int kLeftButton = 4;
constexpr int kMiddleButton = 8;
constexpr int kRightButton = 16;
constexpr int kExtended = 32;
constexpr int kPreviousDown = 64;

}  // namespace

// --- The page's side ------------------------------------------------------

// Sets up the canvas and its listeners. The listeners hand each event to
// webInput and then resume a game waiting for it, once the event's own
// handler has returned (never from inside the game's code).
EM_JS(void, webOpenWindow, (int width, int height), {
    var canvas = document.getElementById('noughts');
    var context = canvas.getContext('2d', {alpha: false});
    canvas.width = width;
    canvas.height = height;
    canvas.tabIndex = 0;
    document.title = 'noughts';
    var web = Module.noughtsWeb = {
        canvas: canvas, context: context, image: context.createImageData(width, height),
        waiter: null, checkQueued: false, timer: 0, closed: false, listeners: [],
        presents: 0, presentMilliseconds: 0,
        input: function(kind, x, y, keyCode, flags, wheel) {
            Module._webInput(kind, x, y, keyCode, flags, wheel);
        }
    };
    var scrollKeys = {32: 1, 33: 1, 34: 1, 35: 1, 36: 1, 37: 1, 38: 1, 39: 1, 40: 1};
    var extendedCodes = {ArrowLeft: 1, ArrowUp: 1, ArrowRight: 1, ArrowDown: 1, Insert: 1,
        Delete: 1, Home: 1, End: 1, PageUp: 1, PageDown: 1, NumpadEnter: 1, NumpadDivide: 1,
        ControlRight: 1, AltRight: 1, MetaLeft: 1, MetaRight: 1, ContextMenu: 1,
        PrintScreen: 1, NumLock: 1};
    function flags(event, buttons) {
        return (event.ctrlKey ? 1 : 0) | (event.shiftKey ? 2 : 0) | ((buttons & 1) ? 4 : 0) |
               ((buttons & 4) ? 8 : 0) | ((buttons & 2) ? 16 : 0);
    }
    // Canvas pixels, also when the page shows the canvas scaled.
    // buttons: those held, when not the event's own.
    function send(kind, event, keyCode, extra, wheel, buttons) {
        var box = canvas.getBoundingClientRect();
        var x = 0, y = 0;
        if (event.clientX !== undefined && box.width > 0 && box.height > 0) {
            x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
            y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
        }
        if (buttons === undefined) buttons = event.buttons === undefined ? 0 : event.buttons;
        web.input(kind, x, y, keyCode, flags(event, buttons) | extra, wheel);
    }
    function listen(type, handler, options, target) {
        target = target || canvas;
        target.addEventListener(type, handler, options);
        web.listeners.push([target, type, handler, options]);
    }
    // Mouse, touch and pen take one path. A finger or a pen touching down is
    // a motion to the point and the left button's press; lifting it, the
    // release. Only the first finger counts: another one touching the screen
    // meanwhile sends nothing. Touch and pen get no implicit capture, so that, as for
    // the mouse, nothing comes while the pointer is off the canvas.
    var downKinds = [0x0201, 0x0207, 0x0204];
    var upKinds = [0x0202, 0x0208, 0x0205];
    var buttonBits = [1, 4, 2];
    function onCanvas(event) {
        var box = canvas.getBoundingClientRect();
        return event.clientX >= box.left && event.clientX < box.right &&
               event.clientY >= box.top && event.clientY < box.bottom;
    }
    // A press or release of event.button, whether it came as pointerdown,
    // pointerup or, with another button held, as pointermove.
    function button(event) {
        var bit = buttonBits[event.button];
        if (bit === undefined || !onCanvas(event)) return;
        var pressed = (event.buttons & bit) !== 0;
        send(pressed ? downKinds[event.button] : upKinds[event.button], event, 0, 0, 0);
    }
    listen('pointerdown', function(event) {
        if (!event.isPrimary) return;
        event.preventDefault();  // no text selection, no middle-button scrolling
        if (event.pointerType !== 'mouse' && canvas.hasPointerCapture(event.pointerId))
            canvas.releasePointerCapture(event.pointerId);
        canvas.focus();
        if (event.pointerType !== 'mouse' && event.button === 0 && onCanvas(event))
            send(0x0200, event, 0, 0, 0, 0);  // the motion there, no button held yet
        button(event);
    });
    listen('pointermove', function(event) {
        if (!event.isPrimary || !onCanvas(event)) return;
        if (event.button !== -1) button(event);
        else send(0x0200, event, 0, 0, 0);
    });
    listen('pointerup', function(event) {
        if (event.isPrimary) button(event);
    });
    listen('contextmenu', function(event) { event.preventDefault(); });
    listen('wheel', function(event) {
        event.preventDefault();
        if (event.deltaY === 0) return;
        send(0x020A, event, 0, 0, event.deltaY < 0 ? 120 : -120);
    }, {passive: false});
    function key(kind, event) {
        if (scrollKeys[event.keyCode]) event.preventDefault();
        var extra = (extendedCodes[event.code] ? 32 : 0) |
                    (kind === 0x0101 || event.repeat ? 64 : 0);
        web.input(kind, 0, 0, event.keyCode & 255, flags(event, 0) | extra, 0);
    }
    listen('keydown', function(event) { key(0x0100, event); });
    listen('keyup', function(event) { key(0x0101, event); });
    web.key = key;
    web.listen = listen;
    // Escape quits wherever the focus is on the page; while the canvas or a
    // control over it has it, their own listeners take every key.
    function escape(event) {
        var taken = event.target === canvas || (web.layer && web.layer.element.contains(event.target));
        if (event.keyCode === 27 && !taken)
            key(event.type === 'keydown' ? 0x0100 : 0x0101, event);
    }
    listen('keydown', escape, undefined, document);
    listen('keyup', escape, undefined, document);
    canvas.focus();
});

// The layer over the canvas that screen readers and the keyboard use: for
// each control the game describes a transparent element at its rectangle (a
// button, a choice with aria-pressed, or a cell of the board's grid), in
// percentages of the window so that it follows the stage at any size. The
// layer takes no pointer events: mouse, touch and pen reach the canvas as
// ever. Pressing an element (Enter, Space, or a screen reader's click) sends
// the game what a left click at its centre sends: a motion there, the left
// button down, the left button up. Every key pressed on the layer reaches
// the game as from the canvas. A polite live region says each announcement;
// a hidden line holds what the screen reads (result, tally, whose move).
EM_JS(void, webOpenLayer, (int width, int height), {
    var web = Module.noughtsWeb;
    var canvas = web.canvas;
    var stage = document.getElementById('stage');
    if (!stage) {
        stage = document.createElement('div');
        stage.id = 'stage';
        canvas.replaceWith(stage);
        stage.appendChild(canvas);
    }
    function make(tag, id, className) {
        var element = document.createElement(tag);
        if (id) element.id = id;
        if (className) element.className = className;
        return element;
    }
    var layer = make('div', 'controls');
    var status = make('p', 'noughts-status', 'unseen');
    var said = make('div', 'noughts-said', 'unseen');
    said.setAttribute('role', 'status');
    said.setAttribute('aria-live', 'polite');
    stage.appendChild(layer);
    stage.appendChild(status);
    stage.appendChild(said);
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', 'Noughts & Crosses');
    canvas.setAttribute('aria-describedby', status.id);
    var L = web.layer = {element: layer, description: null, shape: "", byKey: {}, activeCell: 4,
                         pointer: null};
    var kContents = ['empty', 'nought', 'cross'];

    function keyOf(c) {
        return c.kind === 3 ? 'cell' + ((c.row - 1) * 3 + c.column - 1) : c.kind + ':' + c.name;
    }
    function percent(value, whole) { return (value * 100 / whole) + '%'; }
    function cellIndex(element) { return +element.dataset.key.slice(4); }

    // A new screen: its elements made afresh, in reading order; the focus,
    // when it was on the layer, goes to the same control if the new screen
    // has it, else to the board, a choice or the first control.
    function rebuild(d) {
        var focusedKey = layer.contains(document.activeElement) ? document.activeElement.dataset.key : null;
        layer.replaceChildren();
        L.byKey = {};
        var groups = {}, rows = null;
        d.controls.forEach(function(c) {
            var element, parent = layer;
            if (c.kind === 3) {
                if (!rows) {
                    var grid = make('div', "", 'part');
                    grid.setAttribute('role', 'grid');
                    grid.setAttribute('aria-label', 'Board');
                    layer.appendChild(grid);
                    rows = [0, 1, 2].map(function() {
                        var row = make('div', "", 'part');
                        row.setAttribute('role', 'row');
                        grid.appendChild(row);
                        return row;
                    });
                }
                element = make('div', "", 'control');
                element.setAttribute('role', 'gridcell');
                parent = rows[c.row - 1];
            } else {
                element = make('button', "", 'control');
                element.type = 'button';
                if (c.kind === 2) {
                    if (!groups[c.group]) {
                        groups[c.group] = make('div', "", 'part');
                        groups[c.group].setAttribute('role', 'group');
                        groups[c.group].setAttribute('aria-label', c.group);
                        layer.appendChild(groups[c.group]);
                    }
                    parent = groups[c.group];
                }
            }
            element.dataset.key = keyOf(c);
            element.style.left = percent(c.left, width);
            element.style.top = percent(c.top, height);
            element.style.width = percent(c.right - c.left + 1, width);
            element.style.height = percent(c.bottom - c.top + 1, height);
            parent.appendChild(element);
            L.byKey[element.dataset.key] = element;
        });
        if (focusedKey === null) return;
        var next = L.byKey[focusedKey] || (rows && L.byKey['cell' + L.activeCell]) ||
                   layer.querySelector('[aria-pressed]') || layer.querySelector('.control');
        (next || canvas).focus();
    }

    function overControl(x, y) {
        var d = L.description;
        return !!d && d.controls.some(function(c) {
            return c.enabled && c.left <= x && x <= c.right && c.top <= y && y <= c.bottom;
        });
    }
    // The hand over a control that a click would press.
    function showCursor() {
        canvas.style.cursor = L.pointer && overControl(L.pointer.x, L.pointer.y) ? 'pointer' : "";
    }

    web.describe = function(d) {
        L.description = d;
        var shape = d.screen + '|' + d.controls.map(keyOf).join(',');
        if (shape !== L.shape) {
            L.shape = shape;
            rebuild(d);
        }
        // Only what has changed is written: each change reaches the page's accessibility tree.
        function set(element, name, value) {
            if (value === null) {
                if (element.hasAttribute(name)) element.removeAttribute(name);
            } else if (element.getAttribute(name) !== value) {
                element.setAttribute(name, value);
            }
        }
        d.controls.forEach(function(c) {
            var element = L.byKey[keyOf(c)];
            element.noughtsControl = c;
            if (c.kind === 3) {
                set(element, 'aria-label', 'row ' + c.row + ', column ' + c.column + ', ' + kContents[c.content]);
                set(element, 'tabindex', cellIndex(element) === L.activeCell ? '0' : '-1');
            } else {
                set(element, 'aria-label', c.name);
            }
            if (c.kind === 2) set(element, 'aria-pressed', c.chosen ? 'true' : 'false');
            set(element, 'aria-disabled', c.enabled ? null : 'true');
        });
        var reads = [d.result, d.tally ? 'Wins ' + d.wins + ', ties ' + d.ties + ', losses ' + d.losses : "",
                     d.toMove].filter(function(words) { return words !== ""; });
        var reading = reads.map(function(words) {
            return '.!?'.indexOf(words.charAt(words.length - 1)) >= 0 ? words : words + '.';
        }).join(' ');
        if (status.textContent !== reading) status.textContent = reading;
        if (d.said !== "") {
            var words = make('p');
            words.textContent = d.said;
            said.replaceChildren(words);
        }
        showCursor();
    };

    function press(element) {
        var c = element.noughtsControl;
        if (!c || !c.enabled) return;
        var x = (c.left + c.right) >> 1, y = (c.top + c.bottom) >> 1;
        web.input(0x0200, x, y, 0, 0, 0);
        web.input(0x0201, x, y, 0, 4, 0);
        web.input(0x0202, x, y, 0, 0, 0);
    }
    function moveInBoard(element, keyCode) {
        var index = cellIndex(element), row = (index / 3) | 0, column = index % 3;
        if (keyCode === 37) column = Math.max(column - 1, 0);
        else if (keyCode === 39) column = Math.min(column + 1, 2);
        else if (keyCode === 38) row = Math.max(row - 1, 0);
        else if (keyCode === 40) row = Math.min(row + 1, 2);
        else if (keyCode === 36) column = 0;
        else if (keyCode === 35) column = 2;
        else return false;
        L.byKey['cell' + (row * 3 + column)].focus();
        return true;
    }
    function onKey(event) {
        var down = event.type === 'keydown';
        web.key(down ? 0x0100 : 0x0101, event);
        var element = event.target;
        if (!element.dataset || !element.dataset.key) return;
        if (event.keyCode === 13 || event.keyCode === 32) {
            event.preventDefault();  // pressed here, not by the button's own click
            if (down && !event.repeat) press(element);
        } else if (down && element.getAttribute('role') === 'gridcell' && moveInBoard(element, event.keyCode)) {
            event.preventDefault();
        }
    }
    web.listen('keydown', onKey, undefined, layer);
    web.listen('keyup', onKey, undefined, layer);
    // Only assistive technology clicks here: the pointer goes through to the canvas.
    web.listen('click', function(event) {
        var element = event.target.closest('[data-key]');
        if (element) press(element);
    }, undefined, layer);
    web.listen('focusin', function(event) {
        var element = event.target;
        if (element.getAttribute('role') !== 'gridcell') return;
        L.activeCell = cellIndex(element);
        Object.keys(L.byKey).forEach(function(key) {
            if (key.slice(0, 4) === 'cell') L.byKey[key].tabIndex = key === element.dataset.key ? 0 : -1;
        });
    }, undefined, layer);
    function trackPointer(event) {
        var box = canvas.getBoundingClientRect();
        L.pointer = box.width > 0 && box.height > 0 && event.type !== 'pointerleave' ?
            {x: Math.floor((event.clientX - box.left) * width / box.width),
             y: Math.floor((event.clientY - box.top) * height / box.height)} : null;
        showCursor();
    }
    web.listen('pointermove', trackPointer);
    web.listen('pointerleave', trackPointer);
});

// Hands the page the game's description of the screen, as JSON.
EM_JS(void, webDescribe, (const char* json), {
    var web = Module.noughtsWeb;
    if (web && !web.closed && web.describe) web.describe(JSON.parse(UTF8ToString(json)));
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
            web.presentMilliseconds += performance.now() - start;
            web.presents += 1;
        }
    });
});

// Copies width x height pixels of 0x00BBGGRR at pixels into the canvas, opaque.
EM_JS(void, webShow, (const uint32_t* pixels, int width, int height), {
    var web = Module.noughtsWeb;
    if (web.image.width !== width || web.image.height !== height)
        web.image = web.context.createImageData(width, height);
    var to = new Int32Array(web.image.data.buffer);
    var from = HEAP32.subarray(pixels >> 2, (pixels >> 2) + width * height);
    for (var i = 0; i < from.length; ++i) to[i] = from[i] | 0xFF000000;
    web.context.putImageData(web.image, 0, 0);
});

// The canvas goes; one line and a link to start again take its place.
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
    if (hadFocus) again.focus();  // the keyboard goes on from the way back in
});

// --- Called by the page ----------------------------------------------------

extern "C" {

EMSCRIPTEN_KEEPALIVE void webInput(int kind, int x, int y, int keyCode, int flags, int wheel) {
    InputMessage message;
    message.kind = static_cast<uint16_t>(kind);
    const bool isKey = kind == WM_KEYDOWN || kind == WM_KEYUP;
    if (!isKey) {
        pointerX = static_cast<int16_t>(x);
        pointerY = static_cast<int16_t>(y);
    }
    message.x = pointerX;
    message.y = pointerY;
    message.keyCode = isKey ? static_cast<uint8_t>(keyCode) : 0;
    message.ctrl = (flags & kCtrl) != 0;
    message.shift = (flags & kShift) != 0;
    message.leftButton = (flags & kLeftButton) != 0;
    message.middleButton = (flags & kMiddleButton) != 0;
    message.rightButton = (flags & kRightButton) != 0;
    message.extended = (flags & kExtended) != 0;
    message.previousDown = (flags & kPreviousDown) != 0;
    message.wheel = static_cast<int16_t>(wheel);
    queueMessage(message);
}

EMSCRIPTEN_KEEPALIVE int webMillisecondsToPresent() { return millisecondsToPresent(lastPresent); }

EMSCRIPTEN_KEEPALIVE void webPresent() {
    lockWindow();
    const Picture picture = takePicture();
    if (picture.pixels != nullptr) webShow(picture.pixels, picture.width, picture.height);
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

void wakeWindowThread() {
    if (windowOpen) webPresentMayBeDue();
}

void openWindow(int width, int height, int) {
    resetPresents(width, height);
    setWorkingTarget(nullptr);
    webOpenWindow(width, height);
    webOpenLayer(width, height);
    windowOpen = true;
    lockWindow();
    const Canvas& canvas = windowCanvas();
    webShow(canvas.pixels.data(), canvas.width, canvas.height);  // black from the start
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

namespace {

// text as a JSON string, quotes included.
void appendJson(std::string& out, const char* text) {
    out += '"';
    for (const char* c = text; *c != '\0'; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += *c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += *c;
        }
    }
    out += '"';
}

void appendField(std::string& out, const char* name, int value) {
    out += '"';
    out += name;
    out += "\":";
    out += std::to_string(value);
    out += ',';
}

// Field by field; the words are compared where they are kept, since the game
// names things with the same strings every time.
bool sameDescription(const ScreenDescription& a, const ScreenDescription& b) {
    if (a.screen != b.screen || a.controlCount != b.controlCount || a.result != b.result ||
        a.tallyShown != b.tallyShown || a.wins != b.wins || a.ties != b.ties || a.losses != b.losses ||
        a.toMove != b.toMove || std::strcmp(a.announcement, b.announcement) != 0)
        return false;
    for (int i = 0; i < a.controlCount; ++i) {
        const DescribedControl& p = a.controls[i];
        const DescribedControl& q = b.controls[i];
        if (p.kind != q.kind || p.left != q.left || p.top != q.top || p.right != q.right ||
            p.bottom != q.bottom || p.name != q.name || p.group != q.group || p.chosen != q.chosen ||
            p.enabled != q.enabled || p.row != q.row || p.column != q.column || p.content != q.content)
            return false;
    }
    return true;
}

}  // namespace

// The layer over the canvas follows each description (webOpenLayer). Most
// messages are motions that change nothing described, and say nothing: the
// layer is left alone for them.
void describeScreen(const ScreenDescription* d) {
    if (!windowOpen) return;
    static ScreenDescription last;
    static bool described = false;
    if (described && d->announcement[0] == '\0' && sameDescription(*d, last)) return;
    last = *d;
    described = true;
    std::string json = "{";
    appendField(json, "screen", d->screen);
    json += "\"controls\":[";
    for (int i = 0; i < d->controlCount; ++i) {
        const DescribedControl& c = d->controls[i];
        json += i == 0 ? "{" : ",{";
        appendField(json, "kind", c.kind);
        appendField(json, "left", c.left);
        appendField(json, "top", c.top);
        appendField(json, "right", c.right);
        appendField(json, "bottom", c.bottom);
        appendField(json, "chosen", c.chosen);
        appendField(json, "enabled", c.enabled);
        appendField(json, "row", c.row);
        appendField(json, "column", c.column);
        appendField(json, "content", c.content);
        json += "\"group\":";
        appendJson(json, c.group);
        json += ",\"name\":";
        appendJson(json, c.name);
        json += '}';
    }
    json += "],";
    appendField(json, "tally", d->tallyShown);
    appendField(json, "wins", d->wins);
    appendField(json, "ties", d->ties);
    appendField(json, "losses", d->losses);
    json += "\"result\":";
    appendJson(json, d->result);
    json += ",\"toMove\":";
    appendJson(json, d->toMove);
    json += ",\"said\":";
    appendJson(json, d->announcement);
    json += '}';
    webDescribe(json.c_str());
}
