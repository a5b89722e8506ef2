// The Win32 window backend: a window thread with its own message loop, the input queue and the presents.
//
// Implements:
// - openWindow: a window thread that registers a class without CS_DBLCLKS and
//   creates a shown, black window whose client area is exactly width x height
//   (caption, close box and minimise box; no resizing, no maximising),
//   captioned with the program file's name; if it cannot, one line on stderr
//   and exit status 1.
// - The close box (WM_CLOSE, Alt+F4 included): exit status 0 at once, from the
//   window thread, whatever the game thread is doing. So is a WM_CLOSE from
//   another program (Task Manager's End task, taskkill without /F).
// - The window lost from outside: another program cannot destroy it
//   (DestroyWindow works only on the thread that made it), but a WM_QUIT
//   posted to it or a WM_DESTROY sent to it ends its message loop, and the
//   session can end (WM_ENDSESSION). Nothing can be shown any more then, as
//   when the X display goes away: one line on stderr and exit status 1 at once.
// - waitForMessage through the shared queue (window/input_queue.h), filled
//   straight from the mouse and key messages with Windows' own numbers and
//   virtual-key codes; WM_SYSKEYDOWN/WM_SYSKEYUP arrive as WM_KEYDOWN/WM_KEYUP;
//   a key message carries the last pointer position; the game thread blocks
//   on a condition variable.
// - Whole-number scaling: per-monitor DPI aware (the manifest in app/), the
//   client area is s times width x height for the monitor's DPI (96 per unit
//   of scale, or NOUGHTS_SCALE), each canvas pixel shown as an s x s block
//   and mouse positions divided by s; WM_DPICHANGED rescales.
// - Presents under the shared rule (window/present_rule.h), through
//   SetDIBitsToDevice (StretchDIBits when scaled) of the rectangles that
//   changed alone, with a timer armed only while a change waits; WM_PAINT
//   shows the picture again.
// - closeWindow: the window thread lets UI Automation's clients go and ends,
//   and the window goes with it; closeWindow waits 0.5 s at most for that,
//   then ends the program at once with status 0 (a thread held in a call of
//   UI Automation's cannot keep the program).
// - sleepMilliseconds on the calling thread.
// Does not implement: more than one window, resizing, text input, the
// horizontal wheel and the extra mouse buttons.

#include "backend.h"
#include "access/screen_description.h"
#include "access/desktop_focus.h"
#include "window/input_queue.h"
#include "platform.h"
#include "window/present_rule.h"
#include "window/input_message.h"
#include "windows/win32_names.h"
#include "windows/win32_size.h"
#include "window/window_scale.h"
#include "windows/win32_uia.h"
#include "window/window_thread.h"
#include "windows/windows_api.h"  // after our headers: its macros take over some of their names
#include "windows/gdi_bitmap.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr wchar_t kClassName[] = L"noughts window";
constexpr UINT_PTR kPresentTimer = 1;
constexpr int kIconId = 1;  // the icon resource linked into the program

// Posted to the window by the game thread.
constexpr UINT kWakeMessage = WM_APP;      // a present may be due
constexpr UINT kQuitMessage = WM_APP + 1;  // closeWindow: release the window and stop
constexpr UINT kDescribedMessage = WM_APP + 2;  // a screen description waits (win32_uia.h)
constexpr UINT kRingMessage = WM_APP + 3;       // the focus ring may have moved or gone
constexpr UINT kFocusMessage = WM_APP + 4;      // the keyboard moved the focus (win32_uia.h)
// Posted by the UI Automation provider right before the three mouse messages
// of a click (win32_uia.h): wParam the serial of the screen it was meant for.
constexpr UINT kReaderClickMessage = WM_APP + 5;

// Null while no window thread runs.
std::atomic<HWND> windowHandle{nullptr};
std::thread windowThread;
// Set as the window thread ends, for closeWindow's wait.
std::mutex threadEndMutex;
std::condition_variable threadEnded;
bool threadDone = false;
// How long closeWindow waits for the window thread: its close takes a few
// milliseconds (under Wine too), so anything near this is a held thread.
constexpr auto kCloseWait = std::chrono::milliseconds(500);

