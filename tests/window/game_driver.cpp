// The game's window as the real-window tests see it: its start and end, and screenshots kept.
#include "game_driver.h"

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
    player = std::make_unique<Player>(server, window);
}

void DrivenGame::expectReached(bool step) {
    ASSERT_TRUE(step) << player->failure() << " did not show; screenshot in "
                      << keep(player->shot, "step");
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
