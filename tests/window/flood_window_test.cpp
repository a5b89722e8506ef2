// The built game under Xvfb flooded with motions: no click lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_driver.h"

namespace {

using namespace layout;

const std::string kProgram = DRIVEN_PROGRAM;
const std::string kSourceDir = SOURCE_DIR;

constexpr int kScreenMs = 10000;  // for a screen to show after the input that brings it

// The frame of the chosen Easy option: a pixel on each edge.
constexpr Rect kEasyFrame = frameOf(kEasy);
const std::vector<Point> kEasyFramePoints = {{kEasyFrame.centreX(), kEasyFrame.top},
                                             {kEasyFrame.left, kEasyFrame.centreY()},
                                             {kEasyFrame.centreX(), kEasyFrame.bottom},
                                             {kEasyFrame.right, kEasyFrame.centreY()}};

bool framed(const Picture& shot) {
    if (shot.width < kWidth) return false;
    for (Point p : kEasyFramePoints)
        if (shot.at(p.x, p.y) != kGreen) return false;
    return true;
}

// The game with the two screen pictures as the files hold them, played by
// the shared steps.
class Game : public DrivenGame {
protected:
    void SetUp() override {
        launch(kProgram, kSourceDir);
        if (window == 0) return;
        ASSERT_TRUE(pictures.read(kSourceDir));
        player->waitMs = kScreenMs;
    }

    ScreenPictures pictures;
};

// The queue holds 63 messages, so most of the motions are lost; the press
// and release that follow them must not be: the option's frame shows. XTest
// sends faster than the setup screen handles messages, so the queue is full
// when the click comes, and the click takes the place of a held motion.
TEST_F(Game, KeepsAClickThatFollowsAFloodOfMotions) {
    ASSERT_NO_FATAL_FAILURE(expectReached(reachSetupScreen(*player, pictures)));
    ASSERT_FALSE(framed(player->shot)) << "Easy is framed before any click";
    for (int i = 0; i < 3000; ++i) player->moveTo(100 + i % 2, 200);
    player->clickAt(kEasy.centreX(), kEasy.centreY());
    EXPECT_TRUE(player->waitFor(framed))
        << "the click on Easy was lost; screenshot in " << keep(player->shot, "flood");
}

}  // namespace
