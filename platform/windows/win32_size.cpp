// The Win32 window's size for its monitor: the DPI, the scale that fits, the client area.
#include "windows/win32_size.h"

#include "window/window_scale.h"

void fitClientArea(HWND hwnd, int width, int height) {
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    RECT client{};
    GetClientRect(hwnd, &client);
    if (client.right == width && client.bottom == height) return;
    RECT outer{};
    GetWindowRect(hwnd, &outer);
    // The frame is outer minus client, and it is added to the wanted size: outer 816, client 800,
    // wanted 960 gives 816 + 960 - 800 = 976.
    SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left + width - client.right,
                 outer.bottom - outer.top + height - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int scaleOfWindow(HWND hwnd, int dpi, int gameWidth, int gameHeight) {
    // A nonzero override is returned as it is, without asking for the monitor or its work area.
    if (const int wanted = scaleOverride(); wanted != 0) return wanted;
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless cbSize is set first.
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
        return scaleForDpi(dpi, gameWidth, gameHeight, 0, 0);
    return scaleForDpi(dpi, gameWidth, gameHeight, monitor.rcWork.right - monitor.rcWork.left,
                       monitor.rcWork.bottom - monitor.rcWork.top);
}

int windowDpi(HWND hwnd) {
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    // Looked up at run time, since linking to it would keep the program from starting on a Windows
    // whose user32.dll lacks it.
    const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr)
        if (const UINT dpi = getDpiForWindow(hwnd); dpi != 0) return static_cast<int>(dpi);
    // Falls back to the screen's horizontal DPI, and to 96, Windows' 100 % setting, if that can't
    // be read.
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}
