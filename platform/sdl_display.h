// The SDL2 backend's display watch: which video drivers can start, and a display that goes away.
#pragma once

#include <SDL.h>

#include <string>

// The video drivers that can show a window on a screen, as SDL's list:
// wayland first in a Wayland session (WAYLAND_DISPLAY set) or where only a
// compositor may be found (XDG_RUNTIME_DIR set, DISPLAY not), as long as SDL's
// driver can start there (a compositor answers and offers wl_compositor,
// wl_shm, xdg_wm_base and wl_seat: SDL 2.26 dereferences a seat it assumes in
// SDL_Init); x11 when DISPLAY is set. Never SDL's offscreen or dummy drivers,
// which it would otherwise fall back to. Empty, with the reason in why, when
// there is none.
std::string displayDrivers(std::string& why);

// Before SDL_Init opens its connections: a broken X connection ends the
// program as displayLost says, and the one harmless X error of a late wake-up
// is ignored. program names the program in the line written then.
void watchDisplay(const std::string& program);

// SDL_QUIT on the window thread: when SDL's Wayland driver made it of a
// broken connection to the compositor, the display is lost (displayLost).
void checkWaylandDisplay(SDL_Window* window);
