// The built game under Xvfb: its window, the welcome picture, the ways out, idleness.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

#include "x_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kProgram = DRIVEN_PROGRAM;
const std::string kSourceDir = SOURCE_DIR;

constexpr int kStartMs = 10000;  // the program's start under the sanitizers included
constexpr int kWelcomeMs = 1000;

long long millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Keeps the screenshot where a person can look at it; returns where.
std::string keep(const Picture& picture, const std::string& name) {
    const std::string path = ::testing::TempDir() + "noughts-" + name + ".png";
    return writePng(path, picture) ? path : "(not saved)";
}

// The game started on a private display with the pointer parked outside
// where its window appears; window is its window once SetUp has passed.
class GameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.start()) GTEST_SKIP() << server.failure();
        server.moveRoot(1023, 767);
        ASSERT_TRUE(program.start(kProgram, kSourceDir, server.displayName())) << kProgram;
        window = server.findWindow("noughts", kStartMs);
        ASSERT_NE(window, 0u) << "no window captioned \"noughts\"; stderr: "
                              << program.errorOutput();
    }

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
            return known ? showsPicture(shot, welcome) : !shot.allBlack();
        });
        ASSERT_TRUE(shown) << "the welcome picture did not show; screenshot in "
                           << keep(shot, "welcome");
    }

    // A 9 x 9 grid of sample points of the picture, drawn at (0, 0).
    static bool showsPicture(const Picture& shot, const Picture& picture) {
        if (shot.width < picture.width || shot.height < picture.height) return false;
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j) {
                const int x = (picture.width - 1) * i / 8;
                const int y = (picture.height - 1) * j / 8;
                if (shot.at(x, y) != picture.at(x, y)) return false;
            }
        return true;
    }

    XServer server;
    Process program;
    Window window = 0;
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

    sleepFor(500);
    const Picture shot = server.screenshot(window);
    ASSERT_EQ(shot.width, 574);
    EXPECT_TRUE(shot.allBlack()) << "screenshot in " << keep(shot, "before-input");
}

TEST_F(GameWindow, FirstMotionShowsTheWelcomePicture) { showWelcome(); }

struct EscapeCase {
    const char* name;
    bool welcomeFirst;
};

class EscapeKey : public GameWindow, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeKey, EndsTheProgramWithStatusZero) {
    if (GetParam().welcomeFirst) showWelcome();
    server.focus(window);
    server.tap(XK_Escape);
    ASSERT_TRUE(program.waitForExit(kWelcomeMs + 3000)) << "still running after Escape";
    EXPECT_EQ(program.status(), 0) << program.errorOutput();
}

INSTANTIATE_TEST_SUITE_P(Cases, EscapeKey,
                         ::testing::Values(EscapeCase{"AsTheFirstMessage", false},
                                           EscapeCase{"AfterTheWelcomePicture", true}),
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
    if (moment == Moment::onSetupScreen) sleepFor(kWelcomeMs + 500);
    const auto closedAt = Clock::now();
    server.sendCloseRequest(window);
    ASSERT_TRUE(program.waitForExit(1000)) << "still running 1 s after the close request";
    EXPECT_EQ(program.status(), 0) << program.errorOutput();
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

struct IdleCase {
    const char* name;
    bool welcomeFirst;
};

class Idle : public GameWindow, public ::testing::WithParamInterface<IdleCase> {};

// Neither the game thread nor the window thread wakes while nothing happens.
TEST_P(Idle, MakesNoContextSwitches) {
    if (GetParam().welcomeFirst) {
        showWelcome();
        sleepFor(kWelcomeMs);  // on to the setup screen, drawn for the next message
        server.movePointer(window, 110, 100);
    }
    sleepFor(500);  // pending presents finish
    const long before = program.contextSwitches();
    ASSERT_GE(before, 0);
    sleepFor(3000);
    EXPECT_EQ(program.contextSwitches(), before);
    RecordProperty("peak_memory_kb", std::to_string(program.peakMemoryKb()));
}

INSTANTIATE_TEST_SUITE_P(Cases, Idle,
                         ::testing::Values(IdleCase{"WithTheBlackWindow", false},
                                           IdleCase{"OnTheSetupScreen", true}),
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
