// The SDL2 backend's pointer on X11, made of X's own events.
#pragma once

#include <SDL.h>

struct Pointer;

// On X11 the mouse messages are made of X's own events, which say where the
// pointer truly is, and not of SDL's: SDL clamps the position onto the
// window's edge when the pointer leaves or moves outside during a press, and
// which of its motions stand in for a pointer outside could only be guessed
// from how X's events happen to be batched. SDL hands each X event to the
// event filter (as an SDL_SYSWMEVENT) while it reads it, on the window
// thread; the filter turns the events into messages there and then, key
// events too so that all keep their order, and drops them.
//
// On X11, mouse messages from X's events from now on, for the window and
// into pointer, both of which must outlast the filter (SDL_SetEventFilter
// with null ends it); elsewhere nothing.
void watchXPointer(SDL_Window* window, Pointer& pointer);
