// The SDL2 window backend: a window thread of its own, the input queue and the presents.
//
// Implements:
// - openWindow: a window thread that initialises SDL video only and creates a
//   fixed-size, decorated, shown, black window captioned with the program
//   file's name, with the program's icon; no display means one line on
//   stderr and exit status 1.
// - Wayland first when the session has it (WAYLAND_DISPLAY), X11 otherwise or
//   when the compositor lacks what SDL's Wayland driver needs to start.
// - Whole-number scaling: on a scaled screen (Xft.dpi on X11, the output's
//   scale on Wayland, or NOUGHTS_SCALE) each canvas pixel is shown as an
//   s x s block and pointer positions are divided by s, so the game sees a
//   window of width x height whatever the scale.
// - The close box (SDL_QUIT, SDL_WINDOWEVENT_CLOSE): exit status 0 at once,
//   from the window thread, whatever the game thread is doing.
// - A display that goes away (the X server or the Wayland compositor ends):
//   one line on stderr and exit status 1 at once, from the thread that finds
//   it, as when there is no display at the start.
// - SIGINT, SIGTERM and SIGHUP keep their default action: SDL installs no
//   handler that would turn them into a quit event.
// - waitForMessage: a queue of at most 63 messages in order of arrival, with
//   Windows message numbers; no double-click kinds. Mouse messages only while
//   the pointer is over the client area, as Windows sends them to a window
//   that does not capture the mouse (see convertInput); virtual-key codes by
//   what a key means under the current layout (see virtualKeyOf); a key
//   message carries the position and buttons of the last mouse message.
// - Presents: never inside a batch; at once after endBatch; otherwise a
//   change shows within 16 ms, at most one present per 16 ms; none while
//   nothing changed. Neither thread wakes while nothing happens.
// - sleepMilliseconds on the calling thread; closeWindow joins the thread.
// Does not implement: more than one window, resizing, text input, the
// horizontal wheel and the extra mouse buttons.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/Xproto.h>
#include <X11/Xresource.h>
#include <dlfcn.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "atspi.h"
#include "backend.h"
#include "canvas.h"
#include "input_queue.h"
#include "platform.h"
#include "png.h"
#include "present_rule.h"
#include "window_scale.h"

// dist/icons/noughts-64.png, built into the program (cmake/embed.cmake).
extern const uint8_t kWindowIconPng[];
extern const size_t kWindowIconPngSize;

