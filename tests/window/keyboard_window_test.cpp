// Whole games by the keyboard alone through the real window on X11: Tab, the arrow keys and Space,
// the focus ring over the picture, the results read from screenshots (keyboard_play.h).
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

#include "game_driver.h"
#include "keyboard_play.h"

namespace {

const std::string kProgram = DRIVEN_PROGRAM;
const std::string kSourceDir = SOURCE_DIR;

class KeyboardGame : public DrivenGame, public ::testing::WithParamInterface<KeyboardCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(pictures.read(kSourceDir));
        launch(kProgram, kSourceDir);
        if (window == 0) return;
        server.focus(window);
    }

    ScreenPictures pictures;
};

TEST_P(KeyboardGame, PlaysAWholeGameToItsResultWithTheFocusRingShowingWhereTheKeysAct) {
    if (window == 0) return;
    KeyboardPlayer keys(server, [&] { return server.screenshot(window); }, pictures);
    ASSERT_NO_FATAL_FAILURE(keys.playToResultAndNextGame(GetParam()));

    // The mouse takes the ring away at its first motion; the picture is the game's alone.
    player->moveTo(480, 400);
    ASSERT_TRUE(keys.await("no ring after a motion", [&](const Picture& s) { return !anyYellow(s); }));

    server.tap(XK_Escape);
    expectExitWithStatusZero(kStartMs, "Escape");
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyboardGame, ::testing::ValuesIn(kKeyboardCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
