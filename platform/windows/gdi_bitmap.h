// The GDI bitmap header that the Win32 window and the GDI text share.
#pragma once

#include "windows/windows_api.h"

// A width x height DIB of 32-bit 0x00RRGGBB pixels, its first row at the top.
inline BITMAPINFO topDownBitmapInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}
