// The game's window as the real-window tests see it: its start and end, and screenshots kept.
#include "game_driver.h"

std::string keep(const Picture& picture, const std::string& name) {
    const std::string path = ::testing::TempDir() + "noughts-" + name + ".png";
    return writePng(path, picture) ? path : "(not saved)";
}

void DrivenGame::launch(const std::string& path, const std::string& directory,
                        const Desktop& desktop, const std::vector<std::string>& serverOptions) {
    launchOn(desktop, path, directory, server, program, window, serverOptions);
    if (window != 0) player = std::make_unique<Player>(server, window);
}

void launchOn(const Desktop& desktop, const std::string& path, const std::string& directory,
              XServer& server, Process& program, Window& window,
              const std::vector<std::string>& serverOptions) {
    if (!server.start(desktop.screen, serverOptions)) GTEST_SKIP() << server.failure();
    if (!desktop.resources.empty()) {
        ASSERT_TRUE(server.mergeResources(desktop.resources)) << "xrdb (x11-xserver-utils) failed";
    }
    server.parkPointer();
    ASSERT_TRUE(program.start(path, directory, server.displayName(), desktop.environment)) << path;
    window = server.findWindow("noughts", kStartMs);
    ASSERT_NE(window, 0u) << "no window captioned \"noughts\"; stderr: " << program.errorOutput();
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
    // The caller has seen its last input's answer on screen; this is the
    // threads' time to go back to their waits after that present.
    sleepFor(500);
    const long before = program.contextSwitches();
    ASSERT_GE(before, 0);
    sleepFor(3000);
    EXPECT_EQ(program.contextSwitches(), before);
}
