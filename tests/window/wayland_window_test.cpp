// The built game under weston: natively on Wayland where a compositor with a seat runs, drawn at
// the output's scale, and played by the keyboard alone; where SDL's Wayland driver cannot start,
// X11 or one line and status 1.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_driver.h"
#include "keyboard_play.h"

namespace {

using namespace layout;

const std::string kProgram = DRIVEN_PROGRAM;
const std::string kSourceDir = SOURCE_DIR;

constexpr int kScreenMs = 3000;
constexpr uint32_t kBackground = rgb(32, 64, 96);  // Weston's, as the harness sets it

// --- Where SDL's Wayland driver cannot start -----------------------------------

enum class Compositor { headless, none };

struct FallbackCase {
    const char* name;
    Compositor compositor;
    bool x11;  // DISPLAY leads to an X server
};

class NoUsableWayland : public ::testing::TestWithParam<FallbackCase> {};

// Weston's headless backend has no seat, under which SDL 2.26's Wayland
// driver crashes inside SDL_Init; a socket without a compositor is refused.
TEST_P(NoUsableWayland, RunsOnX11OrSaysSoInOneLine) {
    const FallbackCase& row = GetParam();
    Weston weston;
    std::vector<std::string> environment = {"XDG_RUNTIME_DIR=/nonexistent",
                                            "WAYLAND_DISPLAY=noughts-no-compositor"};
    if (row.compositor == Compositor::headless) {
        if (!weston.start(1024, 768, 1, "")) GTEST_SKIP() << weston.failure();
        environment = weston.environment();
    }
    XServer server;
    if (row.x11 && !server.start()) GTEST_SKIP() << server.failure();
    Process program;
    ASSERT_TRUE(program.start(kProgram, kSourceDir, row.x11 ? server.displayName() : "",
                              environment));
    if (row.x11) {
        EXPECT_NE(server.findWindow("noughts", kStartMs), 0u)
            << "no window on X11; stderr: " << program.errorOutput();
        EXPECT_FALSE(program.waitForExit(0)) << "ended with " << program.status();
        return;
    }
    ASSERT_TRUE(program.waitForExit(kStartMs)) << "still running without a usable display";
    EXPECT_EQ(program.status(), 1);
    const std::string error = program.errorOutput();
    EXPECT_EQ(error.find("noughts: cannot open a window: "), 0u) << error;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << "not one line: " << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoUsableWayland,
    ::testing::Values(FallbackCase{"SeatlessCompositorAlone", Compositor::headless, false},
                      FallbackCase{"SeatlessCompositorBesideX11", Compositor::headless, true},
                      FallbackCase{"NoCompositorAlone", Compositor::none, false},
                      FallbackCase{"NoCompositorBesideX11", Compositor::none, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Natively on Wayland --------------------------------------------------------

// The black rectangle of the shot: the rows whose longest run of pure black
// is at least minimum pixels long, and that run in the first of them. (The
// title bar's letters and its lower edge have black pixels too.)
Rect blackArea(const Picture& shot, int minimum) {
    Rect box{0, -1, -1, -1};
    for (int y = 0; y < shot.height; ++y) {
        int runStart = 0, bestStart = 0, best = 0;
        for (int x = 0; x <= shot.width; ++x) {
            if (x < shot.width && shot.at(x, y) == 0) continue;
            if (x - runStart > best) {
                best = x - runStart;
                bestStart = runStart;
            }
            runStart = x + 1;
        }
        if (best < minimum) continue;
        if (box.top < 0) box = {bestStart, y, bestStart + best - 1, y};
        box.bottom = y;
    }
    return box;
}

// The width x height game pixels at (left, top) of the output, each taken
// from a scale x scale block; false unless every block is one colour.
bool gamePicture(const Picture& output, int left, int top, int scale, Picture& game) {
    game.width = kWidth;
    game.height = kHeight;
    game.pixels.assign(static_cast<size_t>(kWidth) * kHeight, 0);
    if (left < 0 || top < 0 || left + kWidth * scale > output.width ||
        top + kHeight * scale > output.height)
        return false;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t colour = output.at(left + x * scale, top + y * scale);
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    if (output.at(left + x * scale + dx, top + y * scale + dy) != colour) return false;
            game.pixels[static_cast<size_t>(y) * kWidth + x] = colour;
        }
    return true;
}

struct NativeCase {
    const char* name;
    int scale;
};

// Weston's X11 backend in a private Xvfb gives the compositor a seat that
// XTest drives; DISPLAY leads to the same Xvfb, as Xwayland's would.
class WestonSession : public ::testing::Test {
protected:
    // Xvfb, weston at this scale in it, and the game on weston, with these
    // settings ("NAME=value") added to its environment.
    void startAt(int outputScale, const std::vector<std::string>& settings = {}) {
        scale = outputScale;
        const std::string screen =
            std::to_string(1024 * scale) + "x" + std::to_string(768 * scale) + "x24";
        if (!server.start(screen)) GTEST_SKIP() << server.failure();
        if (!weston.start(1024, 768, scale, server.displayName())) GTEST_SKIP() << weston.failure();
        output = server.findWindow(Weston::kWindowTitle, kStartMs);
        ASSERT_NE(output, 0u) << "weston shows no output window";
        server.moveRoot(0, 0);  // over the background, away from where windows are placed
        // Weston's X window holds the X keyboard from before the game starts:
        // weston takes the keyboard from the Wayland window it has activated
        // when its own X window loses and regains the X focus (keys sent just
        // then were lost).
        server.focus(output);
        // Weston takes input once its shell has drawn the background.
        ASSERT_TRUE(waitUntil(kStartMs, [&] {
            const Picture shot = server.screenshot(output);
            return shot.width > 0 && shot.at(shot.width - 1, shot.height - 1) == kBackground;
        })) << "weston's shell did not start";
        std::vector<std::string> environment = weston.environment();
        environment.insert(environment.end(), settings.begin(), settings.end());
        ASSERT_TRUE(program.start(kProgram, kSourceDir, server.displayName(), environment));
    }

    // Weston 10 at times drops the pointer's first move after a window
    // appears: its X11 backend takes the move's distance from where X had
    // the pointer, but its pointer stays put, and is off by that distance
    // from then on. So the pointer is sent from the output's top-left pixel
    // into the background's corner, where the game sees nothing of it, until
    // weston draws it there; each time it does not, the move back to that
    // pixel puts weston's pointer (held inside the output) in step with X's.
    void waitUntilWestonTakesMoves() {
        const Point spot = kCornerSpot;
        for (int attempt = 0; attempt < 10; ++attempt) {
            server.movePointer(output, 0, 0);
            server.movePointer(output, spot.x, spot.y);
            if (waitUntil(1000, [&] { return pointerDrawnAt(spot); })) return;
        }
        FAIL() << "weston draws its pointer nowhere it is sent";
    }
    // The pointer at a game position in the game's window, in one move from
    // the corner: weston's entry carries the position, and SDL makes one
    // motion of it, so each call is one message to the game (a second move
    // would queue a second, and that one would end the welcome picture as
    // its second runs out). Waits until weston has drawn its pointer out of
    // the corner.
    void moveTo(int x, int y) {
        server.movePointer(output, client.left + x * scale + scale / 2,
                           client.top + y * scale + scale / 2);
        ASSERT_TRUE(waitUntil(kScreenMs, [&] { return cornerIsBare(); }))
            << "weston still draws its pointer in the corner";
    }
    // The pointer off the game's window, into the corner: waits until weston
    // has drawn it there, since until then a shot may show it over the game.
    void moveAway() {
        server.movePointer(output, kCornerSpot.x, kCornerSpot.y);
        ASSERT_TRUE(waitUntil(kScreenMs, [&] { return pointerDrawnAt(kCornerSpot); }))
            << "weston does not draw its pointer in the corner";
    }

    // The box round what is drawn in the output's top-left corner, which no
    // window covers; an empty box where only the background is.
    Rect cornerDrawing() {
        const Picture corner = server.screenshot(output, 0, 0, kCornerSide, kCornerSide);
        Rect box{kCornerSide, kCornerSide, -1, -1};
        for (int y = 0; y < corner.height; ++y)
            for (int x = 0; x < corner.width; ++x)
                if (corner.at(x, y) != kBackground) {
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                           std::max(box.bottom, y)};
                }
        return box;
    }
    bool cornerIsBare() { return cornerDrawing().right < 0; }
    // Whether weston's pointer is drawn with its hot spot at spot: its
    // picture (up to 64 pixels a side at scale 2, its hot spot near its
    // top-left corner) starts up to 32 pixels above and left of it.
    bool pointerDrawnAt(Point spot) {
        const Rect box = cornerDrawing();
        return box.right >= 0 && box.left <= spot.x && box.left >= spot.x - 32 &&
               box.top <= spot.y && box.top >= spot.y - 32;
    }
    static constexpr int kCornerSide = 256;
    static constexpr Point kCornerSpot{40, 40};

    // Waits for the game's window to show a picture for which done is true;
    // shot is the client area as last read.
    bool waitForGame(const std::function<bool(const Picture&)>& done, int timeoutMs, Picture& game,
                     Picture& shot) {
        return waitUntil(timeoutMs, [&] {
            shot = server.screenshot(output, client.left, client.top, kWidth * scale,
                                     kHeight * scale);
            return gamePicture(shot, 0, 0, scale, game) && done(game);
        });
    }

    // Waits for the first frame, before any input: a black client area of
    // the game's size times the output's scale, with the title bar above it;
    // client is then where it is. shot is the output as last read.
    bool waitForBlackWindow(Picture& shot) {
        return waitUntil(kStartMs, [&] {
            shot = server.screenshot(output);
            client = blackArea(shot, kWidth * scale / 2);
            const int height = client.bottom - client.top + 1;
            client.top = client.bottom + 1 - kHeight * scale;  // below the title bar's edge
            return client.right - client.left + 1 == kWidth * scale && height >= kHeight * scale &&
                   height <= kHeight * scale + scale;
        });
    }

    int scale = 1;
    XServer server;
    Weston weston;
    Process program;
    Window output = 0;
    Rect client{0, 0, -1, -1};  // the game's client area in the output window
};

class NativeWayland : public WestonSession, public ::testing::WithParamInterface<NativeCase> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startAt(GetParam().scale)); }
};

