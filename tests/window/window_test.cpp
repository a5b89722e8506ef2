// The built game under Xvfb: its window, the welcome picture, the ways out, idleness.
#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game_driver.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kProgram = DRIVEN_PROGRAM;
const std::string kSourceDir = SOURCE_DIR;

constexpr int kWelcomeMs = 1000;
constexpr int kScreenMs = 10000;  // for a screen to show after the input that brings it

long long millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class GameWindow : public DrivenGame {
protected:
    void SetUp() override { launch(kProgram, kSourceDir); }

    // The first input: a motion into the window, then the welcome picture
    // on screen (or, without a readable wel.png, anything but black).
    void showWelcome() {
        server.movePointer(window, 100, 100);
        firstMotionAt = Clock::now();
        Picture welcome;
        const bool known = readPng(kSourceDir + "/source/wel.png", welcome);
        Picture shot;
        const bool shown = waitUntil(3000, [&] {
            shot = server.screenshot(window);
            return known ? matchesOnGrid(shot, welcome) : !shot.allBlack();
        });
        ASSERT_TRUE(shown) << "the welcome picture did not show; screenshot in "
                           << keep(shot, "welcome");
    }

    Clock::time_point firstMotionAt;
};

TEST_F(GameWindow, OpensAFixedSizeWindowThatStaysBlackUntilTheFirstInput) {
    int width = 0, height = 0;
    server.size(window, width, height);
    EXPECT_EQ(width, 574);
    EXPECT_EQ(height, 468);
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    ASSERT_TRUE(server.sizeLimits(window, minWidth, minHeight, maxWidth, maxHeight));
    EXPECT_EQ(minWidth, 574);
    EXPECT_EQ(maxWidth, 574);
    EXPECT_EQ(minHeight, 468);
    EXPECT_EQ(maxHeight, 468);

    sleepFor(500);  // time in which nothing may be drawn
    const Picture shot = server.screenshot(window);
    ASSERT_EQ(shot.width, 574);
    EXPECT_TRUE(shot.allBlack()) << "screenshot in " << keep(shot, "before-input");
}

TEST_F(GameWindow, FirstMotionShowsTheWelcomePicture) { showWelcome(); }

// An X server that shares no memory with the program (a remote one) gets the
// pixels through SDL's window surface instead of the backend's own image.
class WithoutSharedMemory : public GameWindow {
protected:
    void SetUp() override { launch(kProgram, kSourceDir, {}, {"-extension", "MIT-SHM"}); }
};

TEST_F(WithoutSharedMemory, FirstMotionShowsTheWelcomePicture) { showWelcome(); }

// What a task switcher reads: _NET_WM_ICON as xprop shows it, and its pixels
// those of the menu icon (compared over black, as readPng gives them).
TEST_F(GameWindow, CarriesTheMenuIconAsItsWindowIcon) {
    const std::string command = "xprop -display " + server.displayName() + " -id " +
                                std::to_string(window) + " _NET_WM_ICON 2>&1";
    std::string shown;
    if (FILE* xprop = popen(command.c_str(), "r")) {
        char chunk[4096];
        size_t got;
        while ((got = fread(chunk, 1, sizeof chunk, xprop)) > 0) shown.append(chunk, got);
        pclose(xprop);
    }
    EXPECT_NE(shown.find("Icon (64 x 64)"), std::string::npos) << shown.substr(0, 200);

    Picture icon;
    ASSERT_TRUE(readPng(kSourceDir + "/dist/icons/noughts-64.png", icon));
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(server.display(), window,
                                 XInternAtom(server.display(), "_NET_WM_ICON", False), 0, 1 << 16,
                                 False, AnyPropertyType, &type, &format, &count, &after, &data),
              Success);
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    ASSERT_EQ(count, 2u + 64 * 64);
    EXPECT_EQ(values[0], 64u);
    EXPECT_EQ(values[1], 64u);
    int differing = 0;
    for (int i = 0; i < 64 * 64; ++i) {
        const unsigned long argb = values[2 + i];
        const int alpha = static_cast<int>(argb >> 24 & 0xFF);
        auto over = [&](int shift) { return (static_cast<int>(argb >> shift & 0xFF) * alpha + 127) / 255; };
        if (rgb(over(16), over(8), over(0)) != icon.pixels[static_cast<size_t>(i)]) ++differing;
    }
    XFree(data);
    EXPECT_EQ(differing, 0) << "of 4096 icon pixels";
}

constexpr unsigned kEscapeKeycode = 9;  // X keycodes of Xvfb's keyboard
constexpr unsigned kCapsLockKeycode = 66;

struct EscapeCase {
    const char* name;
    bool welcomeFirst;
    const char* layout;  // setxkbmap arguments, or nullptr for the server's own
    unsigned keycode;    // the key pressed: Escape, or what the layout makes Escape
};