// Called from the game thread, with or without the window lock held.
void post(UINT message) {
    const HWND hwnd = windowHandle.load();
    if (hwnd != nullptr) PostMessageW(hwnd, message, 0, 0);
}

// --- The window thread's own state --------------------------------------

// The last pointer position and button state, client pixels.
InputMessage lastPointer;
// The picture on screen, as 0x00RRGGBB for the DIB.
std::vector<uint32_t> frame;
int frameWidth = 0;
int frameHeight = 0;
// Client pixels per game pixel; the game's window size.
int scale = 1;
int gameWidth = 0;
int gameHeight = 0;
Clock::time_point lastPresent;
bool timerArmed = false;
// The mouse messages of a screen reader's click still to come, and whether
// they are dropped (meant for a screen that has gone).
int readerClickLeft = 0;
bool readerClickDropped = false;

// A mouse message: position from lParam (client pixels, then game pixels)
// unless given, buttons and modifiers from the MK_* flags.
InputMessage mouseMessage(uint16_t kind, WPARAM wParam, int x, int y) {
    const unsigned flags = GET_KEYSTATE_WPARAM(wParam);
    InputMessage message;
    message.kind = kind;
    message.x = toInt16(toGamePixels(x, scale));
    message.y = toInt16(toGamePixels(y, scale));
    message.ctrl = (flags & MK_CONTROL) != 0;
    message.shift = (flags & MK_SHIFT) != 0;
    message.leftButton = (flags & MK_LBUTTON) != 0;
    message.middleButton = (flags & MK_MBUTTON) != 0;
    message.rightButton = (flags & MK_RBUTTON) != 0;
    lastPointer = message;
    return message;
}

// A key message at the last pointer position, with the key-data bits of lParam.
InputMessage keyMessage(bool down, WPARAM wParam, LPARAM lParam) {
    InputMessage message = lastPointer;
    message.kind = down ? WM_KEYDOWN : WM_KEYUP;
    message.wheel = 0;
    message.keyCode = static_cast<uint8_t>(wParam & 0xFF);
    message.scanCode = static_cast<uint8_t>((lParam >> 16) & 0xFF);
    message.extended = (lParam & (1 << 24)) != 0;
    message.previousDown = (lParam & (1 << 30)) != 0;
    message.ctrl = GetKeyState(VK_CONTROL) < 0;
    message.shift = GetKeyState(VK_SHIFT) < 0;
    return message;
}

// --- Presents -----------------------------------------------------------

// The rectangles of frame that the last takeFrame brought up to date.
ChangedArea frameChanged;

// The rectangle of 0x00BBGGRR canvas pixels into frame as the DIB's
// 0x00RRGGBB; the part of it where frame's pixels changed (all of it with all).
CanvasRect convert(const uint32_t* pixels, const CanvasRect& r, bool all) {
    CanvasRect changed{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * frameWidth;
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t c = pixels[at + x];
            const uint32_t pixel = (c & 0x0000FF00u) | (c >> 16 & 0xFFu) | (c & 0xFFu) << 16;
            if (!all && frame[at + x] == pixel) continue;
            frame[at + x] = pixel;
            changed.left = std::min(changed.left, x);
            changed.right = std::max(changed.right, x + 1);
            changed.top = std::min(changed.top, y);
            changed.bottom = y + 1;
        }
    }
    return changed;
}

