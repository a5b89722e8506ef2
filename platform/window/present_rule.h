// When the window backends show the window's canvas: the state the game thread and the window thread share.
//
// The game thread draws on the canvas under lockWindow and calls
// windowChanged, beginBatch and endBatch (backend.h, platform.h), all defined
// with this rule in present_rule.cpp. The window thread asks
// millisecondsToPresent when to show a picture and takes it with takePicture:
// never a half-drawn batch; at once after endBatch; otherwise a change within
// kPresentInterval of the last present.
#pragma once

#include <chrono>
#include <cstdint>

#include "core/canvas.h"

constexpr auto kPresentInterval = std::chrono::milliseconds(16);

// The rule wakes the backend's window thread with wakeWindowThread (backend.h)
// when a present may be due.

// Game thread, in openWindow before the window thread starts: a black canvas
// of width x height, no batch, nothing waiting to be shown.
void resetPresents(int width, int height);

// Window thread; takes the window lock itself. 0: a present is due now;
// > 0: one is due after that many milliseconds; -1: none is pending.
// lastPresent is when the window thread last showed a picture.
int millisecondsToPresent(std::chrono::steady_clock::time_point lastPresent);

// A picture to show: width x height pixels of 0x00BBGGRR, row by row, owned
// by the rule and valid while the window lock is held. It differs from the
// picture handed out before it only inside changed, so a backend whose screen
// still holds that one copies those rectangles alone; all of it the first
// time, and after resetPresents.
struct Picture {
    const uint32_t* pixels = nullptr;  // null: nothing new to show
    int width = 0;
    int height = 0;
    ChangedArea changed;
};

// Window thread, with the window lock held until the pixels are copied.
// Outside a batch: the canvas, and nothing waits to be shown any more. Inside
// one: the last batch's picture when beginBatch kept one that was not shown
// yet (handed out once). Otherwise nothing.
Picture takePicture();

// Window thread, with the window lock held: a window that cannot show
// anything forgets what waits to be shown. The next picture handed out still
// counts what changed meanwhile.
void dropPicture();

// Any thread, without the window lock: the next picture handed out counts
// area as changed too, and a present becomes due as for a change of the
// canvas. For a backend that draws over the picture on its screen (a focus
// ring) or whose screen lost its pixels: area comes back from the canvas.
void markForPresent(const CanvasRect& area);