namespace {

using Clock = std::chrono::steady_clock;

// Codes of the one registered SDL event type that the game thread pushes.
constexpr Sint32 kWakeCode = 0;  // a present may be due
constexpr Sint32 kQuitCode = 1;  // closeWindow: release the window and stop

// The registered event type; 0 while no window thread runs.
std::atomic<Uint32> wakeEventType{0};
std::thread windowThread;

// Called from the game thread, with or without the window lock held.
void pushEvent(Sint32 code) {
    const Uint32 type = wakeEventType.load();
    if (type == 0) return;
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.user.code = code;
    SDL_PushEvent(&event);
}

// --- Keys ---------------------------------------------------------------

// One physical key: its Windows virtual-key code, its set-1 scan code and
// whether Windows flags it as an extended key.
struct KeyRow {
    SDL_Scancode scancode;
    uint8_t virtualKey;
    uint8_t scanCode;
    bool extended;
};

// Each key by its position, as a US keyboard labels it; keyMessage gives
// most keys the code of what they mean under the current layout instead.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_A, 'A', 0x1E, false}, {SDL_SCANCODE_B, 'B', 0x30, false},
    {SDL_SCANCODE_C, 'C', 0x2E, false}, {SDL_SCANCODE_D, 'D', 0x20, false},
    {SDL_SCANCODE_E, 'E', 0x12, false}, {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false}, {SDL_SCANCODE_H, 'H', 0x23, false},
    {SDL_SCANCODE_I, 'I', 0x17, false}, {SDL_SCANCODE_J, 'J', 0x24, false},
    {SDL_SCANCODE_K, 'K', 0x25, false}, {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_M, 'M', 0x32, false}, {SDL_SCANCODE_N, 'N', 0x31, false},
    {SDL_SCANCODE_O, 'O', 0x18, false}, {SDL_SCANCODE_P, 'P', 0x19, false},
    {SDL_SCANCODE_Q, 'Q', 0x10, false}, {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false}, {SDL_SCANCODE_T, 'T', 0x14, false},
    {SDL_SCANCODE_U, 'U', 0x16, false}, {SDL_SCANCODE_V, 'V', 0x2F, false},
    {SDL_SCANCODE_W, 'W', 0x11, false}, {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false}, {SDL_SCANCODE_Z, 'Z', 0x2C, false},
    {SDL_SCANCODE_1, '1', 0x02, false}, {SDL_SCANCODE_2, '2', 0x03, false},
    {SDL_SCANCODE_3, '3', 0x04, false}, {SDL_SCANCODE_4, '4', 0x05, false},
    {SDL_SCANCODE_5, '5', 0x06, false}, {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false}, {SDL_SCANCODE_8, '8', 0x09, false},
    {SDL_SCANCODE_9, '9', 0x0A, false}, {SDL_SCANCODE_0, '0', 0x0B, false},
    {SDL_SCANCODE_ESCAPE, 0x1B, 0x01, false},
    {SDL_SCANCODE_RETURN, 0x0D, 0x1C, false},
    {SDL_SCANCODE_SPACE, 0x20, 0x39, false},
    {SDL_SCANCODE_TAB, 0x09, 0x0F, false},
    {SDL_SCANCODE_BACKSPACE, 0x08, 0x0E, false},
    {SDL_SCANCODE_MINUS, 0xBD, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0xBB, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, 0xDC, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, 0xDC, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, 0xBA, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, 0xDE, 0x28, false},
    {SDL_SCANCODE_GRAVE, 0xC0, 0x29, false},
    {SDL_SCANCODE_COMMA, 0xBC, 0x33, false},
    {SDL_SCANCODE_PERIOD, 0xBE, 0x34, false},
    {SDL_SCANCODE_SLASH, 0xBF, 0x35, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2, 0x56, false},
    {SDL_SCANCODE_CAPSLOCK, 0x14, 0x3A, false},
    {SDL_SCANCODE_F1, 0x70, 0x3B, false}, {SDL_SCANCODE_F2, 0x71, 0x3C, false},
    {SDL_SCANCODE_F3, 0x72, 0x3D, false}, {SDL_SCANCODE_F4, 0x73, 0x3E, false},
    {SDL_SCANCODE_F5, 0x74, 0x3F, false}, {SDL_SCANCODE_F6, 0x75, 0x40, false},
    {SDL_SCANCODE_F7, 0x76, 0x41, false}, {SDL_SCANCODE_F8, 0x77, 0x42, false},
    {SDL_SCANCODE_F9, 0x78, 0x43, false}, {SDL_SCANCODE_F10, 0x79, 0x44, false},
    {SDL_SCANCODE_F11, 0x7A, 0x57, false}, {SDL_SCANCODE_F12, 0x7B, 0x58, false},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, 0x91, 0x46, false},
    {SDL_SCANCODE_PAUSE, 0x13, 0x45, false},
    {SDL_SCANCODE_INSERT, 0x2D, 0x52, true},
    {SDL_SCANCODE_DELETE, 0x2E, 0x53, true},
    {SDL_SCANCODE_HOME, 0x24, 0x47, true},
    {SDL_SCANCODE_END, 0x23, 0x4F, true},
    {SDL_SCANCODE_PAGEUP, 0x21, 0x49, true},
    {SDL_SCANCODE_PAGEDOWN, 0x22, 0x51, true},
    {SDL_SCANCODE_LEFT, 0x25, 0x4B, true},
    {SDL_SCANCODE_UP, 0x26, 0x48, true},
    {SDL_SCANCODE_RIGHT, 0x27, 0x4D, true},
    {SDL_SCANCODE_DOWN, 0x28, 0x50, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, 0x6D, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, 0x6B, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, 0x0D, 0x1C, true},
    {SDL_SCANCODE_KP_PERIOD, 0x6E, 0x53, false},
    {SDL_SCANCODE_KP_0, 0x60, 0x52, false}, {SDL_SCANCODE_KP_1, 0x61, 0x4F, false},
    {SDL_SCANCODE_KP_2, 0x62, 0x50, false}, {SDL_SCANCODE_KP_3, 0x63, 0x51, false},
    {SDL_SCANCODE_KP_4, 0x64, 0x4B, false}, {SDL_SCANCODE_KP_5, 0x65, 0x4C, false},
    {SDL_SCANCODE_KP_6, 0x66, 0x4D, false}, {SDL_SCANCODE_KP_7, 0x67, 0x47, false},
    {SDL_SCANCODE_KP_8, 0x68, 0x48, false}, {SDL_SCANCODE_KP_9, 0x69, 0x49, false},
    {SDL_SCANCODE_APPLICATION, 0x5D, 0x5D, true},
    {SDL_SCANCODE_LCTRL, 0x11, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, 0x10, 0x2A, false},
    {SDL_SCANCODE_LALT, 0x12, 0x38, false},
    {SDL_SCANCODE_LGUI, 0x5B, 0x5B, true},
    {SDL_SCANCODE_RCTRL, 0x11, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, 0x10, 0x36, false},
    {SDL_SCANCODE_RALT, 0x12, 0x38, true},
    {SDL_SCANCODE_RGUI, 0x5C, 0x5C, true},
};

// --- The window thread's own state --------------------------------------