// The rectangle of frame onto the client area, each pixel a scale x scale
// block, with the keyboard's focus ring over it where it shows: the ring goes
// on a copy of the rows, never into the frame the canvas was copied to. The
// rows of the rectangle are handed to GDI as a DIB of their own, whole rows
// wide, so that no source row needs counting from either end.
void blit(HDC dc, const CanvasRect& r) {
    if (frame.empty() || r.left >= r.right || r.top >= r.bottom) return;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const BITMAPINFO info = topDownBitmapInfo(frameWidth, h);
    const uint32_t* rows = frame.data() + static_cast<size_t>(r.top) * frameWidth;
    std::vector<uint32_t> ringed;
    const FocusRing ring = focusRing();
    if (ring.shown && ring.top - kRingOutside < r.bottom && ring.bottom + kRingOutside >= r.top) {
        ringed.assign(rows, rows + static_cast<size_t>(h) * frameWidth);
        forEachRingPixel(ring, frameWidth, frameHeight, 1, [&](int x, int y, uint32_t colour) {
            if (y >= r.top && y < r.bottom)
                ringed[static_cast<size_t>(y - r.top) * frameWidth + x] = colour == 0 ? 0 : 0x00FFFF00u;  // 0x00RRGGBB
        });
        rows = ringed.data();
    }
    if (scale == 1) {
        SetDIBitsToDevice(dc, r.left, r.top, static_cast<DWORD>(w), static_cast<DWORD>(h), r.left, 0, 0,
                          static_cast<UINT>(h), rows, &info, DIB_RGB_COLORS);
        return;
    }
    // COLORONCOLOR repeats whole pixels: a whole-number stretch makes blocks.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, r.left * scale, r.top * scale, w * scale, h * scale, r.left, 0, w, h, rows, &info,
                  DIB_RGB_COLORS, SRCCOPY);
}

// A mouse message came: a screen reader's click goes on as it is (or is
// dropped); the player's own mouse takes the keyboard's ring away (the whole
// client area is then painted again). False when the message is dropped.
bool mouseArrives(HWND hwnd) {
    if (readerClickLeft > 0) {
        --readerClickLeft;
        return !readerClickDropped;
    }
    if (focusMouseUsed()) InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}

void blitWhole(HDC dc) { blit(dc, {0, 0, frameWidth, frameHeight}); }

// Takes what takePicture hands out into frame: only its changed rectangles,
// and of those only the pixels that differ from frame's (a whole-window change
// as one whole copy), or all of it into a frame of another size. False when
// there is nothing new.
bool takeFrame() {
    lockWindow();
    Picture picture = takePicture();
    if (picture.pixels != nullptr) {
        if (picture.width != frameWidth || picture.height != frameHeight) {
            frameWidth = picture.width;
            frameHeight = picture.height;
            frame.assign(static_cast<size_t>(frameWidth) * frameHeight, 0);
            picture.changed = {};
            addChange(picture.changed, {0, 0, frameWidth, frameHeight});
        }
        frameChanged = {};
        for (int i = 0; i < picture.changed.count; ++i) {
            const CanvasRect& r = picture.changed.rects[i];
            const bool whole = r.left == 0 && r.top == 0 && r.right == frameWidth && r.bottom == frameHeight;
            const CanvasRect changed = convert(picture.pixels, r, whole);
            if (changed.left < changed.right) frameChanged.rects[frameChanged.count++] = changed;
        }
    }
    unlockWindow();
    return picture.pixels != nullptr;
}

// Blits only what changed.
void present(HWND hwnd) {
    if (!takeFrame()) return;
    if (HDC dc = GetDC(hwnd)) {
        for (int i = 0; i < frameChanged.count; ++i) blit(dc, frameChanged.rects[i]);
        ReleaseDC(hwnd, dc);
    }
    lastPresent = Clock::now();
}

// Presents what is due and arms the timer for what will be; the timer runs
// only while a change waits to be shown.
void schedule(HWND hwnd) {
    int wait = millisecondsToPresent(lastPresent);
    if (wait == 0) {
        present(hwnd);
        wait = millisecondsToPresent(lastPresent);
    }
    if (wait < 0) {
        if (timerArmed) KillTimer(hwnd, kPresentTimer);
        timerArmed = false;
    } else if (!timerArmed) {
        timerArmed = SetTimer(hwnd, kPresentTimer, static_cast<UINT>(std::max(wait, 1)), nullptr) != 0;
    }
}

