// What a backend provides and what it may use, by job: the one list to read before writing one.
//
// The window of platform.h. Every backend defines openWindow, closeWindow,
// sleepMilliseconds and describeScreen itself (headless/headless.cpp; a window
// backend's window file). waitForMessage, beginBatch and endBatch come with the
// shared parts below for a window backend; the headless backend defines its own.
//
// The platform's services, one set per platform (<platform>_services):
// - decodePng (core/png.h): a PNG in memory into a canvas;
// - canvasDrawText (core/text.h): text drawn as GDI draws it;
// - readFile (core/read_file.h): a picture file's bytes (posix/ or windows/).
//
// A window backend builds on the shared parts of window/ and access/:
// - the input queue (window/input_queue.h): its window thread calls queueMessage
//   with each mouse and key message; the queue defines waitForMessage, and
//   window/input_message.h clamps positions to 16 bits;
// - the present rule (window/present_rule.h): it defines the window's canvas and
//   lock below with beginBatch and endBatch; the window thread asks
//   millisecondsToPresent when to show the canvas and takes it with takePicture;
//   the backend defines wakeWindowThread below;
// - a desktop's window thread and scale (window/window_thread.h,
//   window/window_scale.h): startWindowThread in openWindow, scaleForDpi and
//   toGamePixels for a scaled screen;
// - the screen description (access/screen_description.h): DescriptionFilter
//   passes on what changed, copyOf and sameControls keep a screen reader's
//   tree, controlName and statusWords give the words;
// - the keyboard's focus over the described controls (access/keyboard_focus.h,
//   and access/desktop_focus.h for the desktops' one focus and its ring).
#pragma once

struct Canvas;

// --- The window's canvas, as the shared drawing code reaches it ---------------
// Defined by the present rule for the window backends, by headless.cpp for the tests.

// The window's pixels and settings; valid from openWindow on.
Canvas& windowCanvas();

// Held while the game draws on the window, so that a present never shows a
// half-drawn picture.
void lockWindow();
void unlockWindow();

// The game has drawn on the window; called with the lock held.
void windowChanged();

// --- Defined by each window backend, called by the present rule ---------------

// Wakes the backend's window thread, where a present may now be due. Called
// from the game thread, with or without the window lock held; does nothing
// while no window thread runs.
void wakeWindowThread();