struct Pointer {
    int scale = 1;  // window units per game pixel
    int x = 0;  // of the most recent mouse message, game pixels
    int y = 0;
    Uint32 buttons = 0;  // SDL_BUTTON masks held at that message
    Uint32 held = 0;     // SDL_BUTTON masks held now, outside the window too
    Uint16 modifiers = 0;  // KMOD_* after the most recent key event
    bool standInRun = false;  // right after an enter or a stand-in (see isStandIn)
    bool sent = false;        // a mouse message has been queued
    SDL_Window* window = nullptr;
    Window xWindow = 0;  // on X11, the window's; 0 elsewhere
    int xInputOpcode = -1;  // X's input extension, on X11 when it has one
};

int16_t toInt16(int value) {
    return static_cast<int16_t>(std::clamp(value, INT16_MIN, static_cast<int>(INT16_MAX)));
}

InputMessage baseMessage(uint16_t kind, const Pointer& pointer) {
    InputMessage message;
    message.kind = kind;
    message.x = toInt16(pointer.x);
    message.y = toInt16(pointer.y);
    message.ctrl = (pointer.modifiers & KMOD_CTRL) != 0;
    message.shift = (pointer.modifiers & KMOD_SHIFT) != 0;
    message.leftButton = (pointer.buttons & SDL_BUTTON_LMASK) != 0;
    message.middleButton = (pointer.buttons & SDL_BUTTON_MMASK) != 0;
    message.rightButton = (pointer.buttons & SDL_BUTTON_RMASK) != 0;
    return message;
}

const KeyRow* rowOf(SDL_Scancode scancode) {
    for (const KeyRow& row : kKeys)
        if (row.scancode == scancode) return &row;
    return nullptr;
}

// The punctuation of a US keyboard's character keys and its virtual-key codes.
struct PunctuationRow {
    SDL_Keycode typed;
    uint8_t virtualKey;
};
constexpr PunctuationRow kPunctuation[] = {
    {';', 0xBA}, {'=', 0xBB}, {',', 0xBC}, {'-', 0xBD}, {'.', 0xBE}, {'/', 0xBF},
    {'`', 0xC0}, {'[', 0xDB}, {'\\', 0xDC}, {']', 0xDD}, {'\'', 0xDE},
};

