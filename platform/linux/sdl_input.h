// The SDL2 backend's input: SDL's events made into Windows' mouse and key messages on the input queue.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform.h"

// The window thread's record of the pointer and the keys.
struct Pointer {
    int scale = 1;  // window units per game pixel
    int x = 0;  // of the most recent mouse message, game pixels
    int y = 0;
    Uint32 buttons = 0;  // SDL_BUTTON masks held at that message
    Uint32 held = 0;     // SDL_BUTTON masks held now, outside the window too
    Uint16 modifiers = 0;  // KMOD_* after the most recent key event
    bool standInRun = false;  // right after an enter or a stand-in (see isStandIn)
    bool sent = false;        // a mouse message has been queued
    bool synthetic = false;   // the messages being made are a key's or a screen reader's click
    SDL_Window* window = nullptr;
    Uint32 wakeEventType = 0;  // the events the game thread pushes, which are no input
};

// Queues the message for one input event, if it makes one. The window gets
// mouse messages as a Windows window that does not capture the mouse: only
// while the pointer is over its client area, at the pointer's true position;
// nothing for entering or leaving, nothing while the pointer is outside, even
// during a press, and a button released outside is not seen; and no motion
// to where the last mouse message was with the same buttons held.
void convertInput(const SDL_Event& event, Pointer& pointer);

// A key down or up: its message (the keyboard layer acts on it as the game
// takes it: desktop_focus.h).
void keyEvent(const SDL_KeyboardEvent& key, Pointer& pointer);

// The messages of a left click at (x, y) in game pixels, made for a screen
// reader: from the middle of that pixel's block, as the mouse makes
// them, without hiding the focus ring.
void clickAt(Pointer& pointer, int x, int y);

// Defined by the window (sdl_window.cpp), on the window thread: the ring may
// have to move or go; a present follows.
void focusRingMayHaveChanged(Pointer& pointer);

// The pieces convertInput is made of, for the X11 pointer (sdl_x11_pointer.cpp).

// A key message for a key down or up: the scan code and the extended flag of
// the physical key, the virtual-key code of its meaning (keyCodesOf).
InputMessage keyMessage(const SDL_KeyboardEvent& key, Pointer& pointer);

// The message kind of SDL's button 1 to 3 going down or up; 0 for others.
uint16_t buttonKind(Uint8 button, bool down);

// A mouse message for the pointer over the client area at (x, y) in window
// units with the given buttons held, unless it is no news: the pointer back
// where the last mouse message was (in game pixels: within the same block
// when scaled), with the same buttons held.
void mouseMoved(Pointer& pointer, int windowX, int windowY, Uint32 held);

// Button message kind with the pointer over the client area at (x, y) in
// window units; held is what is held after it.
void mouseButton(Pointer& pointer, uint16_t kind, int windowX, int windowY, Uint32 held);

// Notches of the wheel away from the player (negative: towards).
void mouseWheel(Pointer& pointer, int notches, Uint32 held);
