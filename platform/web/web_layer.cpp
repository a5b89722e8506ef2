// The web backend's accessible layer: each screen's description as transparent controls, a live region and a status over the canvas.
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "access/keyboard_focus.h"
#include "access/screen_description.h"
#include "platform.h"
#include "web/web_backend.h"

// The layer over the canvas that screen readers and the keyboard use: for
// each control the game describes a transparent element at its rectangle (a
// button, a choice as a radio in its radio group, or a cell of the board's grid), in
// percentages of the window so that it follows the stage at any size. The
// layer takes no pointer events: mouse, touch and pen reach the canvas as
// ever; for touch and pen it gives each control a touch area of 44 CSS
// pixels each way at least (web.reach, which web_input.cpp asks). The keys
// follow the desktop windows' rules (access/keyboard_focus.h, the one copy of
// them, kept here in pageFocus): each key down on the canvas or the layer
// goes to webFocusKey, and the page's focus goes where the rules put theirs.
// Pressing an element (Enter, Space, or a screen reader's click) sends the
// game what a left click at its centre sends: a motion there, the left button
// down, the left button up. Every key pressed on the layer reaches the game
// as from the canvas. A polite live region says each announcement; a hidden
// line holds what the screen reads (result, tally, whose move).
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
    // The status is read as the game's description only, not a second time
    // as a line of its own.
    status.setAttribute('aria-hidden', 'true');
    stage.appendChild(layer);
    stage.appendChild(status);
    stage.appendChild(said);
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', 'Noughts & Crosses');
    canvas.setAttribute('aria-describedby', status.id);
    var L = web.layer = {element: layer, description: null, shape: "", byKey: {}, elements: [],
                         pointer: null, saidSincePress: false, quiet: 0};

    function keyOf(c) {
        return c.kind === 3 ? 'cell' + ((c.row - 1) * 3 + c.column - 1) : c.kind + ':' + c.name;
    }
    function percent(value, whole) { return (value * 100 / whole) + '%'; }
    function cellIndex(element) { return +element.dataset.key.slice(4); }

    // A new screen: its elements made afresh, in reading order.
    function rebuild(d) {
        layer.replaceChildren();
        L.byKey = {};
        L.elements = [];
        var groups = {}, rows = null;
        d.controls.forEach(function(c) {
            var element, parent = layer;
            if (c.kind === 3) {
                if (!rows) {
                    var grid = make('div', "", 'part');
                    grid.setAttribute('role', 'grid');
                    grid.setAttribute('aria-label', 'Board');
                    layer.appendChild(grid);
                    rows = ['Top row', 'Middle row', 'Bottom row'].map(function(name) {
                        var row = make('div', "", 'part');
                        row.setAttribute('role', 'row');
                        row.setAttribute('aria-label', name);  // not its cells' names joined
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
                if (c.kind === 2) element.setAttribute('role', 'radio');
                if (c.kind === 2) {
                    if (!groups[c.group]) {
                        groups[c.group] = make('div', "", 'part');
                        groups[c.group].setAttribute('role', 'radiogroup');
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
            L.elements.push(element);
        });
    }
    // The element of the control that has the rules' focus; null for none.
    function focusedElement() {
        return L.elements[Module._webFocused()] || null;
    }

    function overControl(x, y) {
        var d = L.description;
        return !!d && d.controls.some(function(c) {
            return c.enabled && c.left <= x && x <= c.right && c.top <= y && y <= c.bottom;
        });
    }
    // A control's touch area: its rectangle grown evenly to at least least
    // pixels each way (never past the window's edges, shifted inward there).
    function touchArea(c, least) {
        function span(from, to, whole) {
            var grow = Math.max(least - (to + 1 - from), 0) / 2;
            var low = from - grow, high = to + 1 + grow;
            if (low < 0) { high -= low; low = 0; }
            if (high > whole) { low -= high - whole; high = whole; }
            return [Math.max(low, 0), high];
        }
        var across = span(c.left, c.right, width), down = span(c.top, c.bottom, height);
        return {left: across[0], right: across[1], top: down[0], bottom: down[1]};
    }
    // Where a touch or a pen at window pixel (x, y) presses, when a finger's
    // width from a control: the centre of the control whose touch area (44
    // CSS pixels each way at least, scale CSS pixels to a window pixel) holds
    // the point and whose rectangle is nearest; null when the point is on a
    // control itself (it presses what a mouse would press there) or near none.
    web.reach = function(x, y, scale) {
        var d = L.description;
        if (!d || !(scale > 0)) return null;
        var px = x + 0.5, py = y + 0.5, least = 44 / scale, best = null, nearest = Infinity;
        for (var i = 0; i < d.controls.length; ++i) {
            var c = d.controls[i];
            if (c.left <= x && x <= c.right && c.top <= y && y <= c.bottom) return null;
            var area = touchArea(c, least);
            if (px < area.left || px > area.right || py < area.top || py > area.bottom) continue;
            var dx = Math.max(c.left - px, 0, px - (c.right + 1));
            var dy = Math.max(c.top - py, 0, py - (c.bottom + 1));
            if (dx * dx + dy * dy < nearest) {
                nearest = dx * dx + dy * dy;
                best = c;
            }
        }
        return best && {x: (best.left + best.right) >> 1, y: (best.top + best.bottom) >> 1};
    };

    // The hand over a control that a click would press.
    function showCursor() {
        var cursor = L.pointer && overControl(L.pointer.x, L.pointer.y) ? 'pointer' : "";
        if (canvas.style.cursor !== cursor) canvas.style.cursor = cursor;  // a write restyles the page
    }

    web.describe = function(d) {
        L.description = d;
        var hadFocus = layer.contains(document.activeElement);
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
                set(element, 'aria-label', c.label);
                set(element, 'tabindex', cellIndex(element) === Module._webBoardCell() ? '0' : '-1');
            } else {
                set(element, 'aria-label', c.name);
            }
            if (c.kind === 2) set(element, 'aria-checked', c.chosen ? 'true' : 'false');
            set(element, 'aria-disabled', c.enabled ? null : 'true');
        });
        // With the focus on the layer, a new screen or game moves it where
        // the rules put theirs: the same control, else the board, ...; after
        // Start, Restart and Next game the board's centre.
        if (hadFocus) {
            var next = focusedElement() || canvas;
            if (next !== document.activeElement) next.focus();
        }
        var reads = [d.result, d.tallyWords, d.toMove].filter(function(words) { return words !== ""; });
        var reading = reads.map(function(words) {
            return '.!?'.indexOf(words.charAt(words.length - 1)) >= 0 ? words : words + '.';
        }).join(' ');
        if (status.textContent !== reading) status.textContent = reading;
        // The live region holds the latest announcement alone, and empties
        // three seconds after it (so that reading the page does not find it
        // again beside the status). One that follows from the same press as
        // the one before (no key or button pressed between them) joins it
        // instead of replacing it, so that a reader still says the first: the
        // welcome's words, when the release of the key or finger that showed
        // the welcome picture brings the setup screen a second later.
        if (d.said !== "") {
            var words = make('p');
            words.textContent = d.said;
            if (L.saidSincePress) said.appendChild(words);
            else said.replaceChildren(words);
            L.saidSincePress = true;
            clearTimeout(L.quiet);
            L.quiet = setTimeout(function() {
                L.quiet = 0;
                L.saidSincePress = false;
                said.replaceChildren();
            }, 3000);
        }
        showCursor();
    };

    function pressAt(x, y) {
        L.saidSincePress = false;  // a screen reader's click is a press too
        web.input(0x0200, x, y, 0, 0, 0);
        web.input(0x0201, x, y, 0, 4, 0);
        web.input(0x0202, x, y, 0, 0, 0);
    }
    function press(element) {
        var c = element.noughtsControl;
        if (c && c.enabled) pressAt((c.left + c.right) >> 1, (c.top + c.bottom) >> 1);
    }
    // A key down on the canvas or the layer, after the game has been sent
    // it, through the rules: the focus moves, or the focused control is
    // pressed at its centre. An auto-repeated Enter or Space presses nothing,
    // and keys with Ctrl (or Meta) do nothing of the layer's. A Tab that
    // would go round from the last control to the first (or back from the
    // first) is the browser's, which takes the focus on out of the game as
    // from any page's last control, so that the keyboard is never held here.
    function onFocusKey(event) {
        var onControl = !!(event.target.dataset && event.target.dataset.key);
        var code = event.keyCode;
        if ((code === 13 || code === 32) && onControl)
            event.preventDefault();  // pressed here, not by the button's own click
        if (event.ctrlKey || event.metaKey || ((code === 13 || code === 32) && event.repeat)) return;
        var taken = Module._webFocusKey(code, event.shiftKey ? 1 : 0);
        if (taken < 0) return;
        if (code === 9) event.preventDefault();
        // The page's focus goes to the control the key moved to or pressed,
        // from the canvas too (after a click there, the rules keep their focus).
        if (taken === 0) return;
        var next = focusedElement();
        if (next && next !== document.activeElement) next.focus();
        if (taken >= 2) pressAt((taken >> 2) & 1023, taken >> 12);
    }
    function onKey(event) {
        web.key(event.type === 'keydown' ? 0x0100 : 0x0101, event);
        if (event.type === 'keydown') onFocusKey(event);
    }
    web.listen('keydown', onKey, undefined, layer);
    web.listen('keyup', onKey, undefined, layer);
    web.listen('keydown', onFocusKey, undefined, canvas);  // after web_input.cpp's, which sends the key
    // Only assistive technology clicks here: the pointer goes through to the canvas.
    web.listen('click', function(event) {
        var element = event.target.closest('[data-key]');
        if (element) press(element);
    }, undefined, layer);
    // The focus put on a control by a screen reader, or by the browser's
    // Tab from outside the game, is the rules' focus too.
    web.listen('focusin', function(event) {
        var index = L.elements.indexOf(event.target);
        if (index < 0) return;
        Module._webFocusOn(index);
        L.elements.forEach(function(element) {
            if (element.getAttribute('role') === 'gridcell')
                element.tabIndex = cellIndex(element) === Module._webBoardCell() ? 0 : -1;
        });
    }, undefined, layer);
    function trackPointer(event) {
        var box = web.box(event);
        L.pointer = box.width > 0 && box.height > 0 && event.type !== 'pointerleave' ?
            {x: Math.floor((event.clientX - box.left) * width / box.width),
             y: Math.floor((event.clientY - box.top) * height / box.height)} : null;
        showCursor();
    }
    function pressed() { L.saidSincePress = false; }
    web.listen('keydown', pressed, true, document);
    web.listen('pointerdown', pressed, true, document);
    web.listen('pointermove', trackPointer);
    web.listen('pointerleave', trackPointer);
});

// Hands the page the game's description of the screen, as JSON.
EM_JS(void, webDescribe, (const char* json), {
    var web = Module.noughtsWeb;
    if (web && !web.closed && web.describe) web.describe(JSON.parse(UTF8ToString(json)));
});

void openPageLayer(int width, int height) { webOpenLayer(width, height); }

namespace {

KeyboardFocus pageFocus;  // the keyboard's focus over the screen described last

// webFocusKey's answers besides a press.
constexpr int kKeyLeavesTheGame = -1;  // the browser's Tab
constexpr int kKeyDidNothing = 0;
constexpr int kFocusMoved = 1;

// Whether Tab (forward, or back with Shift) goes round past the last stop
// or the first, or leaves the canvas backwards: the browser then takes the
// focus out of the game.
bool tabLeaves(bool forward) {
    const std::vector<FocusControl>& controls = pageFocus.controls();
    if (controls.empty()) return true;
    int from = pageFocus.focused();
    if (from == kNoFocus) return !forward;  // the canvas comes before the controls
    while (from > 0 && controls[static_cast<size_t>(from)].kind == ControlCell &&
           controls[static_cast<size_t>(from - 1)].kind == ControlCell)
        --from;  // the board's stop, as its first cell
    const int next = pageFocus.nextStop(forward);
    return forward ? next <= from : next >= from;
}

}  // namespace

extern "C" {

// Called by the layer for a key down (its browser keyCode, which is the
// Windows virtual-key code for every key the rules read): kKeyLeavesTheGame,
// kKeyDidNothing, kFocusMoved, or the press of the focused control at its
// centre (x, y), as 2 | x << 2 | y << 12.
EMSCRIPTEN_KEEPALIVE int webFocusKey(int keyCode, int shift) {
    if (keyCode == kKeyTab && tabLeaves(shift == 0)) return kKeyLeavesTheGame;
    const FocusKeyResult result = pageFocus.keyDown(static_cast<uint8_t>(keyCode), shift != 0);
    if (result.pressed) return 2 | result.x << 2 | result.y << 12;
    return result.moved ? kFocusMoved : kKeyDidNothing;
}

// The control with the focus, as its index in the description; -1 for none.
EMSCRIPTEN_KEEPALIVE int webFocused() { return pageFocus.focused(); }

// The board's cell that its Tab stop lands on.
EMSCRIPTEN_KEEPALIVE int webBoardCell() { return pageFocus.boardCell(); }

// A screen reader or the browser put the page's focus on control index of the
// screen shown.
EMSCRIPTEN_KEEPALIVE void webFocusOn(int index) { pageFocus.focusOn(pageFocus.serial(), index); }

}  // extern "C"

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

}  // namespace

// The layer over the canvas follows each description (webOpenLayer). Most
// messages are motions that change nothing described, and say nothing: the
// layer is left alone for them.
void describeScreen(const ScreenDescription* d) {
    if (!pageWindowOpen()) return;
    pageFocus.follow(*d);
    static DescriptionFilter changes;
    if (!changes.passes(*d)) return;
    std::string json = "{";
    appendField(json, "screen", d->screen);
    json += "\"controls\":[";
    for (int i = 0; i < describedCount(*d); ++i) {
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
        if (c.kind == ControlCell) {
            json += ",\"label\":";
            appendJson(json, cellLabel(c).c_str());
        }
        json += '}';
    }
    json += "],\"tallyWords\":";
    appendJson(json, d->tallyWords);
    json += ",\"result\":";
    appendJson(json, d->result);
    json += ",\"toMove\":";
    appendJson(json, d->toMove);
    json += ",\"said\":";
    appendJson(json, d->announcement);
    json += '}';
    webDescribe(json.c_str());
}