// The virtual-key code of a key that types sym (what SDL reads from the
// current layout for the key without modifiers) at the given position, as
// Windows' layouts give them: a letter's or digit's code to the key that
// types it, wherever the layout puts it; a key the layout makes Escape, Tab,
// an arrow or any other key that types no character gets that key's code
// (the Caps Lock key of "caps:escape" is VK_ESCAPE); US punctuation by what
// it types; everything else (other characters, keys without a meaning) by
// position. SDL keeps the number row's keys digits on every layout, as
// Windows' layouts do.
uint8_t virtualKeyOf(SDL_Keycode sym, const KeyRow* position) {
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<uint8_t>('A' + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<uint8_t>(sym);
    SDL_Scancode meaning = SDL_SCANCODE_UNKNOWN;
    if ((sym & SDLK_SCANCODE_MASK) != 0) {
        meaning = static_cast<SDL_Scancode>(sym & ~SDLK_SCANCODE_MASK);
    } else {
        switch (sym) {
            case SDLK_ESCAPE: meaning = SDL_SCANCODE_ESCAPE; break;
            case SDLK_RETURN: meaning = SDL_SCANCODE_RETURN; break;
            case SDLK_TAB: meaning = SDL_SCANCODE_TAB; break;
            case SDLK_BACKSPACE: meaning = SDL_SCANCODE_BACKSPACE; break;
            case SDLK_DELETE: meaning = SDL_SCANCODE_DELETE; break;
            case SDLK_SPACE: meaning = SDL_SCANCODE_SPACE; break;
            default: break;
        }
    }
    if (const KeyRow* row = meaning != SDL_SCANCODE_UNKNOWN ? rowOf(meaning) : nullptr)
        return row->virtualKey;
    for (const PunctuationRow& row : kPunctuation)
        if (row.typed == sym) return row.virtualKey;
    return position != nullptr ? position->virtualKey : 0;
}

// Key down or up: the scan code and the extended flag of the physical key,
// the virtual-key code of its meaning (0 for a key without one).
InputMessage keyMessage(const SDL_KeyboardEvent& key, Pointer& pointer) {
    pointer.modifiers = key.keysym.mod;
    InputMessage message = baseMessage(key.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, pointer);
    const KeyRow* position = rowOf(key.keysym.scancode);
    if (position != nullptr) {
        message.scanCode = position->scanCode;
        message.extended = position->extended;
    }
    message.keyCode = virtualKeyOf(key.keysym.sym, position);
    // A key-up always follows a down; a down with repeat set is auto-repeat.
    message.previousDown = key.type == SDL_KEYUP || key.repeat != 0;
    return message;
}

uint16_t buttonKind(Uint8 button, bool down) {
    switch (button) {
        case SDL_BUTTON_LEFT: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        case SDL_BUTTON_RIGHT: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        case SDL_BUTTON_MIDDLE: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        default: return 0;
    }
}

// SDL's stand-ins for a pointer outside the window: when the pointer leaves,
// or moves outside during a press (X goes on sending the pointer's events
// then), or a press ends outside, SDL sends a motion clamped onto the
// window's edge (after an SDL_WINDOWEVENT_ENTER when the press ends, and
// sometimes twice) and then takes the mouse focus away, which queues
// SDL_WINDOWEVENT_LEAVE right behind, all in the same pass over X's events.
// A motion on the edge is one of them when the leave follows it, or, in a run
// that began at an enter, follows it behind motions to the same place.
bool isStandIn(const SDL_MouseMotionEvent& motion, bool inRun) {
    SDL_Event next[8];
    const int count = SDL_PeepEvents(next, 8, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int k = 0; k < count; ++k) {
        if (next[k].type == wakeEventType.load()) continue;  // pushed by the game thread
        if (next[k].type == SDL_WINDOWEVENT) return next[k].window.event == SDL_WINDOWEVENT_LEAVE;
        if (!inRun || next[k].type != SDL_MOUSEMOTION || next[k].motion.x != motion.x ||
            next[k].motion.y != motion.y)
            return false;
    }
    return false;
}

// A mouse message for the pointer over the client area at (x, y) in window
// units with the given buttons held, unless it is no news: the pointer back
// where the last mouse message was (in game pixels: within the same block
// when scaled), with the same buttons held.
void mouseMoved(Pointer& pointer, int windowX, int windowY, Uint32 held) {
    const int x = toGamePixels(windowX, pointer.scale);
    const int y = toGamePixels(windowY, pointer.scale);
    if (pointer.sent && x == pointer.x && y == pointer.y && held == pointer.buttons) return;
    pointer.sent = true;
    pointer.x = x;
    pointer.y = y;
    pointer.buttons = held;
    queueMessage(baseMessage(WM_MOUSEMOVE, pointer));
}

// Button message kind with the pointer over the client area at (x, y) in
// window units; held is what is held after it.
void mouseButton(Pointer& pointer, uint16_t kind, int windowX, int windowY, Uint32 held) {
    pointer.sent = true;
    pointer.x = toGamePixels(windowX, pointer.scale);
    pointer.y = toGamePixels(windowY, pointer.scale);
    pointer.buttons = held;
    queueMessage(baseMessage(kind, pointer));
}

void mouseWheel(Pointer& pointer, int notches, Uint32 held) {
    pointer.sent = true;
    pointer.buttons = held;
    InputMessage message = baseMessage(WM_MOUSEWHEEL, pointer);
    message.wheel = toInt16(120 * std::clamp(notches, -273, 273));
    queueMessage(message);
}

// Queues the message for one input event, if it makes one. The window gets
// mouse messages as a Windows window that does not capture the mouse: only
// while the pointer is over its client area, at the pointer's true position;
// nothing for entering or leaving, nothing while the pointer is outside, even
// during a press, and a button released outside is not seen; and no motion
// to where the last mouse message was with the same buttons held. SDL hands
// an event with the pointer outside the window the window ID 0.
void convertInput(const SDL_Event& event, SDL_Window* window, Pointer& pointer) {
    const Uint32 windowId = SDL_GetWindowID(window);
    switch (event.type) {
        case SDL_MOUSEMOTION: {
            pointer.held = event.motion.state;
            if (event.motion.windowID != windowId) break;
            int width = 0, height = 0;
            SDL_GetWindowSize(window, &width, &height);
            const bool onEdge = event.motion.x <= 0 || event.motion.y <= 0 ||
                                event.motion.x >= width - 1 || event.motion.y >= height - 1;
            pointer.standInRun = onEdge && isStandIn(event.motion, pointer.standInRun);
            if (!pointer.standInRun)
                mouseMoved(pointer, event.motion.x, event.motion.y, pointer.held);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            pointer.standInRun = false;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            const Uint32 mask = SDL_BUTTON(event.button.button);
            pointer.held = down ? (pointer.held | mask) : (pointer.held & ~mask);
            const uint16_t kind = buttonKind(event.button.button, down);
            if (kind == 0 || event.button.windowID != windowId) break;
            // event.button.clicks is ignored
            mouseButton(pointer, kind, event.button.x, event.button.y, pointer.held);
            break;
        }
        case SDL_MOUSEWHEEL: {
            pointer.standInRun = false;
            int notches = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches != 0 && event.wheel.windowID == windowId)
                mouseWheel(pointer, notches, pointer.held);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            pointer.standInRun = false;
            queueMessage(keyMessage(event.key, pointer));
            break;
        default:
            break;
    }
}

// --- The pointer as X tells it -------------------------------------------

// On X11 the mouse messages are made of X's own events, which say where the
// pointer truly is, and not of SDL's: SDL clamps the position onto the
// window's edge when the pointer leaves or moves outside during a press, and
// which of its motions stand in for a pointer outside could only be guessed
// from how X's events happen to be batched. SDL hands each X event to the
// event filter (as an SDL_SYSWMEVENT) while it reads it, on the window
// thread; the filter turns the events into messages there and then, key
// events too so that all keep their order, and drops them.

// SDL_BUTTON masks of X's button state.
Uint32 heldOf(unsigned int state) {
    return ((state & Button1Mask) != 0 ? SDL_BUTTON_LMASK : 0) |
           ((state & Button2Mask) != 0 ? SDL_BUTTON_MMASK : 0) |
           ((state & Button3Mask) != 0 ? SDL_BUTTON_RMASK : 0);
}

Uint32 heldOf(const XIButtonState& buttons) {
    Uint32 held = 0;
    for (int button = 1; button <= 3; ++button)
        if (button < buttons.mask_len * 8 && XIMaskIsSet(buttons.mask, button))
            held |= SDL_BUTTON(button);
    return held;
}

bool overClientArea(const Pointer& pointer, int x, int y) {
    int width = 0, height = 0;
    SDL_GetWindowSize(pointer.window, &width, &height);
    return x >= 0 && y >= 0 && x < width && y < height;
}

// A press or release of X's button at (x, y) with state held before it;
// one outside (a release at the end of a drag out) makes no message.
void xButton(Pointer& pointer, unsigned int button, bool down, int x, int y, unsigned int state) {
    Uint32 held = heldOf(state);
    if (button >= 1 && button <= 3)
        held = down ? (held | SDL_BUTTON(button)) : (held & ~SDL_BUTTON(button));
    pointer.held = held;
    if (!overClientArea(pointer, x, y)) return;
    // X's buttons 4 and 5 are the wheel's notches away from and towards the
    // player; their releases mean nothing.
    if (button == 4 || button == 5) {
        if (down) mouseWheel(pointer, button == 4 ? 1 : -1, held);
        return;
    }
    const uint16_t kind = button <= 3 ? buttonKind(static_cast<Uint8>(button), down) : 0;
    if (kind != 0) mouseButton(pointer, kind, x, y, held);
}

// The pointer at (x, y) with the buttons held: a motion when that is over
// the client area. X goes on sending a press's motions while the pointer is
// outside; those make none.
void xPointerAt(Pointer& pointer, int x, int y, Uint32 held) {
    pointer.held = held;
    if (overClientArea(pointer, x, y)) mouseMoved(pointer, x, y, held);
}

void xEvent(const XEvent& event, Pointer& pointer) {
    switch (event.type) {
        case MotionNotify:  // during a press
            if (event.xmotion.window == pointer.xWindow)
                xPointerAt(pointer, event.xmotion.x, event.xmotion.y, heldOf(event.xmotion.state));
            return;
        case EnterNotify:
            if (event.xcrossing.window == pointer.xWindow)
                xPointerAt(pointer, event.xcrossing.x, event.xcrossing.y,
                           heldOf(event.xcrossing.state));
            return;
        case ButtonPress:
        case ButtonRelease:
            if (event.xbutton.window != pointer.xWindow) return;
            xButton(pointer, event.xbutton.button, event.type == ButtonPress, event.xbutton.x,
                    event.xbutton.y, event.xbutton.state);
            return;
        case GenericEvent: {  // a motion outside a press, from X's input extension
            const XGenericEventCookie& cookie = event.xcookie;
            if (cookie.extension != pointer.xInputOpcode || cookie.evtype != XI_Motion ||
                cookie.data == nullptr)
                return;
            const auto& motion = *static_cast<const XIDeviceEvent*>(cookie.data);
            // A touch screen's stand-in pointer is left out, as SDL does.
            if (motion.event != pointer.xWindow || (motion.flags & XIPointerEmulated) != 0) return;
            xPointerAt(pointer, static_cast<int>(std::floor(motion.event_x)),
                       static_cast<int>(std::floor(motion.event_y)), heldOf(motion.buttons));
            return;
        }
        default:
            return;
    }
}

// SDL's event filter on X11. Called on the thread that pushes the event: the
// window thread for everything but the game thread's wake events.
int filterOnX11(void* data, SDL_Event* event) {
    Pointer& pointer = *static_cast<Pointer*>(data);
    switch (event->type) {
        case SDL_SYSWMEVENT:
            if (event->syswm.msg->subsystem == SDL_SYSWM_X11)
                xEvent(event->syswm.msg->msg.x11.event, pointer);
            return 0;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            return 0;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            queueMessage(keyMessage(event->key, pointer));
            return 0;
        default:
            return 1;
    }
}

// On X11, mouse messages from X's events from now on.
void watchXPointer(SDL_Window* window, Pointer& pointer) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    int event = 0, error = 0;  // once, at the start: a round trip to the server
    if (!XQueryExtension(info.info.x11.display, "XInputExtension", &pointer.xInputOpcode, &event,
                         &error))
        pointer.xInputOpcode = -1;
    pointer.xWindow = info.info.x11.window;
    SDL_SetEventFilter(filterOnX11, &pointer);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// --- Presents -----------------------------------------------------------

// Each pixel of the row, already in the surface's 4-byte format, as scale
// pixels side by side in line.
void widenRow(const uint32_t* row, int width, int scale, uint32_t* line) {
    if (scale == 2) {
        for (int x = 0; x < width; ++x) line[2 * x] = line[2 * x + 1] = row[x];
        return;
    }
    for (int x = 0; x < width; ++x) std::fill_n(line + x * scale, scale, row[x]);
}

// Copies width x height pixels of 0x00BBGGRR into the surface, clipped, each
// as a block of the whole number of surface pixels that fits (nearest
// neighbour: every pixel of a block is the canvas pixel). SDL's converter
// swaps red and blue for an RGB888 surface in about 0.15 ms for 574 x 468, a
// quarter of what a plain loop here takes, and handles any other format.
void copyToSurface(SDL_Surface* surface, const uint32_t* pixels, int width, int height) {
    const int w = std::min(width, surface->w);
    const int h = std::min(height, surface->h);
    if (w <= 0 || h <= 0) return;
    int scale = std::max(1, std::min(surface->w / width, surface->h / height));
    if (surface->format->BytesPerPixel != 4) scale = 1;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const Uint32 format = surface->format->format;
    auto* base = static_cast<uint8_t*>(surface->pixels);
    const size_t pitch = static_cast<size_t>(surface->pitch);
    if (scale == 1) {
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_XBGR8888, pixels, width * 4, format, base,
                          surface->pitch);
    } else {
        // Each canvas row is converted into the last line of its block,
        // widened into the first, and the first copied to the others.
        for (int y = 0; y < height; ++y) {
            uint8_t* first = base + pitch * static_cast<size_t>(y * scale);
            uint8_t* last = first + pitch * static_cast<size_t>(scale - 1);
            SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_XBGR8888, pixels + static_cast<size_t>(y) * width,
                              width * 4, format, last, surface->pitch);
            widenRow(reinterpret_cast<const uint32_t*>(last), width, scale,
                     reinterpret_cast<uint32_t*>(first));
            for (int line = 1; line < scale; ++line)
                std::memcpy(first + pitch * static_cast<size_t>(line), first,
                            static_cast<size_t>(width * scale) * 4);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

// --- A display that goes away -----------------------------------------------

// The program file's name, set by openWindow, for the line written when the
// display goes away: that path allocates nothing.
char programNameForLoss[256] = "noughts";
std::atomic<bool> lossReported{false};

// Nothing can be shown any more: one line on stderr and status 1, as without
// a display at the start. The process ends at once, from whichever thread
// found the loss, so no destructor or atexit handler runs while the other
// thread still uses what it would tear down. A second thread that finds the
// loss too waits for the first one's exit.
[[noreturn]] void displayLost(const char* display) {
    if (lossReported.exchange(true))
        for (;;) pause();
    char line[512];
    const int length = std::snprintf(line, sizeof line, "%s: lost the display %s\n",
                                     programNameForLoss, display);
    if (length > 0) {
        const size_t size = std::min(static_cast<size_t>(length), sizeof line - 1);
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, size);
    }
    _exit(1);
}

// Xlib calls this when a connection breaks (the server ended or crashed), on
// the thread that used it: the window thread in its event wait, or the game
// thread waking it. One handler serves every connection, SDL's two included;
// SDL_Init and the window's creation leave it in place. It never returns, so
// Xlib's exit handler (XSetIOErrorExitHandler, per connection) is never
// reached and its exit(1) never runs.
int onXConnectionBroken(Display* display) { displayLost(DisplayString(display)); }

// SDL's Wayland driver turns a broken connection to the compositor into
// SDL_QUIT; libwayland then reports the connection's fatal error. libwayland
// is the copy SDL loaded, looked up only when the quit event comes.
bool waylandDisplayLost(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
    void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return false;
    using GetError = int (*)(wl_display*);
    const auto getError = reinterpret_cast<GetError>(dlsym(library, "wl_display_get_error"));
    const bool lost = getError != nullptr && getError(info.info.wl.display) != 0;
    dlclose(library);
    return lost;
}

class WindowThread {
public:
    WindowThread(SDL_Window* sdlWindow, int scale)
        : sdlWindow(sdlWindow), onWayland(std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0) {
        pointer.scale = scale;
        pointer.window = sdlWindow;
        watchXPointer(sdlWindow, pointer);
    }

    ~WindowThread() { SDL_SetEventFilter(nullptr, nullptr); }

    // Runs until closeWindow's quit event.
    void run() {
        for (;;) {
            SDL_Event event;
            const int wait = millisecondsToPresent(lastPresent);
            if (wait == 0) {
                present(false);
                continue;
            }
            const int got = wait < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, wait);
            if (got == 0) continue;
            if (!handle(event)) return;
        }
    }

    // The whole canvas to the screen, now.
    void presentCanvas() { present(true); }

private:
    // Shows what takePicture hands out; with nothing new, (forced) shows
    // again what the surface holds. A window without a surface drops the
    // picture.
    void present(bool force) {
        SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
        lockWindow();
        if (surface == nullptr) {
            dropPicture();
            unlockWindow();
            return;
        }
        const Picture picture = takePicture();
        if (picture.pixels != nullptr)
            copyToSurface(surface, picture.pixels, picture.width, picture.height);
        unlockWindow();
        if (picture.pixels == nullptr && !force) return;
        SDL_UpdateWindowSurface(sdlWindow);
        lastPresent = Clock::now();
    }

    // False once the window is to be released.
    bool handle(const SDL_Event& event) {
        if (event.type == SDL_QUIT) {
            if (waylandDisplayLost(sdlWindow)) {
                const char* name = std::getenv("WAYLAND_DISPLAY");
                displayLost(name != nullptr && *name != 0 ? name : "wayland-0");
            }
            std::_Exit(0);
        }
        if (event.type == SDL_WINDOWEVENT) {
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) std::_Exit(0);
            // On Wayland the title bar is libdecor's subsurface, drawn anew
            // when the window is configured (shown, focused, scaled) and shown
            // only with the window's next commit: a present after each change.
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || onWayland) present(true);
            if (event.window.event == SDL_WINDOWEVENT_ENTER) pointer.standInRun = true;
            if (event.window.event == SDL_WINDOWEVENT_MOVED)
                accessibleWindowMoved(event.window.data1, event.window.data2);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                accessibleWindowFocused(event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            return true;
        }
        if (event.type == wakeEventType.load()) return event.user.code != kQuitCode;
        convertInput(event, sdlWindow, pointer);
        return true;
    }

    SDL_Window* sdlWindow;
    const bool onWayland;
    Clock::time_point lastPresent = Clock::now();
    Pointer pointer;
};

