// What the web backend's files give each other: the page's input, its layer of controls, the window's state.
#pragma once

// web_input.cpp: the canvas's pointer and key listeners, which hand each event
// to the game as a message, and Escape's anywhere on the page; the canvas
// takes the focus. Called by openWindow once the page's record of the window
// (Module.noughtsWeb) exists.
void openPageInput();

// web_layer.cpp: the layer of controls over the canvas for the keyboard and
// screen readers, which each describeScreen then follows. Called by
// openWindow after openPageInput.
void openPageLayer(int width, int height);

// web_window.cpp: whether the window is open (from openWindow to closeWindow).
bool pageWindowOpen();
