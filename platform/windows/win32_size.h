// The Win32 window's size for its monitor: the DPI, the scale that fits, the client area.
#pragma once

#include "windows/windows_api.h"

// The DPI of the window's monitor (GetDpiForWindow, Windows 10), else the system's.
int windowDpi(HWND hwnd);

// The scale for dpi (scaleForDpi) at which gameWidth x gameHeight fits in the
// work area of the window's monitor; NOUGHTS_SCALE wins.
int scaleOfWindow(HWND hwnd, int dpi, int gameWidth, int gameHeight);

// Makes the client area exactly width x height: a caption that wraps, a
// theme's borders or another DPI's metrics can change it, so the outer size
// is corrected by what is missing.
void fitClientArea(HWND hwnd, int width, int height);
