// The SDL2 backend's pointer on X11: SDL's event filter turns X's own events into the mouse messages.
#include "linux/sdl_x11_pointer.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cmath>

#include "window/input_queue.h"
#include "linux/sdl_input.h"

namespace {

Window xWindow = 0;     // the window's, while the filter runs
int xInputOpcode = -1;  // X's input extension, when the server has one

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
            if (event.xmotion.window == xWindow)
                xPointerAt(pointer, event.xmotion.x, event.xmotion.y, heldOf(event.xmotion.state));
            return;
        case EnterNotify:
            if (event.xcrossing.window == xWindow)
                xPointerAt(pointer, event.xcrossing.x, event.xcrossing.y,
                           heldOf(event.xcrossing.state));
            return;
        case ButtonPress:
        case ButtonRelease:
            if (event.xbutton.window != xWindow) return;
            xButton(pointer, event.xbutton.button, event.type == ButtonPress, event.xbutton.x,
                    event.xbutton.y, event.xbutton.state);
            return;
        case GenericEvent: {  // a motion outside a press, from X's input extension
            const XGenericEventCookie& cookie = event.xcookie;
            if (cookie.extension != xInputOpcode || cookie.evtype != XI_Motion ||
                cookie.data == nullptr)
                return;
            const auto& motion = *static_cast<const XIDeviceEvent*>(cookie.data);
            // A touch screen's stand-in pointer is left out, as SDL does.
            if (motion.event != xWindow || (motion.flags & XIPointerEmulated) != 0) return;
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
            keyEvent(event->key, pointer);
            return 0;
        default:
            return 1;
    }
}

}  // namespace

void watchXPointer(SDL_Window* window, Pointer& pointer) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    int event = 0, error = 0;  // once, at the start: a round trip to the server
    if (!XQueryExtension(info.info.x11.display, "XInputExtension", &xInputOpcode, &event,
                         &error))
        xInputOpcode = -1;
    xWindow = info.info.x11.window;
    SDL_SetEventFilter(filterOnX11, &pointer);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

