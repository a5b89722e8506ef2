// The SDL2 backend's window pixels on X11: a shared-memory image of its own, put into the window without waiting for the server.
#pragma once

#include <SDL.h>

// SDL's own window surface on X11 puts each rectangle with XShmPutImage and
// then waits for the server (XSync), a round trip that costs a highlight's
// present as much as its pixels. This image is put with the same request
// over a connection of its own and only flushed: the server tells when it
// has read the pixels (the shared-memory extension's completion event), and
// the image is written again only after that. Nothing arrives on that
// connection but those events, read only at the next present, so nothing
// wakes while nothing changes.
class X11ShmScreen {
public:
    X11ShmScreen() = default;
    X11ShmScreen(const X11ShmScreen&) = delete;
    X11ShmScreen& operator=(const X11ShmScreen&) = delete;
    ~X11ShmScreen() { close(); }

    // On the X11 window of sdlWindow whose visual has 32-bit pixels of 8-bit
    // red, green and blue, where the server shares memory with this program:
    // an image of the window's size. False otherwise, and SDL's surface is
    // the way.
    bool open(SDL_Window* sdlWindow);
    void close();
    bool isOpen() const { return surface != nullptr; }

    // The image as a surface that may be written, once the server has read
    // the last put: waits for that (at once when it finished before). A
    // window whose size changed gets a new image, all black, and fresh is
    // set; null when it cannot have one (then close() has been called).
    SDL_Surface* image(SDL_Window* sdlWindow, bool& fresh);

    // Puts the rectangles of the image (the whole image when count is 0)
    // into the window and hands the requests to the server.
    void put(const SDL_Rect* rects, int count);

private:
    bool makeImage(int width, int height);
    void freeImage();
    void awaitServer();

    struct Connection;
    Connection* connection = nullptr;
    SDL_Surface* surface = nullptr;  // over the shared memory
    bool pending = false;            // a put's completion has not come yet
};