// The program file's name without folder and extension.
std::string programName() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string name = length > 0 ? std::string(path, static_cast<size_t>(length))
                                  : std::string(program_invocation_name);
    name = name.substr(name.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// SDL wakes its event wait by sending an event to the window over a second X
// connection of its own. When closeWindow's wake-up reaches the server after
// the window is gone, the server answers BadWindow, which Xlib's default
// handler turns into exit(1) on the window thread. That one error is harmless.
int (*previousXErrorHandler)(Display*, XErrorEvent*) = nullptr;

int ignoreLateWakeUps(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return previousXErrorHandler != nullptr ? previousXErrorHandler(display, error) : 0;
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != 0;
}

// The globals of the compositor, by interface name.
void noteGlobal(void* names, wl_registry*, uint32_t, const char* interface, uint32_t) {
    static_cast<std::vector<std::string>*>(names)->emplace_back(interface);
}
void forgetGlobal(void*, wl_registry*, uint32_t) {}

// Whether a Wayland compositor answers where SDL would look for one and
// offers what SDL's Wayland driver needs to start: SDL 2.26 dereferences a
// seat it assumes in SDL_Init (a SIGSEGV under a compositor without one, as
// weston's headless backend is). Otherwise why says what is missing.
bool waylandCanStart(std::string& why) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        why = "no Wayland compositor answers";
        return false;
    }
    std::vector<std::string> names;
    static const wl_registry_listener listener = {noteGlobal, forgetGlobal};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &names);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered) {
        why = "the Wayland compositor does not answer";
        return false;
    }
    for (const char* needed : {"wl_compositor", "wl_shm", "xdg_wm_base", "wl_seat"}) {
        if (std::find(names.begin(), names.end(), needed) != names.end()) continue;
        why = std::string("the Wayland compositor offers no ") + needed;
        return false;
    }
    return true;
}