TEST_P(NativeWayland, OpensItsDecoratedWindowAtTheOutputsScaleAndPlays) {
    // The first frame, before any input.
    Picture shot;
    ASSERT_TRUE(waitForBlackWindow(shot)) << "no black " << kWidth * scale << " x " << kHeight * scale
                        << " window; stderr: " << program.errorOutput()
                        << "; screenshot in " << keep(shot, "wayland-first-frame");
    ASSERT_GE(client.top, 8 * scale) << "no room for a title bar";
    // Its title bar, with no input yet: at scale 1 from the left end to the
    // right; at scale 2 its left part only, since libdecor 0.1.1 may draw the
    // bar at half its size there until the window's state next changes.
    const int quarter = client.left + (client.right - client.left) / 4;
    const std::vector<int> along = scale == 1
        ? std::vector<int>{client.left + 4, client.centreX(), client.right - 4}
        : std::vector<int>{client.left + 4 * scale, quarter};
    const bool titled = waitUntil(1000, [&] {
        shot = server.screenshot(output);
        for (int x : along)
            if (shot.at(x, client.top - 4 * scale) == kBackground) return false;
        return true;
    });
    EXPECT_TRUE(titled) << "no title bar; screenshot in " << keep(shot, "wayland-title");
    EXPECT_EQ(server.findWindow("noughts", 0), 0u) << "the game opened an X11 window";

    // The first motion brings the welcome picture, each pixel a block. It
    // stays until the next input, however long the shots take: weston's
    // leave as the pointer goes back to the corner is no message.
    Picture welcome, game;
    ASSERT_TRUE(readPng(kSourceDir + "/source/wel.png", welcome));
    ASSERT_NO_FATAL_FAILURE(waitUntilWestonTakesMoves());
    ASSERT_NO_FATAL_FAILURE(moveTo(100, 100));
    ASSERT_NO_FATAL_FAILURE(moveAway());
    ASSERT_TRUE(waitForGame([&](const Picture& p) { return p.pixels == welcome.pixels; },
                            kScreenMs, game, shot))
        << "no sharp welcome picture in the window at (" << client.left << ", " << client.top
        << "); its client area in " << keep(shot, "wayland-welcome");

    // The next motion brings the setup screen, at once or as the welcome
    // second ends; then a click on Easy, at its position in the output's
    // pixels, frames it.
    ASSERT_NO_FATAL_FAILURE(moveTo(200, 200));
    ASSERT_NO_FATAL_FAILURE(moveAway());
    ASSERT_TRUE(waitForGame([&](const Picture& p) { return p.pixels != welcome.pixels; },
                            kScreenMs, game, shot))
        << "no setup screen; its client area in " << keep(shot, "wayland-setup");
    ASSERT_NO_FATAL_FAILURE(moveTo(kEasy.centreX(), kEasy.centreY()));
    server.click(1);
    ASSERT_NO_FATAL_FAILURE(moveAway());
    EXPECT_TRUE(waitForGame([](const Picture& p) { return p.at(233, 122) == kGreen; }, kScreenMs,
                            game, shot))
        << "Easy is not framed; its client area in " << keep(shot, "wayland-easy");
}

