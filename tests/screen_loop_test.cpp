// The screen loop: the welcome picture, the quit rules and the hand-over between screens.
#include <vector>

#include "app/program.h"
#include "support.h"

namespace {

class ScreenLoopTest : public GameTest {
protected:
    // Runs the whole program on the script; what the window showed after each
    // message is recorded by the hook at the next wait.
    int run(std::initializer_list<InputMessage> script) {
        for (const InputMessage& m : script) headlessQueue(m);
        return runProgram();
    }
};

TEST_F(ScreenLoopTest, EscapeAsTheFirstMessageShowsNoWelcome) {
    for (uint16_t kind : {WM_KEYDOWN, WM_KEYUP}) {
        headlessReset();
        EXPECT_EQ(run({key(kind, VK_ESCAPE)}), 0);
        EXPECT_EQ(headlessRunOut(), 0) << "kind " << kind;
        EXPECT_EQ(headlessCounters().sleptMilliseconds, 0) << "kind " << kind;
        EXPECT_TRUE(windowIsBlack()) << "kind " << kind;
        EXPECT_EQ(headlessCounters().windowsClosed, 1);
    }
}

TEST_F(ScreenLoopTest, FirstMessageBringsTheWelcomePictureForOneSecond) {
    bool welcomeAfterFirst = false;
    bool blackBeforeFirst = false;
    headlessOnWait([&] {
        const int waits = headlessCounters().waits;
        if (waits == 1) blackBeforeFirst = windowIsBlack();
        if (waits == 2) welcomeAfterFirst = windowIsPicture(".\\source\\wel.png");
    });
    run({moveTo(300, 300), key(WM_KEYDOWN, VK_ESCAPE)});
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
    EXPECT_EQ(run({moveTo(10, 10), pressAt(572, 35), releaseAt(572, 35), moveTo(1, 1)}), 0);
    EXPECT_EQ(headlessQueued(), 1u) << "the loop went on past the release";
    EXPECT_EQ(headlessRunOut(), 0);
    EXPECT_EQ(headlessCounters().windowsClosed, 1);
}

TEST_F(ScreenLoopTest, EachLaterMessageReachesTheSetupScreenInOrder) {
    // The first press only brings the welcome picture; the setup screen sees
    // the second press and frames the choice from the message after it.
    const uint32_t green = rgb(0, 170, 0);
    std::vector<uint32_t> frameCorner;
    headlessOnWait([&] { frameCorner.push_back(windowPixel(183, 122)); });
    run({pressAt(200, 150), moveTo(200, 150), pressAt(200, 150), moveTo(200, 150)});
    ASSERT_EQ(frameCorner.size(), 5u);
    EXPECT_NE(frameCorner[2], green) << "the welcome message reached the setup screen";
    EXPECT_NE(frameCorner[3], green) << "the press is framed at its own message";
    EXPECT_EQ(frameCorner[4], green) << "the press did not reach the setup screen";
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
    run({moveTo(5, 300), pressAt(200, 150), pressAt(200, 270), pressAt(200, 400), moveTo(5, 300),
         pressAt(530, 440), releaseAt(530, 440)});
    EXPECT_TRUE(setupAfterStart);
    EXPECT_TRUE(gameAfterRelease);
}

}  // namespace
