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
//   (SDL_UpdateWindowSurfaceRects), a whole-window change as one. Neither
//   thread wakes while nothing happens.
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
#include "linux/sdl_x11_pointer.h"
#include "window/window_scale.h"
#include "window/window_thread.h"

// dist/icons/noughts-64.png, decoded when the program is built
// (tools/icon_pixels.cpp): A << 24 | 0x00BBGGRR each, row by row.
extern const int kWindowIconWidth;
extern const int kWindowIconHeight;
extern const uint32_t kWindowIconPixels[];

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

// The surface pixels per canvas pixel for a canvas of width x height: the
// whole number of them that fits, 1 for a surface of another pixel size.
int surfaceScale(const SDL_Surface* surface, int width, int height) {
    if (surface->format->BytesPerPixel != 4 || width <= 0 || height <= 0) return 1;
    return std::max(1, std::min(surface->w / width, surface->h / height));
}

// The surface pixel for a canvas pixel, for the surface formats whose pixels
// are 32-bit words of 8-bit red, green and blue; false for any other.
bool wordMask(Uint32 format, bool& swapped) {
    switch (format) {
    case SDL_PIXELFORMAT_XRGB8888:
    case SDL_PIXELFORMAT_ARGB8888: swapped = true; return true;
    case SDL_PIXELFORMAT_XBGR8888:
    case SDL_PIXELFORMAT_ABGR8888: swapped = false; return true;
    default: return false;
    }
}

// A canvas pixel in the surface's word: red and blue swapped, or as it is.
inline uint32_t surfaceWord(uint32_t c, bool swapped) {
    return swapped ? (c & 0xFF00u) | (c >> 16 & 0xFFu) | (c & 0xFFu) << 16 : c & 0xFFFFFFu;
}

// Copies into the surface the canvas pixels of r that differ from its blocks
// (their top-left pixels), which hold the picture shown last: in each row
// the span from the first to the last that differs, each pixel as its block.
// Returns the rectangle of those spans (empty when nothing differs).
CanvasRect copyDifferences(SDL_Surface* surface, const uint32_t* pixels, int width, int scale, bool swapped,
                           const CanvasRect& r) {
    auto* base = static_cast<uint8_t*>(surface->pixels);
    const size_t pitch = static_cast<size_t>(surface->pitch);
    CanvasRect found{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * width;
        auto* line = reinterpret_cast<uint32_t*>(base + pitch * static_cast<size_t>(y * scale));
        auto differs = [&](int x) { return ((line[static_cast<size_t>(x) * scale] ^ surfaceWord(row[x], swapped)) & 0xFFFFFFu) != 0; };
        // Most rows of a change are alike at both ends: the whole row is
        // compared in one sweep without a branch, and only one that differs
        // is searched for its ends.
        uint32_t any = 0;
        if (scale == 1) {
            for (int x = r.left; x < r.right; ++x) any |= (line[x] ^ surfaceWord(row[x], swapped)) & 0xFFFFFFu;
        } else {
            for (int x = r.left; x < r.right; ++x)
                any |= (line[static_cast<size_t>(x) * scale] ^ surfaceWord(row[x], swapped)) & 0xFFFFFFu;
        }
        if (any == 0) continue;
        int first = r.left;
        while (!differs(first)) ++first;
        int last = r.right;
        while (!differs(last - 1)) --last;
        if (scale == 1) {
            for (int x = first; x < last; ++x) line[x] = surfaceWord(row[x], swapped);
        } else {
            for (int x = first; x < last; ++x) std::fill_n(line + static_cast<size_t>(x) * scale, scale, surfaceWord(row[x], swapped));
            for (int dy = 1; dy < scale; ++dy)
                std::memcpy(reinterpret_cast<uint8_t*>(line) + pitch * dy + static_cast<size_t>(first * scale) * 4,
                            line + static_cast<size_t>(first) * scale, static_cast<size_t>((last - first) * scale) * 4);
        }
        found.left = std::min(found.left, first);
        found.right = std::max(found.right, last);
        found.top = std::min(found.top, y);
        found.bottom = y + 1;
    }
    return found;
}

