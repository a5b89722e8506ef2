// The SDL2 backend's input: SDL's events made into Windows' mouse and key messages on the input queue.
#include "linux/sdl_input.h"

#include <algorithm>

#include "access/desktop_focus.h"
#include "window/input_message.h"
#include "window/input_queue.h"
#include "linux/sdl_keys.h"
#include "window/window_scale.h"

namespace {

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

// SDL's stand-ins for a pointer outside the window: when the pointer leaves,
// or moves outside during a press (X goes on sending the pointer's events
// then), or a press ends outside, SDL sends a motion clamped onto the
// window's edge (after an SDL_WINDOWEVENT_ENTER when the press ends, and
// sometimes twice) and then takes the mouse focus away, which queues
// SDL_WINDOWEVENT_LEAVE right behind, all in the same pass over X's events.
// A motion on the edge is one of them when the leave follows it, or, in a run
// that began at an enter, follows it behind motions to the same place.
bool isStandIn(const SDL_MouseMotionEvent& motion, bool inRun, Uint32 wakeType) {
    SDL_Event next[8];
    const int count = SDL_PeepEvents(next, 8, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int k = 0; k < count; ++k) {
        if (next[k].type == wakeType) continue;  // pushed by the game thread
        if (next[k].type == SDL_WINDOWEVENT) return next[k].window.event == SDL_WINDOWEVENT_LEAVE;
        if (!inRun || next[k].type != SDL_MOUSEMOTION || next[k].motion.x != motion.x ||
            next[k].motion.y != motion.y)
            return false;
    }
    return false;
}

// A real mouse message is coming: the keyboard's ring goes.
void mouseUsed(Pointer& pointer) {
    if (!pointer.synthetic && focusMouseUsed()) focusRingMayHaveChanged(pointer);
}

}  // namespace

void keyEvent(const SDL_KeyboardEvent& key, Pointer& pointer) { queueMessage(keyMessage(key, pointer)); }

void clickAt(Pointer& pointer, int x, int y) {
    const int windowX = x * pointer.scale + pointer.scale / 2;
    const int windowY = y * pointer.scale + pointer.scale / 2;
    pointer.synthetic = true;
    mouseMoved(pointer, windowX, windowY, pointer.held);
    mouseButton(pointer, WM_LBUTTONDOWN, windowX, windowY, pointer.held | SDL_BUTTON_LMASK);
    mouseButton(pointer, WM_LBUTTONUP, windowX, windowY, pointer.held & ~SDL_BUTTON_LMASK);
    pointer.synthetic = false;
}

InputMessage keyMessage(const SDL_KeyboardEvent& key, Pointer& pointer) {
    pointer.modifiers = key.keysym.mod;
    InputMessage message = baseMessage(key.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, pointer);
    const KeyCodes codes = keyCodesOf(key.keysym.scancode, key.keysym.sym);
    message.keyCode = codes.virtualKey;
    message.scanCode = codes.scanCode;
    message.extended = codes.extended;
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

void mouseMoved(Pointer& pointer, int windowX, int windowY, Uint32 held) {
    mouseUsed(pointer);
    const int x = toGamePixels(windowX, pointer.scale);
    const int y = toGamePixels(windowY, pointer.scale);
    if (pointer.sent && x == pointer.x && y == pointer.y && held == pointer.buttons) return;
    pointer.sent = true;
    pointer.x = x;
    pointer.y = y;
    pointer.buttons = held;
    queueMessage(baseMessage(WM_MOUSEMOVE, pointer));
}

void mouseButton(Pointer& pointer, uint16_t kind, int windowX, int windowY, Uint32 held) {
    mouseUsed(pointer);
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

void convertInput(const SDL_Event& event, Pointer& pointer) {
    SDL_Window* window = pointer.window;
    // SDL hands an event with the pointer outside the window the window ID 0.
    const Uint32 windowId = SDL_GetWindowID(window);
    switch (event.type) {
        case SDL_MOUSEMOTION: {
            pointer.held = event.motion.state;
            if (event.motion.windowID != windowId) break;
            int width = 0, height = 0;
            SDL_GetWindowSize(window, &width, &height);
            const bool onEdge = event.motion.x <= 0 || event.motion.y <= 0 ||
                                event.motion.x >= width - 1 || event.motion.y >= height - 1;
            pointer.standInRun =
                onEdge && isStandIn(event.motion, pointer.standInRun, pointer.wakeEventType);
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
            keyEvent(event.key, pointer);
            break;
        default:
            break;
    }
}

