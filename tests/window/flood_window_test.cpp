// The built game under Xvfb flooded with motions, and left alone on its waits: no click lost, no wake-up.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game_driver.h"

namespace {

using namespace layout;

const std::string kProgram = DRIVEN_PROGRAM;
const std::string kSourceDir = SOURCE_DIR;

constexpr int kScreenMs = 10000;  // for a screen to show after the input that brings it

using Points = std::vector<std::pair<int, int>>;

// Where the setup and game pictures differ from each other and from the
// welcome picture, away from every button, cell and frame.
const Points kSetupPoints = {{20, 150}, {40, 270}, {40, 400}};
const Points kGamePoints = {{20, 150}, {150, 110}, {250, 320}};

// The frame of the chosen Easy option, (183, 122) to (285, 173): a pixel on
// each edge.
const Points kEasyFrame = {{233, 122}, {183, 150}, {233, 173}, {285, 150}};

// The game with the two screen pictures as the files hold them; positions
// are in the window's client area.
class Game : public DrivenGame {
protected:
    void SetUp() override {
        launch(kProgram, kSourceDir);
        if (window == 0) return;
        Display* display = server.display();
        Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY,
                              &child);
        ASSERT_TRUE(readPng(kSourceDir + "/source/mode.png", setupPicture));
        ASSERT_TRUE(readPng(kSourceDir + "/source/main_page.png", gamePicture));
    }

    // One XTest motion, synced: the server has delivered it on return.
    void moveTo(int x, int y) { server.moveRoot(rootX + x, rootY + y); }
    void clickAt(int x, int y) {
        moveTo(x, y);
        server.click(1);
    }

    bool shows(const Points& points, const Picture& picture) {
        shot = server.screenshot(window);
        if (shot.width < picture.width || shot.height < picture.height) return false;
        for (auto [x, y] : points)
            if (shot.at(x, y) != picture.at(x, y)) return false;
        return true;
    }

    bool showsColour(const Points& points, uint32_t colour) {
        shot = server.screenshot(window);
        if (shot.width == 0) return false;
        for (auto [x, y] : points)
            if (shot.at(x, y) != colour) return false;
        return true;
    }

    // The first motion brings the welcome picture; the next one, handled
    // after its one-second pause, the setup screen.
    void toSetupScreen() {
        moveTo(100, 100);
        ASSERT_TRUE(waitUntil(kScreenMs, [&] {
            shot = server.screenshot(window);
            return shot.width > 0 && !shot.allBlack();
        })) << "the welcome picture did not show";
        moveTo(300, 200);
        ASSERT_TRUE(waitUntil(kScreenMs, [&] { return shows(kSetupPoints, setupPicture); }))
            << "the setup screen did not show; screenshot in " << keep(shot, "setup");
    }

    // Easy, you first, the circle, Start; the pointer then rests off the board.
    void toGameScreen() {
        for (auto [x, y] : {std::pair{230, 150}, {230, 270}, {230, 400}, {530, 440}}) clickAt(x, y);
        moveTo(480, 400);
        ASSERT_TRUE(waitUntil(kScreenMs, [&] { return shows(kGamePoints, gamePicture); }))
            << "the game screen did not show; screenshot in " << keep(shot, "game");
    }

    // A click on every cell in turn ends any game: each cell is either taken
    // already or takes the player's mark, and the computer answers each move.
    // The result banner is magenta across the middle of the window.
    void toGameOverWait() {
        for (const Rect& cell : kCells) clickAt(cell.centreX(), cell.centreY());
        moveTo(480, 400);
        const bool decided = waitUntil(kScreenMs, [&] {
            shot = server.screenshot(window);
            for (int y = 200; y < 270 && shot.width == 574; ++y)
                for (int x = 0; x < 574; ++x)
                    if (shot.at(x, y) == kMagenta) return true;
            return false;
        });
        ASSERT_TRUE(decided) << "no result banner; screenshot in " << keep(shot, "game-over");
    }

    int rootX = 0, rootY = 0;
    Picture setupPicture, gamePicture, shot;
};

// The queue holds 63 messages, so most of the motions are lost; the press
// and release that follow them must not be: the option's frame shows. XTest
// sends faster than the setup screen handles messages, so the queue is full
// when the click comes, and the click takes the place of a held motion.
TEST_F(Game, KeepsAClickThatFollowsAFloodOfMotions) {
    ASSERT_NO_FATAL_FAILURE(toSetupScreen());
    ASSERT_FALSE(showsColour(kEasyFrame, kGreen)) << "Easy is framed before any click";
    for (int i = 0; i < 3000; ++i) moveTo(100 + i % 2, 200);
    clickAt(230, 150);
    EXPECT_TRUE(waitUntil(kScreenMs, [&] { return showsColour(kEasyFrame, kGreen); }))
        << "the click on Easy was lost; screenshot in " << keep(shot, "flood");
}

enum class Wait { gameScreen, gameOverWait };

struct IdleCase {
    const char* name;
    Wait wait;
};

class Idle : public Game, public ::testing::WithParamInterface<IdleCase> {};

// Neither the game thread nor the window thread wakes while nothing happens.
// (The setup screen's wait is window_test's Idle.OnTheSetupScreen.)
TEST_P(Idle, MakesNoContextSwitches) {
    ASSERT_NO_FATAL_FAILURE(toSetupScreen());
    ASSERT_NO_FATAL_FAILURE(toGameScreen());
    moveTo(150, 110);  // cell 0 highlighted
    if (GetParam().wait == Wait::gameOverWait) {
        ASSERT_NO_FATAL_FAILURE(toGameOverWait());
    }
    expectNoContextSwitches();
}

INSTANTIATE_TEST_SUITE_P(Cases, Idle,
                         ::testing::Values(IdleCase{"OnTheGameScreen", Wait::gameScreen},
                                           IdleCase{"InTheGameOverWait", Wait::gameOverWait}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
