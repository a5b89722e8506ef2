// The game's window as the real-window tests see it: its board from a screenshot, and its start and end.
#include "game_driver.h"

bool circleIn(const Picture& shot, int cell) {
    const layout::Point p = layout::circleTop(cell);
    const uint32_t top = shot.at(p.x, p.y);
    return top == kGreen || top == kMaskedGreen;
}

bool crossIn(const Picture& shot, int cell) {
    const layout::Point p = layout::crossStart(cell);
    const uint32_t corner = shot.at(p.x, p.y);
    return corner == kRed || corner == kMaskedRed;
}

std::string readBoard(const Picture& shot) {
    if (shot.width < layout::kWidth || shot.height < layout::kHeight) return "(no window)";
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

void DrivenGame::launch(const std::string& path, const std::string& directory) {
    if (!server.start()) GTEST_SKIP() << server.failure();
    server.moveRoot(1023, 767);
    ASSERT_TRUE(program.start(path, directory, server.displayName())) << path;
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
