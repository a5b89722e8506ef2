// The SDL2 window backend: a window thread of its own, the input queue and the presents.
//
// Implements:
// - openWindow: SDL video only, started on the calling thread, and a window
//   thread that creates a fixed-size, decorated, shown, black window
//   captioned with the program file's name, with the program's icon; no
//   display means one line on stderr and exit status 1.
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
//   it, as when there is no display at the start (sdl_display.h).
// - SIGINT, SIGTERM and SIGHUP keep their default action: SDL installs no
//   handler that would turn them into a quit event.
// - waitForMessage through the shared queue (window/input_queue.h), with
//   Windows message numbers; no double-click kinds. Mouse messages only while
//   the pointer is over the client area, as Windows sends them to a window
//   that does not capture the mouse (sdl_input.h; on X11 sdl_x11_pointer.h);
//   virtual-key codes by what a key means under the current layout
//   (sdl_keys.h); a key message carries the position and buttons of the last
//   mouse message.
// - Presents under the shared rule (window/present_rule.h); none while nothing
//   changed. Each copies and updates only the rectangles that changed
//   (sdl_present.h), a whole-window change as one: on X11 into an image of
//   its own that the server reads from shared memory without a round trip
//   (x11_shm_screen.h), elsewhere, or where that cannot be had, into SDL's
//   window surface (SDL_UpdateWindowSurfaceRects). The keyboard's focus ring
//   is drawn over the picture there (sdl_surface_ring.h). Neither thread
//   wakes while nothing happens.
// - sleepMilliseconds on the calling thread; closeWindow joins the thread.
// Does not implement: more than one window, resizing, text input, the
// horizontal wheel and the extra mouse buttons.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "linux/atspi.h"
#include "backend.h"
#include "access/screen_description.h"
#include "access/desktop_focus.h"
#include "window/input_queue.h"
#include "platform.h"
#include "window/present_rule.h"
#include "linux/sdl_display.h"
#include "linux/sdl_input.h"
#include "linux/sdl_present.h"
#include "linux/sdl_surface_ring.h"
#include "linux/x11_shm_screen.h"
#include "linux/sdl_x11_pointer.h"
#include "window/window_scale.h"
#include "window/window_thread.h"

// dist/icons/noughts-64.png, decoded when the program is built
// (tools/icon_pixels.cpp): A << 24 | 0x00BBGGRR each, row by row.
extern const int kWindowIconWidth;
extern const int kWindowIconHeight;
extern const uint32_t kWindowIconPixels[];

// A benchmark's trace library (bench/game_trace.cpp, loaded with
// LD_PRELOAD) defines these to time each present: from its start to the
// return of the call that hands the pixels to the display, with the
// rectangles handed (count 0: the whole window). Without it they are null.
extern "C" {
void noughtsPresentBegins() __attribute__((weak));
void noughtsPresentEnds(const SDL_Rect* rects, int count) __attribute__((weak));
}

namespace {

using Clock = std::chrono::steady_clock;

// Codes of the one registered SDL event type that the game thread pushes.
constexpr Sint32 kWakeCode = 0;  // a present may be due
constexpr Sint32 kQuitCode = 1;  // closeWindow: release the window and stop
// A screen reader's click: data1 its place in game pixels (x | y << 16), data2
// the serial of the screen it was meant for.
constexpr Sint32 kClickCode = 2;
constexpr Sint32 kRingCode = 3;   // the focus ring may have moved or gone

// The registered event type; 0 while no window thread runs.
std::atomic<Uint32> wakeEventType{0};
std::thread windowThread;

// Called from the game thread, with or without the window lock held, and from
// the accessibility thread; does nothing while no window thread runs.
void pushEvent(Sint32 code, void* data1 = nullptr, void* data2 = nullptr) {
    const Uint32 type = wakeEventType.load();
    if (type == 0) return;
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.user.code = code;
    event.user.data1 = data1;
    event.user.data2 = data2;
    SDL_PushEvent(&event);
}

// --- The window thread -------------------------------------------------

class WindowThread {
public:
    WindowThread(SDL_Window* sdlWindow, int scale, Uint32 wakeType)
        : sdlWindow(sdlWindow), onWayland(std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0) {
        pointer.scale = scale;
        pointer.window = sdlWindow;
        pointer.wakeEventType = wakeType;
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
            if (!handle(event)) {
                x11Screen.close();  // before SDL destroys the window
                return;
            }
        }
    }