INSTANTIATE_TEST_SUITE_P(Cases, NativeWayland,
                         ::testing::Values(NativeCase{"AtScaleOne", 1}, NativeCase{"AtScaleTwo", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- By the keyboard alone on Wayland -------------------------------------------

// Weston's X11 backend passes the keys XTest sends its window to the Wayland
// window that has its keyboard focus: whole games by keys, at scale 1.
class KeyboardOnWayland : public WestonSession, public ::testing::WithParamInterface<KeyboardCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(pictures.read(kSourceDir));
        // SDL 2.26's Wayland driver and libdecor's plugin leave what they
        // hold at SDL_Quit, the plugin unloaded by then, so that the leak
        // checker, which cannot name it, fails the game's exit; the game's own
        // leaks are checked on X11.
        ASSERT_NO_FATAL_FAILURE(startAt(1, {"ASAN_OPTIONS=detect_leaks=0"}));
    }
    ScreenPictures pictures;
};

TEST_P(KeyboardOnWayland, PlaysAWholeGameToItsResultWithTheFocusRingShowing) {
    Picture shot;
    ASSERT_TRUE(waitForBlackWindow(shot)) << "no black window; stderr: " << program.errorOutput()
                                          << "; screenshot in " << keep(shot, "wayland-keys-first-frame");
    // Weston hands the keys of its X window to the Wayland window it has
    // activated: the keyboard's focus comes to it before the state that
    // libdecor then draws the title bar in its active colour for (an
    // inactive one is grey, 48, 48, 48).
    const uint32_t kActiveTitle = rgb(8, 7, 6);
    ASSERT_TRUE(waitUntil(kStartMs, [&] {
        shot = server.screenshot(output);
        return shot.width > 0 && shot.at(client.left + 4, client.top - 4) == kActiveTitle;
    })) << "the game's window is not active; screenshot in " << keep(shot, "wayland-keys-inactive");
    KeyboardPlayer keys(server, [&] {
        Picture game;
        const Picture area = server.screenshot(output, client.left, client.top, kWidth, kHeight);
        if (!gamePicture(area, 0, 0, 1, game)) game.width = 0;
        return game;
    }, pictures);
    ASSERT_NO_FATAL_FAILURE(keys.playToResultAndNextGame(GetParam()));

    // The ring goes at the mouse's first motion; Escape still ends the game.
    ASSERT_NO_FATAL_FAILURE(waitUntilWestonTakesMoves());
    ASSERT_NO_FATAL_FAILURE(moveTo(480, 400));
    ASSERT_NO_FATAL_FAILURE(moveAway());
    ASSERT_TRUE(keys.await("no ring after a motion", [](const Picture& p) { return !anyYellow(p); }));
    server.tap(XK_Escape);
    ASSERT_TRUE(program.waitForExit(kStartMs)) << "still running after Escape";
    EXPECT_EQ(program.status(), 0) << program.errorOutput();
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyboardOnWayland, ::testing::ValuesIn(kKeyboardCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
