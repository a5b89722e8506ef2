// The X side of the Wine window tests: a command-line front end over the X helper library (x_harness.h).
//
// Usage: xwin COMMAND ARGS... on $DISPLAY; exit status 0 when the check holds
// or the action was done, 1 when it does not hold, 2 on a usage or X fault.
// Colours are written RRGGBB, in hexadecimal.
//   find TITLE MS          prints the id of the first viewable window named
//                          TITLE (searched depth-first), waiting up to MS
//   size WIN               prints "WIDTH HEIGHT" of the window
//   black WIN              holds when every pixel of the window is black
//   same WIN PNG           holds when the window shows the picture at (0, 0)
//                          exactly (over black; the rest of the window not read)
//   similar WIN PNG PCT    holds when at least PCT percent of the picture's
//                          pixels show on the window unchanged
//   count WIN RRGGBB       prints how many pixels have that colour; holds if any
//   pixel WIN X Y          prints the colour of that pixel
//   wait-black WIN MS, wait-same WIN PNG MS, wait-similar WIN PNG PCT MS,
//   wait-count WIN RRGGBB MS, wait-count-none WIN RRGGBB MS, wait-pixel WIN X Y RRGGBB MS,
//   wait-scaled WIN PNG S MS (every S x S block of the window is the
//                          picture's pixel there)
//                          the same checks, retried every 10 ms for up to MS
//   shot WIN FILE          writes the window's pixels as a PNG
//   move WIN X Y           moves the pointer to (X, Y) of the window, through XTest
//   park                   moves the pointer to the screen's bottom-right corner
//   click WIN X Y          moves there and clicks the left button
//   button N               presses and releases pointer button N where the pointer is
//   down N, up N           presses, or releases, pointer button N where the pointer is
//   clicks WIN X Y N       N left clicks there, 2 ms apart, as fast as a person never could
//   key WIN KEYSYM         gives the window the focus and taps the key
//   keycode WIN N          the same with the key of X keycode N, whatever it means
//   hold WIN KEYSYM MS     gives the window the focus and holds the key down for
//                          MS with the server's auto-repeat on
//   chord WIN MOD KEYSYM   the same with the modifier key MOD held down
//   close WIN              sends WM_PROTOCOLS / WM_DELETE_WINDOW, as a window
//                          manager does for the close box
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture_file.h"
#include "x_harness.h"

namespace {

constexpr int kHolds = 0, kFails = 1, kFault = 2;

int fault(const std::string& what) {
    std::fprintf(stderr, "xwin: %s\n", what.c_str());
    return kFault;
}

Window windowOf(const std::string& text) { return static_cast<Window>(std::strtoul(text.c_str(), nullptr, 0)); }
int number(const std::string& text) { return std::atoi(text.c_str()); }

// RRGGBB to a Picture's 0x00BBGGRR, and back.
uint32_t colourOf(const std::string& text) {
    const unsigned long rrggbb = std::strtoul(text.c_str(), nullptr, 16);
    return rgb(static_cast<int>(rrggbb >> 16 & 0xFF), static_cast<int>(rrggbb >> 8 & 0xFF),
               static_cast<int>(rrggbb & 0xFF));
}
std::string textOf(uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
    return text;
}

// A check of the window: kHolds, kFails, or kFault.
class Checks {
public:
    Checks(XServer& server, Window window) : server(server), window(window) {}

    int black() {
        const Picture shot = server.screenshot(window);
        if (shot.pixels.empty()) return kFault;
        return shot.allBlack() ? kHolds : kFails;
    }

    // At least percent of the picture's pixels on the window at (0, 0); 100: all of them.
    int similar(const std::string& path, double percent) {
        Picture picture;
        if (!readPicture(path, picture)) return kFault;
        const Picture shot = server.screenshot(window);
        if (shot.pixels.empty()) return kFault;
        long equal = 0;
        if (shot.width >= picture.width && shot.height >= picture.height)
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x) equal += shot.at(x, y) == picture.at(x, y);
        const long all = static_cast<long>(picture.width) * picture.height;
        const bool holds = percent >= 100.0 ? equal == all : equal >= all * percent / 100.0;
        return holds ? kHolds : kFails;
    }

    // Every scale x scale block of the window at (0, 0) is the picture's pixel there.
    int scaled(const std::string& path, int scale) {
        Picture picture;
        if (!readPicture(path, picture)) return kFault;
        const Picture shot = server.screenshot(window);
        if (shot.pixels.empty()) return kFault;
        bool holds = scale >= 1 && shot.width >= picture.width * scale && shot.height >= picture.height * scale;
        for (int y = 0; holds && y < picture.height * scale; ++y)
            for (int x = 0; holds && x < picture.width * scale; ++x)
                holds = shot.at(x, y) == picture.at(x / scale, y / scale);
        return holds ? kHolds : kFails;
    }

    // How many pixels have the colour; -1 on a fault.
    long count(uint32_t colour) {
        const Picture shot = server.screenshot(window);
        if (shot.pixels.empty()) return -1;
        long n = 0;
        for (uint32_t p : shot.pixels) n += p == colour;
        return n;
    }

private:
    // The picture is read once, not on every retry of a wait.
    bool readPicture(const std::string& path, Picture& picture) {
        if (path != readPath) {
            readPath.clear();
            if (!readPng(path, read)) {
                fault("cannot read the picture " + path);
                return false;
            }
            readPath = path;
        }
        picture = read;
        return true;
    }

