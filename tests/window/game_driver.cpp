// The game's window as the real-window tests see it: its board from a screenshot, and its start and end.
#include "game_driver.h"

bool circleIn(const Picture& shot, int cell) {
    const Rect& c = kCells[cell];
    const uint32_t top = shot.at(c.centreX(), c.centreY() - 40);
    return top == kGreen || top == kMaskedGreen;
}

bool crossIn(const Picture& shot, int cell) {
    const Rect& c = kCells[cell];
    const uint32_t corner = shot.at(c.left + 10, c.top + 10);
    return corner == kRed || corner == kMaskedRed;
}

std::string readBoard(const Picture& shot) {
    if (shot.width < 574 || shot.height < 468) return "(no window)";
    std::string board;
    for (int cell = 0; cell < 9; ++cell) {
        const bool circle = circleIn(shot, cell);
        const bool cross = crossIn(shot, cell);
        board += circle && cross ? '?' : circle ? 'O' : cross ? 'X' : '.';
    }
    return board;
}

std::string keep(const Picture& picture, const std::string& name) {
    const std::string path = ::testing::TempDir() + "noughts-" + name + ".png";
    return writePng(path, picture) ? path : "(not saved)";
}

void DrivenGame::launch(const std::string& path, const std::string& directory,
                        const Desktop& desktop) {
    launchOn(desktop, path, directory, server, program, window);
}

void launchOn(const Desktop& desktop, const std::string& path, const std::string& directory,
              XServer& server, Process& program, Window& window) {
    if (!server.start(desktop.screen)) GTEST_SKIP() << server.failure();
    if (!desktop.resources.empty()) {
        ASSERT_TRUE(server.mergeResources(desktop.resources)) << "xrdb (x11-xserver-utils) failed";
    }
    const Screen* screen = DefaultScreenOfDisplay(server.display());
    server.moveRoot(WidthOfScreen(screen) - 1, HeightOfScreen(screen) - 1);
    ASSERT_TRUE(program.start(path, directory, server.displayName(), desktop.environment)) << path;
    window = server.findWindow("noughts", kStartMs);
    ASSERT_NE(window, 0u) << "no window captioned \"noughts\"; stderr: " << program.errorOutput();
}

void DrivenGame::expectExitWithStatusZero(int timeoutMs, const std::string& after) {
    ASSERT_TRUE(program.waitForExit(timeoutMs))
        << "still running " << timeoutMs << " ms after " << after;
    EXPECT_EQ(program.status(), 0) << program.errorOutput();
}

void DrivenGame::expectNoContextSwitches() {
    sleepFor(500);  // pending presents finish
    const long before = program.contextSwitches();
    ASSERT_GE(before, 0);
    sleepFor(3000);
    EXPECT_EQ(program.contextSwitches(), before);
}