// Ends the program with that status at once: no destructor or handler of the
// game runs, whatever its thread holds.
[[noreturn]] void exitAtOnce(UINT status) {
    TerminateProcess(GetCurrentProcess(), status);
    ExitProcess(status);
}

// Set by closeWindow before it stops the window thread: any other end of the
// message loop means the window was lost.
std::atomic<bool> closing{false};

// The program file's name, set by openWindow, for the line written when the
// window is lost.
char programNameForLoss[256] = "noughts";

[[noreturn]] void windowLost(const char* how) {
    std::fprintf(stderr, "%s: lost the window (%s)\n", programNameForLoss, how);
    std::fflush(stderr);
    exitAtOnce(1);
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            if (!mouseArrives(hwnd)) return 0;
            queueMessage(mouseMessage(static_cast<uint16_t>(message), wParam,
                                      static_cast<short>(LOWORD(lParam)),
                                      static_cast<short>(HIWORD(lParam))));
            return 0;
        case kReaderClickMessage:
            readerClickLeft = 3;
            readerClickDropped = !focusScreenIs(static_cast<unsigned>(wParam));
            if (!readerClickDropped) focusPressedByScreenReader();
            return 0;
        case kRingMessage:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case kFocusMessage:
            applyAutomationFocus(focusPlace());
            return 0;
        case WM_MOUSEWHEEL: {
            POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ScreenToClient(hwnd, &point);  // the wheel comes in screen pixels
            InputMessage wheel =
                mouseMessage(static_cast<uint16_t>(message), wParam, point.x, point.y);
            wheel.wheel = static_cast<int16_t>(GET_WHEEL_DELTA_WPARAM(wParam));
            queueMessage(wheel);
            return 0;
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
            queueMessage(keyMessage(message == WM_KEYDOWN, wParam, lParam));
            return 0;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            // Alt combinations reach the game too, and Windows still acts on
            // them (Alt+F4 closes, Alt+Space opens the window menu).
            queueMessage(keyMessage(message == WM_SYSKEYDOWN, wParam, lParam));
            break;
        case WM_CLOSE:
            exitAtOnce(0);
        case WM_ENDSESSION:
            if (wParam) windowLost("the session ends");
            return 0;
        case kWakeMessage:
            schedule(hwnd);
            return 0;
        case WM_TIMER:
            if (wParam != kPresentTimer) break;
            KillTimer(hwnd, kPresentTimer);
            timerArmed = false;
            schedule(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers the whole client area
        case WM_DPICHANGED: {
            // Moved to a monitor of another DPI: Windows' suggested place,
            // then the client area for the new scale.
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            scale = scaleOfWindow(hwnd, HIWORD(wParam), gameWidth, gameHeight);
            applyAutomation(hwnd, scale);
            fitClientArea(hwnd, gameWidth * scale, gameHeight * scale);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        case WM_PAINT: {
            takeFrame();  // outside a batch the latest picture, inside it the last one shown
            PAINTSTRUCT paint;
            if (HDC dc = BeginPaint(hwnd, &paint)) {
                blitWhole(dc);
                EndPaint(hwnd, &paint);
            }
            lastPresent = Clock::now();
            schedule(hwnd);
            return 0;
        }
        case kDescribedMessage:
            applyAutomation(hwnd, scale);
            return 0;
        case WM_GETOBJECT:
            if (LRESULT provider = 0; answerAutomation(hwnd, wParam, lParam, scale, provider)) return provider;
            break;
        case kQuitMessage:
            // UI Automation's clients are let go, then the loop ends and the
            // window goes with its thread, as Windows takes a thread's windows
            // away when it ends. Not DestroyWindow: under Wine with no window
            // manager (the tests' Xvfb) it waits 2 s for the window manager to
            // withdraw the window, which none does (winex11's
            // wait_for_withdrawn_state); on Windows it would take a few
            // milliseconds.
            releaseAutomation(hwnd);
            PostQuitMessage(0);
            return 0;
        case WM_DESTROY:
            releaseAutomation(hwnd);
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Creates the window with a client area of exactly width x height, or says why not.
HWND createWindow(int width, int height, std::string& failure) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = 0;  // no CS_DBLCLKS: a quick second click is a second button-down
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        failure = lastErrorText("RegisterClassExW");
        return nullptr;
    }
    RECT frameRect{0, 0, width, height};
    AdjustWindowRectEx(&frameRect, kWindowStyle, FALSE, 0);
    HWND hwnd = CreateWindowExW(0, kClassName, programName().c_str(), kWindowStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, frameRect.right - frameRect.left,
                                frameRect.bottom - frameRect.top, nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr) {
        failure = lastErrorText("CreateWindowExW");
        return nullptr;
    }
    scale = scaleOfWindow(hwnd, windowDpi(hwnd), width, height);
    fitClientArea(hwnd, width * scale, height * scale);
    return hwnd;
}

// The window thread: reports "" through opened once the window is shown, or
// the reason when it cannot be opened (and then returns at once).
void runWindowThread(int width, int height, WindowOpened opened) {
    gameWidth = width;
    gameHeight = height;
    std::string failure;
    HWND hwnd = createWindow(width, height, failure);
    if (hwnd == nullptr) {
        opened.set_value(failure.empty() ? "no window" : failure);
        return;
    }
    lastPresent = Clock::now() - kPresentInterval;
    takeFrame();  // black: the canvas as openWindow made it
    windowHandle.store(hwnd);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    opened.set_value("");

    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (!closing.load()) windowLost(got < 0 ? "GetMessageW failed" : "its message loop was ended");
    windowHandle.store(nullptr);
    timerArmed = false;
    std::lock_guard<std::mutex> lock(threadEndMutex);
    threadDone = true;
    threadEnded.notify_all();
}

}  // namespace

void wakeWindowThread() { post(kWakeMessage); }

void openWindow(int width, int height, int) {
    FocusNotices notices;
    notices.keyboardMoved = [](FocusPlace) { post(kFocusMessage); };
    notices.ringChanged = [] { post(kRingMessage); };
    startKeyboardLayer(notices);
    setKeyTaken(focusKeyTaken);
    {
        std::lock_guard<std::mutex> lock(threadEndMutex);
        threadDone = false;
    }
    const std::string program = narrow(programName());
    std::snprintf(programNameForLoss, sizeof programNameForLoss, "%s", program.c_str());
    startWindowThread(windowThread, runWindowThread, width, height, program);
}

// A window thread held past kCloseWait (in a call of UI Automation's that a
// client or Wine's COM never lets return) cannot keep the program: it ends at
// once with status 0, as the close box ends it, its output written.
void closeWindow() {
    if (!windowThread.joinable()) return;
    closing.store(true);
    post(kQuitMessage);
    {
        std::unique_lock<std::mutex> lock(threadEndMutex);
        if (!threadEnded.wait_for(lock, kCloseWait, [] { return threadDone; })) {
            std::fflush(nullptr);
            exitAtOnce(0);
        }
    }
    windowThread.join();
}

void sleepMilliseconds(int milliseconds) { Sleep(static_cast<DWORD>(std::max(milliseconds, 0))); }

// For UI Automation clients (win32_uia.h), for what changed.
void describeScreen(const ScreenDescription* description) {
    static DescriptionFilter changes;
    if (description == nullptr || !changes.passes(*description)) return;
    const FollowResult follow = followDescription(*description);
    describeForAutomation(*description, follow.place);
    post(kDescribedMessage);
    if (follow.moved) post(kRingMessage);
    if (follow.nudge) queueNudge();
}

void clickForAutomation(unsigned serial) {
    const HWND hwnd = windowHandle.load();
    if (hwnd != nullptr) PostMessageW(hwnd, kReaderClickMessage, serial, 0);
}

void focusMovedForAutomation() { post(kRingMessage); }
