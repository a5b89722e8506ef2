// The X helper library: Xvfb, fork and exec, XTest, XGetImage, /proc readings.
#include "x_harness.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

// Drives real programs on an X display for tests: it starts servers and programs as child
// processes, sends input, and reads back windows, pixels and process counters. Waits are either a
// poll on a pipe or socket against a fixed deadline, or waitUntil repeating a check such as a
// non-blocking waitpid. XServer needs a successful start or connect first, since its other window
// and input methods use the connection without testing it. Weston can run on that server's display
// name, and its environment() is shaped to be handed to Process::start. A positive pid marks a
// child still to be reaped, which the destructors rely on.
extern char** environ;

namespace {

// A window can be destroyed between being listed and being asked about: that
// request then fails (BadWindow) and the search goes on. Any other error is
// handled as Xlib would have handled it.
XErrorHandler xlibErrorHandler = nullptr;

// Returning lets the Xlib call that failed report failure itself, so XGetWindowAttributes gives 0
// and findWindow moves on to the next child. Xlib's default handler, reached for the other errors,
// prints the error and exits the process.
int ignoreVanishedWindows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) return 0;
    return xlibErrorHandler != nullptr ? xlibErrorHandler(display, error) : 0;
}

void toleratesVanishedWindows() {
    XErrorHandler previous = XSetErrorHandler(ignoreVanishedWindows);
    // The handler is process-wide, so a second start or connect gets ignoreVanishedWindows back as
    // the previous one. Saving that would make the handler call itself without end on the first
    // error other than BadWindow.
    if (previous != ignoreVanishedWindows) xlibErrorHandler = previous;
}

using Clock = std::chrono::steady_clock;

// Cuts to whole milliseconds, so 0.4 ms left counts as 0, and never goes negative, because poll
// takes a negative time-out as waiting forever.
int millisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// In a child after fork: dies with the test, and keeps the test's terminal out.
void becomeChild(int out, int err) {
    // This setting outlives an ordinary exec, so it still holds for the program started. Linux
    // sends the signal when the thread that forked ends, even if the rest of the test process
    // lives on.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int devNull = open("/dev/null", O_RDWR);
    // Copies made by dup2 do not carry close-on-exec, so descriptors 0, 1 and 2 stay open in the
    // new program while the pipe ends they were copied from close at exec. A negative out or err
    // sends that stream to /dev/null.
    dup2(devNull, 0);
    dup2(out >= 0 ? out : devNull, 1);
    dup2(err >= 0 ? err : devNull, 2);
}

// In a child after fork, for the program under test: what a desktop gives
// it. Dropping the capabilities from the bounding set keeps them out of the
// program that exec starts; without root there is nothing to drop.
void becomePlayersProgram() {
    // Exec resets signal handlers but keeps ignored signals and the blocked mask, so whatever the
    // test inherited or set would otherwise reach the program.
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (geteuid() == 0) {
        prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    }
}