// Copies the rectangles of a width x height picture of 0x00BBGGRR into the
// surface, clipped to it, and of those only the pixels that differ from what
// it holds unless copyAll, each canvas pixel as a block of scale x scale
// surface pixels (nearest neighbour: every pixel of a block is the canvas
// pixel). rects gets the surface's rectangles that changed; returns their
// count. SDL's converter swaps red and blue for an RGB888 surface in about
// 0.15 ms for 574 x 468, a quarter of what a plain loop here takes, and
// handles any other format.
int copyToSurface(SDL_Surface* surface, const uint32_t* pixels, int width, int height,
                  const ChangedArea& changed, bool copyAll, SDL_Rect* rects) {
    const int scale = surfaceScale(surface, width, height);
    const int w = std::min(width, surface->w / scale);
    const int h = std::min(height, surface->h / scale);
    if (w <= 0 || h <= 0) return 0;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return 0;
    const Uint32 format = surface->format->format;
    auto* base = static_cast<uint8_t*>(surface->pixels);
    const size_t pitch = static_cast<size_t>(surface->pitch);
    bool swapped = false;
    const bool comparable = !copyAll && wordMask(format, swapped);
    int count = 0;
    for (int i = 0; i < changed.count; ++i) {
        CanvasRect r = changed.rects[i];
        r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w), std::min(r.bottom, h)};
        if (r.left >= r.right || r.top >= r.bottom) continue;
        if (comparable) {
            // A figure drawn again as it was, such as a button's outline, needs no copy.
            r = copyDifferences(surface, pixels, width, scale, swapped, r);
            if (r.left >= r.right) continue;
            rects[count++] = {r.left * scale, r.top * scale, (r.right - r.left) * scale, (r.bottom - r.top) * scale};
            continue;
        }
        const int left = r.left, top = r.top, right = r.right, bottom = r.bottom;
        const int span = right - left;
        const uint32_t* from = pixels + static_cast<size_t>(top) * width + left;
        uint8_t* to = base + pitch * static_cast<size_t>(top * scale) + static_cast<size_t>(left * scale) * 4;
        if (scale == 1) {
            SDL_ConvertPixels(span, bottom - top, SDL_PIXELFORMAT_XBGR8888, from, width * 4, format, to,
                              surface->pitch);
        } else {
            // Each canvas row is converted into the last line of its block,
            // widened into the first, and the first copied to the others.
            for (int y = top; y < bottom; ++y, from += width, to += pitch * static_cast<size_t>(scale)) {
                uint8_t* last = to + pitch * static_cast<size_t>(scale - 1);
                SDL_ConvertPixels(span, 1, SDL_PIXELFORMAT_XBGR8888, from, width * 4, format, last,
                                  surface->pitch);
                widenRow(reinterpret_cast<const uint32_t*>(last), span, scale, reinterpret_cast<uint32_t*>(to));
                for (int line = 1; line < scale; ++line)
                    std::memcpy(to + pitch * static_cast<size_t>(line), to, static_cast<size_t>(span * scale) * 4);
            }
        }
        rects[count++] = {left * scale, top * scale, span * scale, (bottom - top) * scale};
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return count;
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
            if (!handle(event)) return;
        }
    }

    // The whole canvas to the screen, now.
    void presentCanvas() { present(true); }