// The video drivers that can show a window on a screen, as SDL's list:
// wayland first in a Wayland session (WAYLAND_DISPLAY set) or where only a
// compositor may be found (XDG_RUNTIME_DIR set, DISPLAY not), as long as SDL's
// driver can start there; x11 when DISPLAY is set. Never SDL's offscreen or
// dummy drivers, which it would otherwise fall back to. Empty, with the reason
// in why, when there is none.
std::string displayDrivers(std::string& why) {
    const bool x11 = isSet("DISPLAY");
    std::string drivers;
    if (isSet("WAYLAND_DISPLAY") || (!x11 && isSet("XDG_RUNTIME_DIR"))) {
        if (waylandCanStart(why)) drivers = "wayland";
    } else if (!x11) {
        why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    }
    if (x11) drivers += drivers.empty() ? "x11" : ",x11";
    return drivers;
}

// --- Scale --------------------------------------------------------------

// Xft.dpi in the X server's resources, as X11 desktops give their scale; 0
// without it.
double x11Dpi(Display* display) {
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr) return 0;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    char* type = nullptr;
    XrmValue value{};
    double dpi = 0;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr)
        dpi = std::strtod(value.addr, nullptr);
    XrmDestroyDatabase(database);
    return dpi;
}

// How many window units a game pixel takes in the hidden sdlWindow of width x
// height units. On X11 a unit is a screen pixel, and the scale is the
// desktop's, as large as fits on the screen. On Wayland SDL itself gives the
// window the output's scale (pixels per unit, SDL_WINDOW_ALLOW_HIGHDPI), so
// only a larger NOUGHTS_SCALE adds units. NOUGHTS_SCALE, when set, wins.
int windowScale(SDL_Window* sdlWindow, int width, int height) {
    int pixelWidth = width, pixelHeight = height;
    SDL_GetWindowSizeInPixels(sdlWindow, &pixelWidth, &pixelHeight);
    const int outputScale = std::max(1, pixelWidth / width);
    if (const int wanted = scaleOverride(); wanted != 0) return std::max(1, wanted / outputScale);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return 1;
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(sdlWindow)), &usable) != 0)
        usable.w = usable.h = 0;
    return scaleForDpi(x11Dpi(info.info.x11.display), width, height, usable.w, usable.h);
}