// The pixels of an image as 0x00BBGGRR, each channel from the image's mask
// for it: the masks' shifts worked out once, then each pixel read straight
// from the image's rows where they hold 32-bit words in this machine's order
// (a 2048 x 1536 shot per XGetPixel takes a good part of a second in the
// sanitizer build, so a test polling the screen would see it only now and then).
class PixelReader {
public:
    explicit PixelReader(const XImage& image)
        : image(image), red(Channel::of(image.red_mask)), green(Channel::of(image.green_mask)),
          blue(Channel::of(image.blue_mask)) {
        // The first byte of the int 1 is 1 only on a little-endian machine. Comparing that with
        // the image's byte order tells whether a row's four bytes can be copied straight into a
        // word; otherwise at() falls back to XGetPixel.
        const int probe = 1;
        const bool littleEndian = *reinterpret_cast<const char*>(&probe) == 1;
        words = image.bits_per_pixel == 32 && image.format == ZPixmap &&
                (image.byte_order == LSBFirst) == littleEndian;
    }
    uint32_t at(int x, int y) const {
        unsigned long pixel;
        if (words) {
            uint32_t word;
            // Rows are bytes_per_line apart, which can be more than 4 * width because of padding.
            // The cast keeps the row offset from overflowing an int, and memcpy needs no alignment
            // of the data.
            std::memcpy(&word, image.data + static_cast<size_t>(y) * image.bytes_per_line + 4 * x, 4);
            pixel = word;
        } else {
            pixel = XGetPixel(const_cast<XImage*>(&image), x, y);
        }
        // Red goes to the low byte, as rgb() does it. With masks 0xff0000, 0xff00 and 0xff, the
        // pixel 0x112233 has red 0x11, green 0x22 and blue 0x33 and becomes 0x00332211.
        return red.from(pixel) | green.from(pixel) << 8 | blue.from(pixel) << 16;
    }

private:
    struct Channel {
        unsigned long mask = 0;
        int shift = 0;
        unsigned long top = 1;
        static Channel of(unsigned long mask) {
            Channel channel;
            channel.mask = mask;
            // A zero mask has no lowest set bit, so the loop below would never end. The channel is
            // returned as it is and from() then gives 0 for it. For a mask of 0xF800 the loop
            // stops at shift 11, and top becomes 31.
            if (mask == 0) return channel;
            while (((mask >> channel.shift) & 1) == 0) ++channel.shift;
            channel.top = mask >> channel.shift;
            return channel;
        }
        uint32_t from(unsigned long pixel) const {
            if (mask == 0) return 0u;
            const unsigned long value = (pixel & mask) >> shift;
            // Stretches the channel to 0..255: with top 31, a value of 31 gives 255 and 16 gives
            // 16 * 255 / 31 = 131. An 8-bit channel skips the multiplication and division, which
            // would change nothing.
            return static_cast<uint32_t>(top == 255 ? value : value * 255 / top);
        }
    };
    // Only a reference, so the image must outlive any reading; screenshot destroys it after the
    // last at().
    const XImage& image;
    Channel red, green, blue;
    bool words = false;
};

// Field must include its colon and is matched only at the start of a line, so
// "voluntary_ctxt_switches:" does not match the "nonvoluntary_" line. strtol skips the blanks and
// stops at a unit: "VmHWM:   5120 kB" gives 5120. A file that cannot be opened and a missing field
// both give -1.
long statusField(const std::string& path, const char* field) {
    std::ifstream file(path);
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(file, line))
        if (line.compare(0, length, field) == 0)
            return std::strtol(line.c_str() + length, nullptr, 10);
    return -1;
}

}  // namespace

bool matchesOnGrid(const Picture& shot, const Picture& picture) {
    if (shot.width < picture.width || shot.height < picture.height) return false;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            // Multiplying before dividing makes i = 8 land exactly on the last column. A width of
            // 100 samples columns 0, 12, 24, 37, 49, 61, 74, 86 and 99; a picture narrower than 9
            // pixels just samples some columns twice. The shot is compared from its top-left
            // corner.
            const int x = (picture.width - 1) * i / 8;
            const int y = (picture.height - 1) * j / 8;
            if (shot.at(x, y) != picture.at(x, y)) return false;
        }
    return true;
}

bool waitUntil(int timeoutMs, const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The check comes before the deadline test, so a time-out of 0 still tries once and a
        // condition met during the last sleep is still seen. The whole wait can overrun by a sleep
        // and the time done() takes.
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        sleepFor(10);
    }
}

// --- XServer ------------------------------------------------------------

void XServer::kill() {
    // The connection must close before the server dies: Xlib ends the whole process when it finds
    // a connection broken.
    if (connection != nullptr) XCloseDisplay(connection);
    connection = nullptr;
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Once reaped, the number may be given to another process, so it is forgotten and the
    // destructor sends it nothing.
    pid = -1;
}