private:
    // Shows what takePicture hands out, copying only what changed since the
    // last picture, and the focus ring over it; with nothing new, (forced)
    // shows again what the surface holds. A new surface (SDL makes one when
    // the window's size changes) gets the whole picture. A window without a
    // surface drops the picture.
    void present(bool force) {
        SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
        lockWindow();
        if (surface == nullptr) {
            dropPicture();
            unlockWindow();
            return;
        }
        Picture picture = takePicture();
        const FocusRing ring = focusRing();
        if (picture.pixels == nullptr && !force && ring == ringDrawn && surface == ringSurface) {
            unlockWindow();
            return;
        }
        const bool newSurface = surface != shownSurface || surface->w != shownWidth || surface->h != shownHeight;
        // Room for the picture's rectangles and the ring's old and new places.
        SDL_Rect rects[kMaxChangedRects + 2];
        int count = 0;
        // The surface holds the last picture again once the ring is off it.
        if (eraseRing(surface)) rects[count++] = ringBox;
        bool whole = false;
        if (picture.pixels != nullptr) {
            if (newSurface) {
                picture.changed = {};
                addChange(picture.changed, {0, 0, picture.width, picture.height});
            }
            whole = picture.changed.count == 1 && picture.changed.rects[0].left == 0 &&
                    picture.changed.rects[0].top == 0 && picture.changed.rects[0].right == picture.width &&
                    picture.changed.rects[0].bottom == picture.height;
            // A whole-window change is one whole copy, as it always was.
            count += copyToSurface(surface, picture.pixels, picture.width, picture.height, picture.changed,
                                   newSurface || whole, rects + count);
            shownSurface = surface;
            shownWidth = surface->w;
            shownHeight = surface->h;
        }
        if (drawRing(surface, ring)) rects[count++] = ringBox;
        unlockWindow();
        if (picture.pixels == nullptr && newSurface) {
            // The screen shows what the surface holds; a new one holds nothing yet.
            markForPresent({0, 0, 1 << 16, 1 << 16});
            whole = true;
        }
        // A forced present shows the whole surface again, whatever changed.
        if (whole || force) {
            SDL_UpdateWindowSurface(sdlWindow);
        } else if (count > 0) {
            SDL_UpdateWindowSurfaceRects(sdlWindow, rects, count);
        }
        lastPresent = Clock::now();
    }

    // The ring is drawn on the surface over the picture, never into the
    // canvas: the pixels under it are kept and put back before the next copy.
    // True when it drew one; ringBox is then the surface's rectangle it covers.
    bool drawRing(SDL_Surface* surface, const FocusRing& ring) {
        ringDrawn = ring;
        ringSurface = surface;
        underRing.clear();
        if (!ring.shown || surface->format->BytesPerPixel != 4) {
            ringDrawn.shown = false;
            return false;
        }
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
            ringDrawn.shown = false;
            return false;
        }
        int left = surface->w, top = surface->h, right = 0, bottom = 0;
        const Uint32 yellow = SDL_MapRGB(surface->format, 255, 255, 0);
        const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
        auto* base = static_cast<uint8_t*>(surface->pixels);
        forEachRingPixel(ring, surface->w, surface->h, pointer.scale, [&](int x, int y, uint32_t colour) {
            auto* at = reinterpret_cast<Uint32*>(base + static_cast<size_t>(y) * surface->pitch) + x;
            underRing.push_back(*at);
            *at = colour == 0 ? black : yellow;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
        });
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        ringBox = {left, top, std::max(0, right - left), std::max(0, bottom - top)};
        return right > left;
    }

    // True when it took one off; ringBox is still where it was.
    bool eraseRing(SDL_Surface* surface) {
        if (!ringDrawn.shown || surface != ringSurface) return false;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        auto* base = static_cast<uint8_t*>(surface->pixels);
        size_t k = 0;
        forEachRingPixel(ringDrawn, surface->w, surface->h, pointer.scale, [&](int x, int y, uint32_t) {
            if (k < underRing.size())
                reinterpret_cast<Uint32*>(base + static_cast<size_t>(y) * surface->pitch)[x] = underRing[k++];
        });
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        ringDrawn.shown = false;
        return true;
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
    FocusRing ringDrawn;                // as the surface shows it
    SDL_Surface* ringSurface = nullptr;  // the surface it was drawn on
    std::vector<Uint32> underRing;       // the surface's pixels under it, in drawing order
    SDL_Rect ringBox{0, 0, 0, 0};        // the surface's rectangle it covers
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