    XServer& server;
    Window window;
    std::string readPath;
    Picture read;
};

// Focuses the window, then gives the key time to reach it.
void focusFor(XServer& server, Window window) {
    server.focus(window);
    sleepFor(50);
}

int run(XServer& server, const std::vector<std::string>& a) {
    const std::string& command = a[0];
    const size_t n = a.size();
    if (command == "find" && n == 3) {
        const Window found = server.findWindow(a[1], number(a[2]));
        if (found == 0) return kFails;
        std::printf("0x%lx\n", static_cast<unsigned long>(found));
        return kHolds;
    }
    if (command == "park" && n == 1) {
        server.parkPointer();
        return kHolds;
    }
    if ((command == "button" || command == "down" || command == "up") && n == 2) {
        const unsigned button = static_cast<unsigned>(number(a[1]));
        if (command != "up") server.button(button, true);
        if (command == "button") sleepFor(30);
        if (command != "down") server.button(button, false);
        return kHolds;
    }
    if (n < 2) return fault("unknown command or wrong arguments");

    const Window window = windowOf(a[1]);
    Checks checks(server, window);
    if (command == "size" && n == 2) {
        int width = 0, height = 0;
        server.size(window, width, height);
        if (width <= 0) return kFault;
        std::printf("%d %d\n", width, height);
        return kHolds;
    }
    if (command == "black" && n == 2) return checks.black();
    if (command == "same" && n == 3) return checks.similar(a[2], 100.0);
    if (command == "similar" && n == 4) return checks.similar(a[2], std::atof(a[3].c_str()));
    if (command == "pixel" && n == 4) {
        const uint32_t colour = server.pixel(window, number(a[2]), number(a[3]));
        if (colour == ~0u) return kFault;
        std::printf("%s\n", textOf(colour).c_str());
        return kHolds;
    }
    if (command == "count" && n == 3) {
        const long count = checks.count(colourOf(a[2]));
        if (count < 0) return kFault;
        std::printf("%ld\n", count);
        return count > 0 ? kHolds : kFails;
    }
    if (command.compare(0, 5, "wait-") == 0 && n >= 3) {
        auto check = [&]() -> int {
            if (command == "wait-black" && n == 3) return checks.black();
            if (command == "wait-same" && n == 4) return checks.similar(a[2], 100.0);
            if (command == "wait-similar" && n == 5) return checks.similar(a[2], std::atof(a[3].c_str()));
            if (command == "wait-scaled" && n == 5) return checks.scaled(a[2], number(a[3]));
            if (command == "wait-pixel" && n == 6)
                return server.pixel(window, number(a[2]), number(a[3])) == colourOf(a[4]) ? kHolds : kFails;
            if (command == "wait-count" && n == 4) return checks.count(colourOf(a[2])) > 0 ? kHolds : kFails;
            if (command == "wait-count-none" && n == 4)
                return checks.count(colourOf(a[2])) == 0 ? kHolds : kFails;
            return fault("bad wait command");
        };
        int status = kFails;
        waitUntil(number(a[n - 1]), [&] { return (status = check()) != kFails; });
        return status;
    }
    if (command == "shot" && n == 3) {
        const Picture shot = server.screenshot(window);
        return !shot.pixels.empty() && writePng(a[2], shot) ? kHolds : kFault;
    }
    if (command == "move" && n == 4) {
        server.movePointer(window, number(a[2]), number(a[3]));
        return kHolds;
    }
    if (command == "click" && n == 4) {
        server.movePointer(window, number(a[2]), number(a[3]));
        sleepFor(30);
        server.button(1, true);
        sleepFor(30);
        server.button(1, false);
        return kHolds;
    }
    if (command == "clicks" && n == 5) {
        server.movePointer(window, number(a[2]), number(a[3]));
        for (int i = number(a[4]); i > 0; --i) {
            server.button(1, true);
            sleepFor(2);
            server.button(1, false);
            sleepFor(2);
        }
        return kHolds;
    }
    if ((command == "key" && n == 3) || (command == "keycode" && n == 3) || (command == "hold" && n == 4)) {
        const unsigned code = command == "keycode" ? static_cast<unsigned>(number(a[2]))
                                                   : server.keycodeOf(XStringToKeysym(a[2].c_str()));
        if (code == 0) return fault("unknown key " + a[2]);
        focusFor(server, window);
        if (command == "hold") server.autoRepeat(true);
        server.keycode(code, true);
        sleepFor(command == "hold" ? number(a[3]) : 30);
        server.keycode(code, false);
        return kHolds;
    }
    if (command == "chord" && n == 4) {
        const unsigned modifier = server.keycodeOf(XStringToKeysym(a[2].c_str()));
        const unsigned code = server.keycodeOf(XStringToKeysym(a[3].c_str()));
        if (modifier == 0 || code == 0) return fault("unknown key");
        focusFor(server, window);
        const unsigned sequence[4] = {modifier, code, code, modifier};
        for (int i = 0; i < 4; ++i) {
            server.keycode(sequence[i], i < 2);
            sleepFor(30);
        }
        return kHolds;
    }
    if (command == "close" && n == 2) return server.sendCloseRequest(window) ? kHolds : kFault;
    return fault("unknown command or wrong arguments");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return fault("no command");
    XServer server;
    if (!server.connect()) return fault(server.failure());
    return run(server, std::vector<std::string>(argv + 1, argv + argc));
}
