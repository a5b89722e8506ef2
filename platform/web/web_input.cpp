// The web backend's input: the canvas's pointer events (mouse, touch and pen alike) and key events as the game's messages.
//
// Positions are canvas pixels at whatever size the page shows the canvas; a
// tap is a motion, a left press and a left release (at the centre of the
// control whose touch area it lands in, when it misses every control); a key message carries the
// last pointer position. Escape counts wherever the focus is on the page.
// Right clicks open no menu, and the wheel and the arrow keys do not scroll
// the page while the canvas has focus. Does not implement: scan codes, the
// horizontal wheel and the extra mouse buttons.
#include <emscripten.h>

#include <cstdint>

#include "window/input_queue.h"
#include "platform.h"
#include "web/web_backend.h"

namespace {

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

// The canvas's listeners (web.listen keeps each for closeWindow to remove).
// They hand each event to webInput, which queues it; a game waiting for it
// resumes once the event's own handler has returned (never from inside the
// game's code). web.key and web.listen are the layer's too.
EM_JS(void, webOpenInput, (), {
    var web = Module.noughtsWeb;
    var canvas = web.canvas;
    var scrollKeys = {32: 1, 33: 1, 34: 1, 35: 1, 36: 1, 37: 1, 38: 1, 39: 1, 40: 1};
    var extendedCodes = {ArrowLeft: 1, ArrowUp: 1, ArrowRight: 1, ArrowDown: 1, Insert: 1,
        Delete: 1, Home: 1, End: 1, PageUp: 1, PageDown: 1, NumpadEnter: 1, NumpadDivide: 1,
        ControlRight: 1, AltRight: 1, MetaLeft: 1, MetaRight: 1, ContextMenu: 1,
        PrintScreen: 1, NumLock: 1};
    function flags(event, buttons) {
        return (event.ctrlKey ? 1 : 0) | (event.shiftKey ? 2 : 0) | ((buttons & 1) ? 4 : 0) |
               ((buttons & 4) ? 8 : 0) | ((buttons & 2) ? 16 : 0);
    }
    // The canvas's box on the page, read once for each event however many
    // listeners ask (each read costs microseconds even with the layout
    // unchanged, and each pointer event asks three times).
    var boxOf = null, boxRead = null;
    web.box = function(event) {
        if (boxOf !== event) {
            boxRead = canvas.getBoundingClientRect();
            boxOf = event;
        }
        return boxRead;
    };
    // Canvas pixels, also when the page shows the canvas scaled.
    function position(event) {
        var box = web.box(event);
        if (event.clientX === undefined || box.width <= 0 || box.height <= 0) return {x: 0, y: 0};
        return {x: Math.floor((event.clientX - box.left) * canvas.width / box.width),
                y: Math.floor((event.clientY - box.top) * canvas.height / box.height)};
    }
    // buttons: those held, when not the event's own; at: the canvas pixel,
    // when not the event's own.
    function send(kind, event, keyCode, extra, wheel, buttons, at) {
        var p = at || position(event);
        if (buttons === undefined) buttons = event.buttons === undefined ? 0 : event.buttons;
        web.input(kind, p.x, p.y, keyCode, flags(event, buttons) | extra, wheel);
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
    // A finger is wider than a small control: a touch that misses every
    // control but lands within one's touch area (web.reach, the layer's) is
    // that control's press at its centre, motion, press and release all
    // there, and the finger's moves until it lifts send nothing.
    var downKinds = [0x0201, 0x0207, 0x0204];
    var upKinds = [0x0202, 0x0208, 0x0205];
    var buttonBits = [1, 4, 2];
    var reached = null;  // {id, at}: the touch held on a control's touch area
    function onCanvas(event) {
        var box = web.box(event);
        return event.clientX >= box.left && event.clientX < box.right &&
               event.clientY >= box.top && event.clientY < box.bottom;
    }
    // A press or release of event.button, whether it came as pointerdown,
    // pointerup or, with another button held, as pointermove.
    function button(event, at) {
        var bit = buttonBits[event.button];
        if (bit === undefined || !onCanvas(event)) return;
        var pressed = (event.buttons & bit) !== 0;
        send(pressed ? downKinds[event.button] : upKinds[event.button], event, 0, 0, 0, undefined, at);
    }
    // The browser's own click follows a tap, where the finger was, after the
    // game has handled it: when the press replaced what was there (Close
    // ends the game, and the way to start again takes the canvas's place),
    // that click would land on the newcomer. The next click within a second
    // of a tap's end is dropped.
    function swallowClick() {
        var timer = 0;
        function done() {
            window.removeEventListener('click', swallow, true);
            clearTimeout(timer);
        }
        function swallow(event) {
            event.preventDefault();
            event.stopPropagation();
            done();
        }
        window.addEventListener('click', swallow, true);
        timer = setTimeout(done, 1000);
    }
    listen('pointerdown', function(event) {
        if (!event.isPrimary) return;
        event.preventDefault();  // no text selection, no middle-button scrolling
        if (event.pointerType !== 'mouse' && canvas.hasPointerCapture(event.pointerId))
            canvas.releasePointerCapture(event.pointerId);
        canvas.focus();
        reached = null;
        if (event.pointerType !== 'mouse' && event.button === 0 && onCanvas(event)) {
            var p = position(event), box = web.box(event);
            var at = web.reach ? web.reach(p.x, p.y, box.width / canvas.width) : null;
            if (at) reached = {id: event.pointerId, at: at};
            send(0x0200, event, 0, 0, 0, 0, at);  // the motion there, no button held yet
        }
        button(event, reached && reached.at);
    });
    listen('pointermove', function(event) {
        if (!event.isPrimary || !onCanvas(event)) return;
        if (reached && reached.id === event.pointerId) return;
        if (event.button !== -1) button(event);
        else send(0x0200, event, 0, 0, 0);
    });
    listen('pointerup', function(event) {
        if (!event.isPrimary) return;
        var at = reached && reached.id === event.pointerId ? reached.at : null;
        reached = null;
        button(event, at);
        if (event.pointerType !== 'mouse') swallowClick();
    });
    listen('pointercancel', function(event) {
        if (reached && reached.id === event.pointerId) reached = null;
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

void openPageInput() { webOpenInput(); }

extern "C" {

// Called by the page.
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

}  // extern "C"