class EscapeKey : public GameWindow, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeKey, EndsTheProgramWithStatusZero) {
    const EscapeCase& c = GetParam();
    if (c.layout != nullptr) {
        ASSERT_TRUE(server.setKeyboardLayout(c.layout)) << c.layout;
    }
    if (c.welcomeFirst) showWelcome();
    server.focus(window);
    server.tapKeycode(c.keycode);
    expectExitWithStatusZero(kWelcomeMs + 3000, "Escape");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeKey,
    ::testing::Values(
        EscapeCase{"AsTheFirstMessage", false, nullptr, kEscapeKeycode},
        EscapeCase{"AfterTheWelcomePicture", true, nullptr, kEscapeKeycode},
        EscapeCase{"CapsLockMadeEscapeByTheLayout", true, "-option caps:escape", kCapsLockKeycode},
        EscapeCase{"OnAnAzertyLayout", true, "-layout fr", kEscapeKeycode}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Moment { beforeInput, duringWelcomePause, onSetupScreen };

struct CloseCase {
    const char* name;
    Moment moment;
};

class CloseBox : public GameWindow, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseBox, EndsTheProgramAtOnceWithStatusZero) {
    const Moment moment = GetParam().moment;
    if (moment != Moment::beforeInput) showWelcome();
    if (moment == Moment::onSetupScreen) {
        // The pause is over once the next motion has brought the setup screen.
        Picture setup, shot;
        ASSERT_TRUE(readPng(kSourceDir + "/source/mode.png", setup));
        server.movePointer(window, 20, 20);
        ASSERT_TRUE(waitUntil(kScreenMs, [&] {
            shot = server.screenshot(window);
            return matchesOnGrid(shot, setup);
        })) << "the setup screen did not show; screenshot in " << keep(shot, "close-setup");
    }
    const auto closedAt = Clock::now();
    server.sendCloseRequest(window);
    ASSERT_NO_FATAL_FAILURE(expectExitWithStatusZero(1000, "the close request"));
    // Ended while the game thread still slept, not at its next wait.
    if (moment == Moment::duringWelcomePause) {
        EXPECT_LT(millisecondsSince(firstMotionAt), kWelcomeMs)
            << "closed " << millisecondsSince(closedAt) << " ms after the request";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseBox,
                         ::testing::Values(CloseCase{"BeforeAnyInput", Moment::beforeInput},
                                           CloseCase{"DuringTheWelcomePause",
                                                     Moment::duringWelcomePause},
                                           CloseCase{"OnTheSetupScreen", Moment::onSetupScreen}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Wait { blackWindow, setupScreen, gameScreen, gameOverWait };

struct IdleCase {
    const char* name;
    Wait wait;
};

class Idle : public GameWindow, public ::testing::WithParamInterface<IdleCase> {};

// Neither the game thread nor the window thread wakes while nothing happens,
// on each of the game's waits: the black window before any input, the setup
// screen, the game screen with a cell highlighted, and the game-over wait.
TEST_P(Idle, MakesNoContextSwitches) {
    const Wait wait = GetParam().wait;
    if (wait != Wait::blackWindow) {
        ScreenPictures pictures;
        ASSERT_TRUE(pictures.read(kSourceDir));
        player->waitMs = kScreenMs;
        ASSERT_NO_FATAL_FAILURE(expectReached(reachSetupScreen(*player, pictures)));
        if (wait != Wait::setupScreen) {
            ASSERT_NO_FATAL_FAILURE(
                expectReached(startGame(*player, pictures, {layout::kEasy, layout::kYouFirst, layout::kCircle})));
            player->moveTo(layout::kCells[0].centreX(), layout::kCells[0].centreY());
            ASSERT_TRUE(player->waitFor([](const Picture& shot) {
                const layout::Rect h = layout::highlightOf(0);
                return shot.at(h.centreX(), h.centreY()) == layout::kGrey;
            })) << "cell 0 is not highlighted; screenshot in " << keep(player->shot, "idle-highlight");
        }
        if (wait == Wait::gameOverWait) {
            ASSERT_NO_FATAL_FAILURE(expectReached(playToGameOver(*player)));
        }
    }
    ASSERT_NO_FATAL_FAILURE(expectNoContextSwitches());
    RecordProperty("peak_memory_kb", std::to_string(program.peakMemoryKb()));
}

INSTANTIATE_TEST_SUITE_P(Cases, Idle,
                         ::testing::Values(IdleCase{"WithTheBlackWindow", Wait::blackWindow},
                                           IdleCase{"OnTheSetupScreen", Wait::setupScreen},
                                           IdleCase{"OnTheGameScreen", Wait::gameScreen},
                                           IdleCase{"InTheGameOverWait", Wait::gameOverWait}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NoDisplayCase {
    const char* name;
    const char* display;  // empty: DISPLAY unset
};

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, SaysSoInOneLineAndEndsWithStatusOne) {
    Process program;
    ASSERT_TRUE(program.start(kProgram, kSourceDir, GetParam().display));
    ASSERT_TRUE(program.waitForExit(kStartMs)) << "still running without a display";
    EXPECT_EQ(program.status(), 1);
    const std::string error = program.errorOutput();
    EXPECT_EQ(error.find("noughts: cannot open a window"), 0u) << error;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << "not one line: " << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, NoDisplay,
                         ::testing::Values(NoDisplayCase{"Unset", ""},
                                           NoDisplayCase{"WithoutAServer", ":65001"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