// --- The icon -----------------------------------------------------------

// The menu icon as the window's (_NET_WM_ICON on X11; Wayland takes the icon
// of the desktop entry that matches the window's app id, "noughts").
void setIcon(SDL_Window* sdlWindow) {
    Canvas icon;
    if (!decodePngWithAlpha(kWindowIconPng, kWindowIconPngSize, icon)) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.pixels.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(sdlWindow, surface);
    SDL_FreeSurface(surface);
}

// The window thread: reports "" through opened once the window is shown, or
// SDL's reason when it cannot be opened (and then returns at once).
void runWindowThread(int width, int height, std::promise<std::string> opened) {
    std::string why;
    const std::string drivers = displayDrivers(why);
    if (drivers.empty()) {
        opened.set_value(why);
        return;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());  // SDL_VIDEODRIVER, when set, wins
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");  // X grabs the pointer during a press anyway
    // The click that focuses the window is a click, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Before SDL_Init: SDL keeps the handler it finds and puts it back before
    // it closes its connections, which is when that error is read.
    previousXErrorHandler = XSetErrorHandler(ignoreLateWakeUps);
    XSetIOErrorHandler(onXConnectionBroken);  // before SDL_Init opens the connections
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const std::string reason = SDL_GetError();
        opened.set_value(reason.empty() ? "no video driver" : reason);
        return;
    }
    // X11 copies the window surface through shared memory in well under 1 ms;
    // SDL's default would copy it through OpenGL. Elsewhere (Wayland) the
    // surface exists only through SDL's renderer, so the default stays, and
    // the renderer enlarges it to the output's scale with sharp pixels.
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const Uint32 type = SDL_RegisterEvents(1);
    SDL_Window* sdlWindow =
        type == static_cast<Uint32>(-1)
            ? nullptr
            : SDL_CreateWindow(programName().c_str(), SDL_WINDOWPOS_UNDEFINED,
                               SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (sdlWindow == nullptr) {
        const std::string reason = SDL_GetError();
        SDL_Quit();
        opened.set_value(reason.empty() ? "no window" : reason);
        return;
    }
    SDL_StopTextInput();  // key events only, and none routed through an input method
    const int scale = windowScale(sdlWindow, width, height);
    if (scale > 1) {
        SDL_SetWindowSize(sdlWindow, width * scale, height * scale);
        SDL_SetWindowPosition(sdlWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    setIcon(sdlWindow);
    WindowThread thread(sdlWindow, scale);  // before the first pointer event
    SDL_ShowWindow(sdlWindow);
    thread.presentCanvas();  // the window is black from its first showing
    int left = 0, top = 0;  // before the game can describe its first screen
    SDL_GetWindowPosition(sdlWindow, &left, &top);
    startAccessibility(programName().c_str(), width, height, left, top, scale,
                       (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_INPUT_FOCUS) != 0);
    wakeEventType.store(type);
    opened.set_value("");
    thread.run();
    stopAccessibility();

    SDL_DestroyWindow(sdlWindow);
    SDL_Quit();
}

}  // namespace

void wakeWindowThread() { pushEvent(kWakeCode); }

void openWindow(int width, int height, int) {
    std::snprintf(programNameForLoss, sizeof programNameForLoss, "%s", programName().c_str());
    resetPresents(width, height);
    setWorkingTarget(nullptr);
    std::promise<std::string> opened;
    std::future<std::string> result = opened.get_future();
    windowThread = std::thread(runWindowThread, width, height, std::move(opened));
    const std::string failure = result.get();
    if (failure.empty()) return;
    windowThread.join();
    std::fprintf(stderr, "%s: cannot open a window: %s\n", programName().c_str(), failure.c_str());
    std::_Exit(1);
}

void closeWindow() {
    if (!windowThread.joinable()) return;
    pushEvent(kQuitCode);
    windowThread.join();
    wakeEventType.store(0);
}

void sleepMilliseconds(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The screen reader's view of the window (atspi.h).
void describeScreen(const ScreenDescription* description) {
    if (description != nullptr) describeAccessibleScreen(*description);
}
