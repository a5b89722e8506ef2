// The SDL2 backend's display: SDL's video started on a driver that can show a window, and a display that goes away.
#pragma once

#include <SDL.h>

#include <string>

// Starts SDL's video on the thread that calls it, on the drivers that can
// show a window (Wayland first in a Wayland session whose compositor SDL can
// use, else X11; never SDL's offscreen or dummy drivers), with a broken X
// connection watched for; "" then, or the reason it cannot start. program
// names the program in the line written when the display goes away.
// openWindow calls it while the program has no other thread: Xlib reads the
// compose table (XOpenIM, in SDL_Init) one getc at a time, and each one takes
// the file's lock once a second thread exists, which makes the start about
// 4 ms longer.
std::string startVideo(const std::string& program);

// SDL_QUIT on the window thread: when SDL's Wayland driver made it of a
// broken connection to the compositor, the display is lost (displayLost).
void checkWaylandDisplay(SDL_Window* window);