    // The whole canvas to the screen, now, and from then on through an image
    // of its own on X11.
    void presentCanvas() {
        x11Screen.open(sdlWindow);
        present(true);
    }

private:
    // Shows what takePicture hands out, copying only what changed since the
    // last picture, and the focus ring over it; with nothing new, (forced)
    // shows again what the surface holds. A new surface (SDL makes one when
    // the window's size changes) gets the whole picture. A window without a
    // surface drops the picture.
    void present(bool force) {
        if (noughtsPresentBegins != nullptr) noughtsPresentBegins();
        SDL_Surface* surface = nullptr;
        if (x11Screen.isOpen()) {
            bool fresh = false;
            surface = x11Screen.image(sdlWindow, fresh);
            if (fresh || surface == nullptr) shownSurface = nullptr;
        }
        const bool onX11Screen = surface != nullptr;
        if (!onX11Screen) surface = SDL_GetWindowSurface(sdlWindow);
        lockWindow();
        if (surface == nullptr) {
            dropPicture();
            unlockWindow();
            return;
        }
        Picture picture = takePicture();
        const FocusRing ring = focusRing();
        if (picture.pixels == nullptr && !force && surfaceRing.shows(ring, surface)) {
            unlockWindow();
            return;
        }
        const bool newSurface = surface != shownSurface || surface->w != shownWidth || surface->h != shownHeight;
        // Room for the picture's rectangles and the ring's old and new places.
        SDL_Rect rects[kMaxChangedRects + 2];
        int count = 0;
        // The surface holds the last picture again once the ring is off it.
        if (surfaceRing.erase(surface)) rects[count++] = surfaceRing.box();
        bool whole = false;
        if (picture.pixels != nullptr) {
            if (newSurface) {
                picture.changed = {};
                addChange(picture.changed, {0, 0, picture.width, picture.height});
            }
            whole = picture.changed.count == 1 && picture.changed.rects[0].left == 0 &&
                    picture.changed.rects[0].top == 0 && picture.changed.rects[0].right == picture.width &&
                    picture.changed.rects[0].bottom == picture.height;
            count += copyToSurface(surface, picture.pixels, picture.width, picture.height, picture.changed,
                                   rects + count);
            shownSurface = surface;
            shownWidth = surface->w;
            shownHeight = surface->h;
        }
        if (surfaceRing.draw(surface, ring, pointer.scale)) rects[count++] = surfaceRing.box();
        unlockWindow();
        if (picture.pixels == nullptr && newSurface) {
            // The screen shows what the surface holds; a new one holds nothing yet.
            markForPresent({0, 0, 1 << 16, 1 << 16});
            whole = true;
        }
        // A forced present shows the whole surface again, whatever changed.
        if (whole || force) count = 0;
        if (whole || force || count > 0) {
            if (onX11Screen) {
                x11Screen.put(rects, count);
            } else if (count == 0) {
                SDL_UpdateWindowSurface(sdlWindow);
            } else {
                SDL_UpdateWindowSurfaceRects(sdlWindow, rects, count);
            }
            if (noughtsPresentEnds != nullptr) noughtsPresentEnds(rects, count);
        }
        lastPresent = Clock::now();
    }

    // False once the window is to be released.
    bool handle(const SDL_Event& event) {
        if (event.type == SDL_QUIT) {
            checkWaylandDisplay(sdlWindow);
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
        if (event.type == wakeEventType.load()) {
            if (event.user.code == kClickCode) {
                const auto place = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event.user.data1));
                const auto serial = static_cast<unsigned>(reinterpret_cast<uintptr_t>(event.user.data2));
                // A click meant for a screen that has gone by now is dropped.
                if (focusScreenIs(serial)) {
                    focusPressedByScreenReader();
                    clickAt(pointer, static_cast<int>(place & 0xFFFF), static_cast<int>(place >> 16));
                }
            }
            if (event.user.code == kRingCode) present(false);
            return event.user.code != kQuitCode;
        }
        convertInput(event, pointer);
        return true;
    }

    SDL_Window* sdlWindow;
    // The surface the last picture went into, and its size.
    SDL_Surface* shownSurface = nullptr;
    int shownWidth = 0;
    int shownHeight = 0;
    const bool onWayland;
    Clock::time_point lastPresent = Clock::now();
    Pointer pointer;
    SurfaceRing surfaceRing;
    X11ShmScreen x11Screen;  // open on X11 where it can be; else SDL's surface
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
    // Read only: SDL copies the pixels into the window's property.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(kWindowIconPixels), kWindowIconWidth, kWindowIconHeight, 32,
        kWindowIconWidth * 4, SDL_PIXELFORMAT_ABGR8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(sdlWindow, surface);
    SDL_FreeSurface(surface);
}

// The window thread, on SDL's video as startVideo left it: reports "" through
// opened once the window is shown, or SDL's reason when it cannot be opened
// (and then returns at once, SDL closed).
void runWindowThread(int width, int height, WindowOpened opened) {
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
    WindowThread thread(sdlWindow, scale, type);  // before the first pointer event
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

void clickForAccessibility(unsigned serial, int x, int y) {
    const uint32_t place = static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16;
    pushEvent(kClickCode, reinterpret_cast<void*>(static_cast<uintptr_t>(place)),
              reinterpret_cast<void*>(static_cast<uintptr_t>(serial)));
}

void focusMovedForAccessibility() { pushEvent(kRingCode); }

void focusRingMayHaveChanged(Pointer&) { pushEvent(kRingCode); }

void openWindow(int width, int height, int) {
    FocusNotices notices;
    notices.keyboardMoved = accessibleFocusMoved;
    notices.ringChanged = [] { pushEvent(kRingCode); };
    startKeyboardLayer(notices);
    setKeyTaken(focusKeyTaken);
    const std::string program = programName();
    const std::string failure = startVideo(program);
    if (!failure.empty()) cannotOpenWindow(program, failure);
    startWindowThread(windowThread, runWindowThread, width, height, program);
    // Small figures drawn again as they were are not copied to the screen.
    lockWindow();
    windowCanvas().settles = true;
    unlockWindow();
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

// The keyboard's focus (desktop_focus.h) and the screen reader's view of the
// window (atspi.h) follow what changed.
void describeScreen(const ScreenDescription* description) {
    static DescriptionFilter changes;
    if (description == nullptr || !changes.passes(*description)) return;
    const FollowResult follow = followDescription(*description);
    describeAccessibleScreen(*description, follow.place, follow.nudge);
    if (follow.moved) pushEvent(kRingCode);
    if (follow.nudge) queueNudge();
}
