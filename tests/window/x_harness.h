// The X helper library of the real-window tests, the window benchmark and the Wine scripts' xwin: Xvfb, programs on it, XTest input, pixels.
// Pictures and their PNG files are in picture_file.h.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "picture_file.h"

// A colour as a Picture's pixels hold it.
constexpr uint32_t rgb(int red, int green, int blue) {
    return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 |
           static_cast<uint32_t>(blue) << 16;
}

// Whether shot, at least as large as picture, equals it at a 9 x 9 grid of
// sample points spread over the picture from (0, 0) to its far corner.
bool matchesOnGrid(const Picture& shot, const Picture& picture);

// Calls done every 10 ms until it returns true or timeoutMs have passed.
bool waitUntil(int timeoutMs, const std::function<bool()>& done);

// A private Xvfb (1024 x 768 x 24, no TCP) on a display number of its own
// choosing, with one Display connection held open for the whole test so the
// server never resets. Killed, with everything it ran, when destroyed.
// Or, after connect, a display someone else runs, left running.
class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // False, with the reason in failure(), when Xvfb cannot be started;
    // screen is Xvfb's WIDTHxHEIGHTxDEPTH, options more of its arguments
    // (such as "-extension", "MIT-SHM" for a server without shared memory).
    bool start(const std::string& screen = "1024x768x24", const std::vector<std::string>& options = {});
    // Connects to a running display instead (empty: $DISPLAY); false, with
    // the reason in failure(), when it cannot or it has no XTest.
    bool connect(const std::string& display = "");
    // Merges X resources ("Xft.dpi: 192") into the server's, as a desktop
    // does at login, with xrdb; false if xrdb fails.
    bool mergeResources(const std::string& resources);
    const std::string& failure() const { return reason; }
    const std::string& displayName() const { return name; }
    Display* display() const { return connection; }

    // The first viewable window whose WM_NAME (or else _NET_WM_NAME) is
    // title, searched depth-first from the root, waiting up to timeoutMs for
    // it; 0 if none appears.
    Window findWindow(const std::string& title, int timeoutMs);
    // The first top-level window titled title to be mapped from the last
    // watchMaps() on, waiting up to timeoutMs; 0 if none. watchMaps must come
    // before the program that maps it starts: the moment it maps, not the
    // moment a search finds it, is what this reports.
    void watchMaps();
    Window waitForMap(const std::string& title, int timeoutMs);
    std::string windowTitle(Window window);
    // The window's client area size.
    void size(Window window, int& width, int& height);
    // The window's WM_NORMAL_HINTS minimum and maximum size; false if unset.
    bool sizeLimits(Window window, int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);

    // Input through XTest, positions relative to the window's client area;
    // each call is synced, so the server has delivered it on return.
    void movePointer(Window window, int x, int y);
    void moveRoot(int x, int y);  // root window position
    // To the screen's bottom-right corner, outside where a new window appears.
    void parkPointer();
    void button(unsigned button, bool down);
    void click(unsigned button);
    void key(unsigned long keysym, bool down);
    void tap(unsigned long keysym);
    // The key of that X keycode, whatever the layout makes of it.
    void keycode(unsigned keycode, bool down);
    void tapKeycode(unsigned keycode);
    // The keycode the layout gives keysym; 0 for none.
    unsigned keycodeOf(unsigned long keysym);
    void focus(Window window);
    // The server's auto-repeat of held keys, on or off.
    void autoRepeat(bool on);

    // Runs setxkbmap with these arguments on the server ("-option caps:escape",
    // "-layout fr"); false if it fails.
    bool setKeyboardLayout(const std::string& arguments);

    // The window's client area as the screen shows it.
    Picture screenshot(Window window);
    // The part of it width x height at (x, y); empty if it cannot be read.
    Picture screenshot(Window window, int x, int y, int width, int height);
    // One pixel of it, by a 1 x 1 read: quick enough to poll back to back;
    // ~0u if it cannot be read.
    uint32_t pixel(Window window, int x, int y);

    // Ends the server at once, as a crash does (SIGKILL), after closing the
    // test's own connection: only the programs on it find it gone.
    void kill();

    // What the window manager sends for the close box: a WM_PROTOCOLS client
    // message with WM_DELETE_WINDOW, to the client that made the window;
    // false if it cannot be sent.
    bool sendCloseRequest(Window window);

private:
    pid_t pid = -1;
    Display* connection = nullptr;
    std::string name;
    std::string reason;
};

// A private weston compositor with a runtime folder of its own, on the
// headless backend (no seat: no input device at all) or on the X11 backend
// in an X server's window (a seat whose pointer and keyboard are that
// window's). Killed, with its folder removed, when destroyed.
class Weston {
public:
    Weston() = default;
    ~Weston();
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    // Starts weston with an output of width x height at the given scale, on
    // the headless backend when display is empty, else on the X11 backend on
    // that display; false, with the reason in failure(), if its socket does
    // not appear.
    bool start(int width, int height, int scale, const std::string& display);
    const std::string& failure() const { return reason; }
    // The settings that lead a program to it.
    std::vector<std::string> environment() const;

    // The X11 backend's window title.
    static constexpr const char* kWindowTitle = "Weston Compositor - screen0";

private:
    pid_t pid = -1;
    std::string folder;
    std::string reason;
};

// A program started with fork and exec, its stdout and stderr on pipes;
// killed when destroyed if it still runs.
class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts path in directory with the test's environment, but DISPLAY set
    // to display, or unset when display is empty, and no other way to a
    // screen (WAYLAND_DISPLAY, XDG_RUNTIME_DIR, SDL_VIDEODRIVER unset) and
    // no scale of its own (NOUGHTS_SCALE unset), then the settings of extra
    // ("NAME=value") added. It runs as a player's program would: every signal
    // at its default action and unblocked, and, under root, without the power
    // to read or search files whatever their mode (CAP_DAC_OVERRIDE,
    // CAP_DAC_READ_SEARCH). False if it cannot be started.
    bool start(const std::string& path, const std::string& directory, const std::string& display,
               const std::vector<std::string>& extra = {});
    pid_t id() const { return pid; }

    // Waits up to timeoutMs for the next line on stdout (without its newline);
    // false at a time-out or the end of output.
    bool readLine(std::string& line, int timeoutMs);
    // Waits up to timeoutMs for a line equal to expected, keeping the lines
    // before it in skipped if given.
    bool waitForLine(const std::string& expected, int timeoutMs,
                     std::vector<std::string>* skipped = nullptr);
    // Everything written on stderr so far (after the process ended: all of it).
    std::string errorOutput();

    // Waits up to timeoutMs for the process to end; false if it still runs.
    // status() is then the exit status, or 128 + the signal that killed it.
    bool waitForExit(int timeoutMs);
    bool exited() const { return ended; }
    int status() const { return exitStatus; }

    // Voluntary plus involuntary context switches, summed over all threads.
    long contextSwitches() const;
    // Peak resident memory (VmHWM) in KiB.
    long peakMemoryKb() const;

private:
    void drain(int fd, std::string& into);

    pid_t pid = -1;
    int outFd = -1;
    int errFd = -1;
    std::string out;
    std::string err;
    bool ended = false;
    int exitStatus = -1;
};

inline void sleepFor(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
