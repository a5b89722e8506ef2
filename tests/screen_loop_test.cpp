// The screen loop: the welcome picture, the quit rules and the hand-over between screens.
#include <string>
#include <vector>

#include "app/program.h"
#include "layout.h"
#include "support.h"

namespace {

using layout::frameOf;
using layout::kCircle;
using layout::kEasy;
using layout::kGreen;
using layout::kRest;
using layout::kSetupClose;
using layout::kStart;
using layout::kYouFirst;
using layout::Rect;

InputMessage pressOn(const Rect& r) { return pressAt(r.centreX(), r.centreY()); }
const InputMessage kRestMove = moveTo(kRest.x, kRest.y);

class ScreenLoopTest : public GameTest {
protected:
    // Runs the whole program on the script; what the window showed after each
    // message is recorded by the hook at the next wait.
    int run(std::initializer_list<InputMessage> script) {
        for (const InputMessage& m : script) headlessQueue(m);
        return runProgram();
    }
};

// A key-down or a key-up of Escape, either ends the program at once.
class EscapeFirst : public ScreenLoopTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(EscapeFirst, ShowsNoWelcome) {
    EXPECT_EQ(run({key(GetParam(), VK_ESCAPE)}), 0);
    EXPECT_EQ(headlessRunOut(), 0);
    EXPECT_EQ(headlessCounters().sleptMilliseconds, 0);
    EXPECT_TRUE(windowIsBlack());
    EXPECT_EQ(headlessCounters().windowsClosed, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EscapeFirst, ::testing::Values(WM_KEYDOWN, WM_KEYUP),
                         [](const auto& info) { return std::string(info.param == WM_KEYDOWN ? "Down" : "Up"); });

TEST_F(ScreenLoopTest, FirstMessageBringsTheWelcomePictureForOneSecond) {
    bool welcomeAfterFirst = false;
    bool blackBeforeFirst = false;
    headlessOnWait([&] {
        const int waits = headlessCounters().waits;
        if (waits == 1) blackBeforeFirst = windowIsBlack();
        if (waits == 2) welcomeAfterFirst = windowIsPicture(".\\source\\wel.png");
    });
    run({kRestMove, key(WM_KEYDOWN, VK_ESCAPE)});
    EXPECT_TRUE(blackBeforeFirst);
    EXPECT_TRUE(welcomeAfterFirst);
    EXPECT_EQ(headlessCounters().sleptMilliseconds, 1000);
    EXPECT_EQ(headlessRunOut(), 0);
}

TEST_F(ScreenLoopTest, OtherKeysAndMouseMessagesDoNotEndTheLoop) {
    run({moveTo(1, 1), key(WM_KEYDOWN, 'A'), key(WM_KEYUP, 'A'), mouse(WM_RBUTTONDOWN, 5, 5),
         key(WM_KEYDOWN, VK_ESCAPE)});
    EXPECT_EQ(headlessQueued(), 0u);
    EXPECT_EQ(headlessRunOut(), 0);
    EXPECT_EQ(headlessCounters().waits, 5);
}

TEST_F(ScreenLoopTest, SetupCloseEndsTheProgramAtTheNextMessage) {
    // The press on close returns quit; its release, a mouse message, ends the loop.
    const Rect& close = kSetupClose;
    EXPECT_EQ(run({kRestMove, pressAt(close.right, close.bottom), releaseAt(close.right, close.bottom), kRestMove}),
              0);
    EXPECT_EQ(headlessQueued(), 1u) << "the loop went on past the release";
    EXPECT_EQ(headlessRunOut(), 0);
    EXPECT_EQ(headlessCounters().windowsClosed, 1);
}

TEST_F(ScreenLoopTest, EachLaterMessageReachesTheSetupScreenInOrder) {
    // The first press only brings the welcome picture; the setup screen sees
    // the second press and frames the choice from the message after it.
    std::vector<uint32_t> frameCorner;
    const Rect frame = frameOf(kEasy);
    headlessOnWait([&] { frameCorner.push_back(windowPixel(frame.left, frame.top)); });
    const InputMessage onEasy = moveTo(kEasy.centreX(), kEasy.centreY());
    run({pressOn(kEasy), onEasy, pressOn(kEasy), onEasy});
    ASSERT_EQ(frameCorner.size(), 5u);
    EXPECT_NE(frameCorner[2], kGreen) << "the welcome message reached the setup screen";
    EXPECT_NE(frameCorner[3], kGreen) << "the press is framed at its own message";
    EXPECT_EQ(frameCorner[4], kGreen) << "the press did not reach the setup screen";
}

TEST_F(ScreenLoopTest, StartLeadsToTheGameScreenAtTheNextMessage) {
    bool setupAfterStart = false;
    bool gameAfterRelease = false;
    headlessOnWait([&] {
        const int waits = headlessCounters().waits;
        // Message 6 is the press on start, message 7 its release.
        if (waits == 7) setupAfterStart = !windowIsPicture(".\\source\\main_page.png");
        if (waits == 8) gameAfterRelease = windowIsPicture(".\\source\\main_page.png");
    });
    run({kRestMove, pressOn(kEasy), pressOn(kYouFirst), pressOn(kCircle), kRestMove, pressOn(kStart),
         releaseAt(kStart.centreX(), kStart.centreY())});
    EXPECT_TRUE(setupAfterStart);
    EXPECT_TRUE(gameAfterRelease);
}

}  // namespace