XServer::~XServer() {
    if (connection != nullptr) XCloseDisplay(connection);
    // After connect the pid is still -1, so a server that was only joined gets no signal. A server
    // started here gets SIGTERM first, to shut down by itself, and SIGKILL if it has not ended
    // after two seconds.
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status = 0;
        if (!waitUntil(2000, [&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
            ::kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
}

bool XServer::start(const std::string& screen, const std::vector<std::string>& options) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        reason = "no pipe";
        return false;
    }
    pid = fork();
    if (pid == 0) {
        becomeChild(-1, -1);
        // Both pipe ends are close-on-exec, but dup gives a copy without that flag, and the copy's
        // number is what Xvfb is told to write to.
        const std::string fd = std::to_string(dup(ready[1]));  // the copy survives exec
        std::vector<std::string> words = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp",
                                          "-noreset"};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> arguments;
        // These pointers lead into the strings of words, so words must not change from here on.
        for (std::string& word : words) arguments.push_back(word.data());
        arguments.push_back(nullptr);
        execvp("Xvfb", arguments.data());
        // Reached only if exec failed. _exit skips the exit handlers and stdio buffers the child
        // copied from the test, which would otherwise run or be written twice.
        _exit(127);
    }
    // With the parent's write end closed, an Xvfb that dies early brings the read below to end of
    // file at once, instead of leaving the loop to wait out its ten seconds.
    close(ready[1]);
    if (pid < 0) {
        close(ready[0]);
        reason = "cannot fork";
        return false;
    }
    // Xvfb writes its display number and a newline once it accepts clients.
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        pollfd wait{ready[0], POLLIN, 0};
        if (poll(&wait, 1, millisecondsLeft(deadline)) <= 0) break;
        char c;
        if (read(ready[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(ready[0]);
    // Empty when Xvfb ended, could not be executed, or wrote nothing in time. The pid is kept on
    // this path, so the destructor still ends and reaps the child.
    if (number.empty()) {
        reason = "Xvfb did not start (is the xvfb package installed?)";
        return false;
    }
    name = ":" + number;
    toleratesVanishedWindows();
    connection = XOpenDisplay(name.c_str());
    if (connection == nullptr) {
        reason = "cannot connect to Xvfb on " + name;
        return false;
    }
    int event, error, major, minor;
    if (!XTestQueryExtension(connection, &event, &error, &major, &minor)) {
        reason = "Xvfb has no XTEST extension";
        return false;
    }
    return true;
}

bool XServer::connect(const std::string& display) {
    // Getenv gives null when DISPLAY is unset, and a std::string must not be built from null,
    // hence the check on the next line. The name is kept because mergeResources and
    // setKeyboardLayout pass it to the tools they run.
    const char* chosen = display.empty() ? std::getenv("DISPLAY") : display.c_str();
    name = chosen != nullptr ? chosen : "";
    toleratesVanishedWindows();
    connection = XOpenDisplay(name.c_str());
    if (connection == nullptr) {
        reason = "cannot open the display " + name;
        return false;
    }
    int event, error, major, minor;
    if (!XTestQueryExtension(connection, &event, &error, &major, &minor)) {
        reason = "the display " + name + " has no XTEST extension";
        return false;
    }
    return true;
}

bool XServer::mergeResources(const std::string& resources) {
    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        becomeChild(-1, -1);
        // Has to follow becomeChild, which has just put /dev/null on descriptor 0.
        dup2(input[0], 0);
        execlp("xrdb", "xrdb", "-display", name.c_str(), "-nocpp", "-merge", "-",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    const bool written =
        write(input[1], resources.data(), resources.size()) == static_cast<ssize_t>(resources.size());
    // Must come before waitpid: xrdb reads its input to the end, so with this end open it would
    // wait for more while the test waited for it.
    close(input[1]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return false;
    return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string XServer::windowTitle(Window window) {
    std::string title;
    char* windowName = nullptr;
    // XFetchName gives 0 when the window has no WM_NAME, which leads to the UTF-8 property below.
    // With neither, the title returned is empty.
    if (XFetchName(connection, window, &windowName) && windowName != nullptr) {
        title = windowName;
        XFree(windowName);
        return title;
    }
    // Some programs (weston's X11 backend) name their window in UTF-8 only.
    Atom type;
    int format;
    unsigned long length = 0, after = 0;
    unsigned char* data = nullptr;
    // The length limit counts 32-bit units, so 1024 allows up to 4096 bytes of title. The data is
    // freed even when its format is not the 8-bit one expected.
    if (XGetWindowProperty(connection, window, XInternAtom(connection, "_NET_WM_NAME", False), 0,
                           1024, False, XInternAtom(connection, "UTF8_STRING", False), &type,
                           &format, &length, &after, &data) == Success &&
        data != nullptr) {
        if (format == 8) title.assign(reinterpret_cast<char*>(data), length);
        XFree(data);
    }
    return title;
}

Window XServer::findWindow(const std::string& title, int timeoutMs) {
    // A std::function rather than auto, because the lambda calls itself by name. A child is tested
    // before its own descendants, and siblings come in XQueryTree's order, bottom of the stack
    // first. A window that vanished makes XQueryTree fail, which ends only that branch.
    std::function<Window(Window)> search = [&](Window under) -> Window {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(connection, under, &root, &parent, &children, &count)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(connection, children[i], &attributes) &&
                attributes.map_state == IsViewable && windowTitle(children[i]) == title)
                found = children[i];
            if (found == 0) found = search(children[i]);
        }
        if (children != nullptr) XFree(children);
        return found;
    };
    Window found = 0;
    waitUntil(timeoutMs, [&] { return (found = search(DefaultRootWindow(connection))) != 0; });
    return found;
}

void XServer::watchMaps() {
    XSelectInput(connection, DefaultRootWindow(connection), SubstructureNotifyMask);
    // The round trip makes sure the server has taken the selection before this returns, so a
    // program started next cannot map its window unnoticed.
    XSync(connection, False);
}

Window XServer::waitForMap(const std::string& title, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The queue is emptied before polling because events Xlib has already read no longer make
        // the socket readable. The round trips in windowTitle can themselves bring in more events.
        // Events that do not match are dropped, so a later call will not see them.
        while (XPending(connection) > 0) {
            XEvent event;
            XNextEvent(connection, &event);
            if (event.type == MapNotify && windowTitle(event.xmap.window) == title) return event.xmap.window;
        }
        const int left = millisecondsLeft(deadline);
        if (left <= 0) return 0;
        pollfd wait{ConnectionNumber(connection), POLLIN, 0};
        poll(&wait, 1, left);
    }
}

void XServer::size(Window window, int& width, int& height) {
    XWindowAttributes attributes;
    // Zeroed first, so a window that is gone reports 0 x 0, and screenshot(window) then returns an
    // empty picture without asking for an image.
    width = height = 0;
    if (!XGetWindowAttributes(connection, window, &attributes)) return;
    width = attributes.width;
    height = attributes.height;
}

bool XServer::sizeLimits(Window window, int& minWidth, int& minHeight, int& maxWidth,
                         int& maxHeight) {
    XSizeHints hints;
    long supplied = 0;
    if (!XGetWMNormalHints(connection, window, &hints, &supplied)) return false;
    // Both limits must be set; on either false return the four outputs are left as they were.
    if ((hints.flags & PMinSize) == 0 || (hints.flags & PMaxSize) == 0) return false;
    minWidth = hints.min_width;
    minHeight = hints.min_height;
    maxWidth = hints.max_width;
    maxHeight = hints.max_height;
    return true;
}

void XServer::movePointer(Window window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child;
    // XTest motion takes positions on the root window, so the window's own coordinates are
    // converted first, using where the window is at this moment.
    XTranslateCoordinates(connection, window, DefaultRootWindow(connection), x, y, &rootX, &rootY,
                          &child);
    moveRoot(rootX, rootY);
}

void XServer::moveRoot(int x, int y) {
    XTestFakeMotionEvent(connection, DefaultScreen(connection), x, y, CurrentTime);
    XSync(connection, False);
}

void XServer::parkPointer() {
    const Screen* screen = DefaultScreenOfDisplay(connection);
    // Coordinates start at 0, so on a 1024 x 768 screen this is (1023, 767).
    moveRoot(WidthOfScreen(screen) - 1, HeightOfScreen(screen) - 1);
}

void XServer::button(unsigned button, bool down) {
    XTestFakeButtonEvent(connection, button, down ? True : False, CurrentTime);
    XSync(connection, False);
}

void XServer::click(unsigned which) {
    button(which, true);
    button(which, false);
}

void XServer::key(unsigned long keysym, bool down) {
    // Finds the key that carries the keysym at any shift level, and presses no modifier: the
    // keysyms for "a" and "A" on one key press it in the same way. A capital needs Shift held by
    // the caller.
    const KeyCode code = XKeysymToKeycode(connection, keysym);
    XTestFakeKeyEvent(connection, code, down ? True : False, CurrentTime);
    XSync(connection, False);
}

void XServer::tap(unsigned long keysym) {
    key(keysym, true);
    key(keysym, false);
}

void XServer::keycode(unsigned code, bool down) {
    XTestFakeKeyEvent(connection, code, down ? True : False, CurrentTime);
    XSync(connection, False);
}

void XServer::tapKeycode(unsigned code) {
    keycode(code, true);
    keycode(code, false);
}

unsigned XServer::keycodeOf(unsigned long keysym) { return XKeysymToKeycode(connection, keysym); }

void XServer::autoRepeat(bool on) {
    // Left uninitialised on purpose of the call: Xlib reads only the fields named in the mask,
    // here just the auto-repeat mode.
    XKeyboardControl control;
    control.auto_repeat_mode = on ? AutoRepeatModeOn : AutoRepeatModeOff;
    XChangeKeyboardControl(connection, KBAutoRepeatMode, &control);
    XSync(connection, False);
}

bool XServer::setKeyboardLayout(const std::string& arguments) {
    // The command goes through the shell, which splits arguments into words, so "-layout fr"
    // arrives as two. The name is filled in by start or connect, which must have run.
    const std::string command = "setxkbmap -display " + name + " " + arguments;
    return std::system(command.c_str()) == 0;
}

void XServer::focus(Window window) {
    // The window must be viewable: X answers BadMatch otherwise, which ignoreVanishedWindows
    // passes on to the earlier handler. If the window goes away later, the focus reverts to the
    // pointer root.
    XSetInputFocus(connection, window, RevertToPointerRoot, CurrentTime);
    XSync(connection, False);
}

Picture XServer::screenshot(Window window) {
    int width, height;
    size(window, width, height);
    return screenshot(window, 0, 0, width, height);
}

Picture XServer::screenshot(Window window, int x, int y, int width, int height) {
    Picture picture;
    if (width <= 0 || height <= 0) return picture;
    XImage* image = XGetImage(connection, window, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    // A window destroyed in the meantime ends up here, its BadWindow having been swallowed, and
    // the caller gets a picture without pixels.
    if (image == nullptr) return picture;
    const PixelReader reader(*image);
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            picture.pixels[static_cast<size_t>(row) * width + column] = reader.at(column, row);
    XDestroyImage(image);
    return picture;
}

uint32_t XServer::pixel(Window window, int x, int y) {
    const Picture one = screenshot(window, x, y, 1, 1);
    // The value ~0u cannot be mistaken for a colour, because PixelReader leaves the top byte 0.
    return one.pixels.empty() ? ~0u : one.pixels[0];
}

bool XServer::sendCloseRequest(Window window) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client has selected.
    const bool sent = XSendEvent(connection, window, False, NoEventMask, &event) != 0;
    XSync(connection, False);
    return sent;
}

// --- Weston -------------------------------------------------------------

namespace {
// The destructor's list of files to unlink spells this name out, with its lock file, so the two
// must change together.
constexpr char kWestonSocket[] = "noughts-test";
}

Weston::~Weston() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        if (!waitUntil(3000, [&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    // The folder goes only after weston has ended, and its files first, since rmdir removes only
    // an empty directory. Without a folder the names would point into the root directory. Files
    // weston never made just make unlink fail.
    if (!folder.empty()) {
        for (const char* name : {"/weston.ini", "/weston.log", "/noughts-test", "/noughts-test.lock"})
            unlink((folder + name).c_str());
        rmdir(folder.c_str());
    }
}

bool Weston::start(int width, int height, int scale, const std::string& display) {
    // A writable array, because mkdtemp replaces the X's in place. The folder it makes is open to
    // its owner only, as a runtime folder has to be.
    char pattern[] = "/tmp/noughts-weston.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        reason = "no runtime folder";
        return false;
    }
    folder = pattern;
    // No panel, a background no screen of the game uses, no animations (a
    // fading or zooming window is not what the program drew), and a pointer
    // of the size the programs are given (24 pixels a side at scale 1).
    std::ofstream(folder + "/weston.ini")
        << "[core]\nidle-time=0\n[shell]\npanel-position=none\nbackground-color=0xff204060\n"
           "animation=none\nstartup-animation=none\nfocus-animation=none\ncursor-size=24\n";
    const std::string backend =
        display.empty() ? "--backend=headless-backend.so" : "--backend=x11-backend.so";
    const std::string config = "--config=" + folder + "/weston.ini";
    const std::string socket = std::string("--socket=") + kWestonSocket;
    const std::string log = "--log=" + folder + "/weston.log";
    const std::string size[] = {"--width=" + std::to_string(width),
                                "--height=" + std::to_string(height),
                                "--scale=" + std::to_string(scale)};
    // The stream that wrote weston.ini was a temporary, closed at the end of its statement, so the
    // file is complete before weston can read it.
    pid = fork();
    if (pid == 0) {
        becomeChild(-1, -1);
        // These changes come after the fork and so touch only the child's environment, not the
        // test's.
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        if (display.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", display.c_str(), 1);
        execlp("weston", "weston", backend.c_str(), "--use-pixman", socket.c_str(), config.c_str(), log.c_str(),
               size[0].c_str(), size[1].c_str(), size[2].c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) {
        reason = "cannot fork";
        return false;
    }
    const std::string path = folder + "/" + kWestonSocket;
    int status = 0;
    const bool up = waitUntil(10000, [&] {
        // An early exit also returns true, to stop the wait at once, and sets pid to -1 both to
        // tell it apart from the socket appearing and to keep the destructor from signalling a
        // reaped child.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return true;
        }
        return access(path.c_str(), F_OK) == 0;
    });
    if (!up || pid < 0) {
        reason = "weston did not start (is the weston package installed?)";
        return false;
    }
    return true;
}

std::vector<std::string> Weston::environment() const {
    // Process::start filters the first two names out of the inherited environment but adds its
    // extra settings afterwards, so these values take effect. The cursor size matches the one in
    // weston.ini.
    return {"XDG_RUNTIME_DIR=" + folder, std::string("WAYLAND_DISPLAY=") + kWestonSocket,
            "XCURSOR_SIZE=24"};
}

// --- Process ------------------------------------------------------------

Process::~Process() {
    // After waitForExit has reaped the child, pid still holds its old number, so ended is what
    // prevents a signal to an unrelated process.
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (outFd >= 0) close(outFd);
    if (errFd >= 0) close(errFd);
}

bool Process::start(const std::string& path, const std::string& directory,
                    const std::string& display, const std::vector<std::string>& extra) {
    std::vector<std::string> settings;
    // Any display the test itself runs on is kept out of reach.
    const char* const hidden[] = {
        "DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "SDL_VIDEODRIVER=", "NOUGHTS_SCALE="};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        bool keep = true;
        // The prefixes end in "=", so only the exact names are dropped: "DISPLAY=" removes neither
        // "WAYLAND_DISPLAY=..." nor a longer name that starts with DISPLAY.
        for (const char* prefix : hidden)
            keep = keep && std::strncmp(*entry, prefix, std::strlen(prefix)) != 0;
        if (keep) settings.emplace_back(*entry);
    }
    if (!display.empty()) settings.push_back("DISPLAY=" + display);
    settings.insert(settings.end(), extra.begin(), extra.end());
    std::vector<char*> environment;
    // The pointers are taken only after the last insertion, since a growing vector moves its
    // strings and would leave them dangling.
    for (std::string& setting : settings) environment.push_back(setting.data());
    environment.push_back(nullptr);
    std::string program = path;
    char* arguments[] = {program.data(), nullptr};

    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) return false;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return false;
    }
    pid = fork();
    if (pid == 0) {
        becomeChild(outPipe[1], errPipe[1]);
        becomePlayersProgram();
        // A failure from here on is in the child, when start has already gone its own way: it
        // shows as exit status 126 for the directory, or 127 for the exec, through waitForExit.
        if (chdir(directory.c_str()) != 0) _exit(126);
        execve(program.c_str(), arguments, environment.data());
        _exit(127);
    }
    // While the test held a write end, reading would never reach the end of output after the
    // program exits.
    close(outPipe[1]);
    close(errPipe[1]);
    outFd = outPipe[0];
    errFd = errPipe[0];
    // Lets drain stop when the pipe is empty instead of blocking while the program runs. Stdout
    // can stay blocking, because readLine polls before it reads.
    fcntl(errFd, F_SETFL, O_NONBLOCK);
    return pid > 0;
}

void Process::drain(int fd, std::string& into) {
    char chunk[4096];
    ssize_t got;
    while ((got = read(fd, chunk, sizeof chunk)) > 0) into.append(chunk, static_cast<size_t>(got));
}

// One read may bring several lines, so the surplus waits in out: "a\nb\nc" yields "a", then "b",
// and "c" stays there until its newline comes. Buffered lines are served before polling, so they
// are returned even with a time-out of 0.
bool Process::readLine(std::string& line, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const size_t end = out.find('\n');
        if (end != std::string::npos) {
            line = out.substr(0, end);
            out.erase(0, end + 1);
            return true;
        }
        pollfd wait{outFd, POLLIN, 0};
        if (poll(&wait, 1, millisecondsLeft(deadline)) <= 0) return false;
        char chunk[4096];
        const ssize_t got = read(outFd, chunk, sizeof chunk);
        if (got <= 0) return false;
        out.append(chunk, static_cast<size_t>(got));
    }
}

bool Process::waitForLine(const std::string& expected, int timeoutMs,
                          std::vector<std::string>* skipped) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    // One deadline covers the whole wait, so each further line gets only the time that is left.
    // Lines passed over are used up, and skipped is added to without being cleared.
    while (readLine(line, millisecondsLeft(deadline))) {
        if (line == expected) return true;
        if (skipped != nullptr) skipped->push_back(line);
    }
    return false;
}

std::string Process::errorOutput() {
    // Adds what is new to err, so each call returns the full text and not just the latest part.
    drain(errFd, err);
    return err;
}

bool Process::waitForExit(int timeoutMs) {
    // A child can be reaped only once; later calls must answer from the stored result, as waitpid
    // would no longer return its pid.
    if (ended) return true;
    int status = 0;
    if (!waitUntil(timeoutMs, [&] { return waitpid(pid, &status, WNOHANG) == pid; })) return false;
    ended = true;
    // A program killed by SIGSEGV, signal 11, gives 139.
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

long Process::contextSwitches() const {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = opendir(tasks.c_str());
    if (directory == nullptr) return -1;
    long sum = 0;
    while (dirent* entry = readdir(directory)) {
        // Skips "." and ".."; the other entries are thread numbers.
        if (entry->d_name[0] == '.') continue;
        const std::string status = tasks + "/" + entry->d_name + "/status";
        const long voluntary = statusField(status, "voluntary_ctxt_switches:");
        const long involuntary = statusField(status, "nonvoluntary_ctxt_switches:");
        // A thread that ended after being listed reads as -1 and is left out. Counts of ended
        // threads drop out of the sum, so a later total can be lower than an earlier one.
        if (voluntary >= 0) sum += voluntary;
        if (involuntary >= 0) sum += involuntary;
    }
    closedir(directory);
    return sum;
}

long Process::peakMemoryKb() const {
    // Ask while the process runs: an ended one has no VmHWM line, and the result is then -1.
    return statusField("/proc/" + std::to_string(pid) + "/status", "VmHWM:");
}
