// The SDL2 window's accessibility on Linux: the screen description as AT-SPI objects, through ATK and atk-bridge.
//
// Everything ATK does runs on a thread of its own with its GLib main loop;
// these calls only hand it copies and return at once. Without an
// accessibility bus (no session bus, or atk-bridge cannot register) that
// thread ends and the calls do nothing more.
#pragma once

#include "access/desktop_focus.h"
#include "platform.h"

// Starts the accessibility thread for the window of width x height game
// pixels, shown now with its client area at (windowX, windowY) on the screen,
// scale window pixels per game pixel, with the keyboard focus or not. The
// application and the frame take the program's name, the window's caption.
// Does nothing where no bus is configured or NO_AT_BRIDGE is 1.
void startAccessibility(const char* programName, int width, int height, int windowX, int windowY,
                        int scale, bool focused);

// The window moved, or gained (focused) or lost the keyboard focus.
void accessibleWindowMoved(int windowX, int windowY);
void accessibleWindowFocused(bool focused);

// What the screen shows now (copied; see describeScreen in platform.h), with
// the keyboard's focus on it. moreToCome: another description follows at
// once (FollowResult::nudge), and what both say is said as one.
void describeAccessibleScreen(const ScreenDescription& description, FocusPlace focus, bool moreToCome);

// The keyboard moved the focus on the screen shown.
void accessibleFocusMoved(FocusPlace focus);

// Ends the thread and takes the application off the bus; from the thread
// that started it.
void stopAccessibility();

// Defined by the window backend (sdl_window.cpp), called from the
// accessibility thread: the window thread makes the mouse messages of a left
// click at (x, y) in game pixels, keeping its record of the pointer, unless
// the screen serial has gone by then.
void clickForAccessibility(unsigned serial, int x, int y);

// Defined by the window backend: a screen reader moved the focus, and the
// ring, where it shows, follows.
void focusMovedForAccessibility();
