// The SDL2 backend's display: SDL's video started on a driver that can show a window, and a display that goes away.
#include "linux/sdl_display.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The program file's name, set by watchDisplay, for the line written when the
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
// driver can start there (a compositor answers and offers wl_compositor,
// wl_shm, xdg_wm_base and wl_seat: SDL 2.26 dereferences a seat it assumes in
// SDL_Init); x11 when DISPLAY is set. Never SDL's offscreen or dummy drivers,
// which it would otherwise fall back to. Empty, with the reason in why, when
// there is none.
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

// Before SDL_Init opens its connections: a broken X connection ends the
// program as displayLost says, and the one harmless X error of a late wake-up
// is ignored. program names the program in the line written then.
void watchDisplay(const std::string& program) {
    std::snprintf(programNameForLoss, sizeof programNameForLoss, "%s", program.c_str());
    // SDL keeps the handler it finds and puts it back before it closes its
    // connections, which is when a late wake-up's error is read.
    previousXErrorHandler = XSetErrorHandler(ignoreLateWakeUps);
    XSetIOErrorHandler(onXConnectionBroken);
}

}  // namespace

std::string startVideo(const std::string& program) {
    std::string why;
    const std::string drivers = displayDrivers(why);
    if (drivers.empty()) return why;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());  // SDL_VIDEODRIVER, when set, wins
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");  // X grabs the pointer during a press anyway
    // The click that focuses the window is a click, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    watchDisplay(program);  // before SDL_Init opens the connections
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const std::string reason = SDL_GetError();
        return reason.empty() ? "no video driver" : reason;
    }
    // X11 copies the window surface through shared memory in well under 1 ms;
    // SDL's default would copy it through OpenGL. Elsewhere (Wayland) the
    // surface exists only through SDL's renderer, so the default stays, and
    // the renderer enlarges it to the output's scale with sharp pixels.
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    return "";
}

void checkWaylandDisplay(SDL_Window* window) {
    if (!waylandDisplayLost(window)) return;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    displayLost(name != nullptr && *name != 0 ? name : "wayland-0");
}
