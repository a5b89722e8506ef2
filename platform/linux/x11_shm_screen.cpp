// The SDL2 backend's window pixels on X11 through a shared-memory image of its own.
#include "linux/x11_shm_screen.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>

struct X11ShmScreen::Connection {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    int completionType = 0;
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
};

namespace {

// An X error on the connection of an open image (a put or an attach the
// server refused) is noted here and the image given up; errors on any other
// connection go on to the handler found when the first image opened. Xlib
// has one handler for all connections, called on the thread that reads the
// error.
std::atomic<Display*> watchedDisplay{nullptr};
std::atomic<bool> watchedFailed{false};
int (*otherErrors)(Display*, XErrorEvent*) = nullptr;

int noteError(Display* display, XErrorEvent* error) {
    if (display == watchedDisplay.load()) {
        watchedFailed.store(true);
        return 0;
    }
    return otherErrors != nullptr ? otherErrors(display, error) : 0;
}

void watchErrors(Display* display) {
    static const bool installed = [] {
        otherErrors = XSetErrorHandler(noteError);
        return true;
    }();
    (void)installed;
    watchedFailed.store(false);
    watchedDisplay.store(display);
}

}  // namespace

bool X11ShmScreen::open(SDL_Window* sdlWindow) {
    close();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = XOpenDisplay(DisplayString(info.info.x11.display));
    if (display == nullptr) return false;
    connection = new Connection;
    connection->display = display;
    connection->window = info.info.x11.window;
    XWindowAttributes attributes;
    if (!XShmQueryExtension(display) || XGetWindowAttributes(display, connection->window, &attributes) == 0 ||
        attributes.visual->red_mask != 0xFF0000 || attributes.visual->green_mask != 0xFF00 ||
        attributes.visual->blue_mask != 0xFF) {
        close();
        return false;
    }
    connection->visual = attributes.visual;
    connection->depth = attributes.depth;
    connection->completionType = XShmGetEventBase(display) + ShmCompletion;
    XGCValues values;
    values.graphics_exposures = False;  // no NoExpose event after each put
    connection->gc = XCreateGC(display, connection->window, GCGraphicsExposures, &values);
    watchErrors(display);
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(sdlWindow, &width, &height);
    if (!makeImage(width, height)) {
        close();
        return false;
    }
    return true;
}

bool X11ShmScreen::makeImage(int width, int height) {
    Connection& c = *connection;
    if (width <= 0 || height <= 0) return false;
    c.segment = {};
    c.segment.shmid = -1;
    c.image = XShmCreateImage(c.display, c.visual, static_cast<unsigned>(c.depth), ZPixmap, nullptr, &c.segment,
                              static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (c.image == nullptr) return false;
    if (c.image->bits_per_pixel != 32) {
        freeImage();
        return false;
    }
    // Only this user may read or write the window's pixels; the server
    // checks the connection's user against the segment's.
    c.segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(c.image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (c.segment.shmid < 0) {
        freeImage();
        return false;
    }
    void* address = shmat(c.segment.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(c.segment.shmid, IPC_RMID, nullptr);
        c.segment.shmid = -1;
        freeImage();
        return false;
    }
    c.segment.shmaddr = c.image->data = static_cast<char*>(address);
    c.segment.readOnly = False;
    XShmAttach(c.display, &c.segment);
    XSync(c.display, False);  // the server has attached, or refused (a remote server)
    shmctl(c.segment.shmid, IPC_RMID, nullptr);  // gone once both sides detach
    if (watchedFailed.load()) {
        freeImage();
        return false;
    }
    c.image->byte_order = LSBFirst;  // as the pixels lie in memory
    surface = SDL_CreateRGBSurfaceWithFormatFrom(address, width, height, 32, c.image->bytes_per_line,
                                                 SDL_PIXELFORMAT_XRGB8888);
    if (surface == nullptr) {
        freeImage();
        return false;
    }
    return true;  // a new segment is zeros: black
}

void X11ShmScreen::freeImage() {
    if (surface != nullptr) SDL_FreeSurface(surface);
    surface = nullptr;
    if (connection == nullptr) return;
    Connection& c = *connection;
    if (c.segment.shmaddr != nullptr) {
        // The server reads the segment in the order of the requests: the
        // detach comes after any put still being read.
        if (!watchedFailed.load()) XShmDetach(c.display, &c.segment);
        XFlush(c.display);
        shmdt(c.segment.shmaddr);
    }
    c.segment = {};
    if (c.image != nullptr) {
        c.image->data = nullptr;
        XDestroyImage(c.image);
    }
    c.image = nullptr;
    pending = false;
}

void X11ShmScreen::close() {
    if (connection == nullptr) return;
    freeImage();
    if (connection->gc != nullptr) XFreeGC(connection->display, connection->gc);
    if (watchedDisplay.load() == connection->display) watchedDisplay.store(nullptr);
    XCloseDisplay(connection->display);
    delete connection;
    connection = nullptr;
}

void X11ShmScreen::awaitServer() {
    Display* display = connection->display;
    while (pending && !watchedFailed.load()) {
        // Reads what has come without waiting; after a present 16 ms ago
        // its completion is there already.
        while (pending && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == connection->completionType) pending = false;
        }
        if (!pending || watchedFailed.load()) break;
        pollfd wait{ConnectionNumber(display), POLLIN, 0};
        poll(&wait, 1, -1);
    }
    pending = false;
}

SDL_Surface* X11ShmScreen::image(SDL_Window* sdlWindow, bool& fresh) {
    fresh = false;
    if (connection == nullptr) return nullptr;
    awaitServer();
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(sdlWindow, &width, &height);
    if (!watchedFailed.load() && surface != nullptr && surface->w == width && surface->h == height) return surface;
    if (!watchedFailed.load()) {
        freeImage();
        fresh = true;
        if (makeImage(width, height)) return surface;
    }
    close();
    return nullptr;
}

void X11ShmScreen::put(const SDL_Rect* rects, int count) {
    if (surface == nullptr) return;
    Connection& c = *connection;
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    if (count == 0) {
        rects = &whole;
        count = 1;
    }
    int last = -1;
    for (int i = 0; i < count; ++i)
        if (rects[i].w > 0 && rects[i].h > 0) last = i;
    for (int i = 0; i <= last; ++i) {
        const int left = std::max(rects[i].x, 0), top = std::max(rects[i].y, 0);
        const int right = std::min(rects[i].x + rects[i].w, surface->w);
        const int bottom = std::min(rects[i].y + rects[i].h, surface->h);
        // Only the last asks for the completion: the server reads them in order.
        if (right > left && bottom > top)
            XShmPutImage(c.display, c.window, c.gc, c.image, left, top, left, top, static_cast<unsigned>(right - left),
                         static_cast<unsigned>(bottom - top), i == last);
        else if (i == last)
            XShmPutImage(c.display, c.window, c.gc, c.image, 0, 0, 0, 0, 1, 1, True);
    }
    if (last < 0) return;
    XFlush(c.display);
    pending = true;
}
