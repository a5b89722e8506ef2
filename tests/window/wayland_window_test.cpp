// The built game under weston: natively on Wayland where a compositor with a seat runs, drawn at
// the output's scale; where SDL's Wayland driver cannot start, X11 or one line and status 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_driver.h"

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
class NativeWayland : public ::testing::TestWithParam<NativeCase> {
protected:
    void SetUp() override {
        const int scale = GetParam().scale;
        const std::string screen =
            std::to_string(1024 * scale) + "x" + std::to_string(768 * scale) + "x24";
        if (!server.start(screen)) GTEST_SKIP() << server.failure();
        if (!weston.start(1024, 768, scale, server.displayName())) GTEST_SKIP() << weston.failure();
        output = server.findWindow(Weston::kWindowTitle, kStartMs);
        ASSERT_NE(output, 0u) << "weston shows no output window";
        server.moveRoot(0, 0);  // over the background, away from where windows are placed
        // Weston takes input once its shell has drawn the background.
        ASSERT_TRUE(waitUntil(kStartMs, [&] {
            const Picture shot = server.screenshot(output);
            return shot.width > 0 && shot.at(shot.width - 1, shot.height - 1) == kBackground;
        })) << "weston's shell did not start";
        ASSERT_TRUE(program.start(kProgram, kSourceDir, server.displayName(), weston.environment()));
    }

    // The pointer at a game position in the game's window; weston tells a
    // window of the pointer's entry, and SDL makes a motion of the next move.
    void moveTo(int x, int y) {
        const int scale = GetParam().scale;
        for (int step : {1, 0}) {
            server.movePointer(output, client.left + (x - step) * scale + scale / 2,
                               client.top + y * scale + scale / 2);
            sleepFor(50);
        }
    }
    // The pointer off the game's window, so weston's cursor is not in the shot.
    void moveAway() { server.movePointer(output, 1, 1); }

    // Waits for the game's window to show a picture for which done is true.
    bool waitForGame(const std::function<bool(const Picture&)>& done, int timeoutMs, Picture& game,
                     Picture& shot) {
        return waitUntil(timeoutMs, [&] {
            shot = server.screenshot(output);
            return gamePicture(shot, client.left, client.top, GetParam().scale, game) && done(game);
        });
    }

    XServer server;
    Weston weston;
    Process program;
    Window output = 0;
    Rect client{0, 0, -1, -1};  // the game's client area in the output window
};

TEST_P(NativeWayland, OpensItsDecoratedWindowAtTheOutputsScaleAndPlays) {
    const int scale = GetParam().scale;
    // The first frame, before any input: a black client area of the game's
    // size times the output's scale, with the title bar above it.
    Picture shot;
    const bool opened = waitUntil(kStartMs, [&] {
        shot = server.screenshot(output);
        client = blackArea(shot, kWidth * scale / 2);
        const int height = client.bottom - client.top + 1;
        client.top = client.bottom + 1 - kHeight * scale;  // below the title bar's edge
        return client.right - client.left + 1 == kWidth * scale && height >= kHeight * scale &&
               height <= kHeight * scale + scale;
    });
    ASSERT_TRUE(opened) << "no black " << kWidth * scale << " x " << kHeight * scale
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

    // The first motion brings the welcome picture, each pixel a block.
    Picture welcome, game;
    ASSERT_TRUE(readPng(kSourceDir + "/source/wel.png", welcome));
    // Weston passes on none of the pointer's moves in the first 0.1-0.2 s
    // after a window appears, so the first motion is made again until one
    // arrives; any further one waits in the queue through the welcome pause.
    bool welcomed = false;
    for (int attempt = 0; attempt < 8 && !welcomed; ++attempt) {
        moveTo(100, 100);
        moveAway();
        welcomed = waitForGame([&](const Picture& p) { return p.pixels == welcome.pixels; }, 600,
                               game, shot);
    }
    ASSERT_TRUE(welcomed) << "no sharp welcome picture in the window at (" << client.left << ", "
                          << client.top << "); screenshot in " << keep(shot, "wayland-welcome");

    // A click on Easy, at its position in the output's pixels, frames it.
    sleepFor(1100);
    moveTo(kEasy.centreX(), kEasy.centreY());
    server.click(1);
    moveAway();
    EXPECT_TRUE(waitForGame([](const Picture& p) { return p.at(233, 122) == kGreen; }, kScreenMs,
                            game, shot))
        << "Easy is not framed; screenshot in " << keep(shot, "wayland-easy");
}

INSTANTIATE_TEST_SUITE_P(Cases, NativeWayland,
                         ::testing::Values(NativeCase{"AtScaleOne", 1}, NativeCase{"AtScaleTwo", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
