// The window's canvas as the shared drawing code reaches it: defined by present_rule.cpp for the window backends, by headless.cpp for the tests.
#pragma once

struct Canvas;

// The window's pixels and settings; valid from openWindow on.
Canvas& windowCanvas();

// Held while the game draws on the window, so that a present never shows a
// half-drawn picture.
void lockWindow();
void unlockWindow();

// The game has drawn on the window; called with the lock held.
void windowChanged();
