// The setup screen: presses, hover outlines and selection frames.
#include "screens/setup_screen.h"
#include "support.h"

namespace {

class SetupScreenTest : public GameTest {
protected:
    Screen handle(const InputMessage& message) {
        currentMessage = message;
        return runSetupScreen(&settings.humanMark, &settings.difficulty, &settings.turn);
    }
    GameSettings settings;
};

struct PressCase {
    const char* name;
    InputMessage message;
    GameSettings before;
    GameSettings after;
    Screen result;
};

constexpr GameSettings kUnset = {Unset, Unset, Unset};
constexpr GameSettings kAllChosen = {2, 1, 2};

const PressCase kPressCases[] = {
    {"difficulty left, top-left corner", pressAt(184, 123), kUnset, {Unset, 1, Unset}, ScreenSetup},
    {"left of difficulty left, on its frame", pressAt(183, 123), kUnset, kUnset, ScreenSetup},
    {"difficulty right, bottom-right corner", pressAt(449, 172), kUnset, {Unset, 2, Unset}, ScreenSetup},
    {"below difficulty right", pressAt(449, 173), kUnset, kUnset, ScreenSetup},
    {"first mover left", pressAt(284, 296), kUnset, {Unset, Unset, 1}, ScreenSetup},
    {"first mover right", pressAt(349, 247), kUnset, {Unset, Unset, 2}, ScreenSetup},
    {"mark left, one pixel further left", pressAt(183, 400), kUnset, {1, Unset, Unset}, ScreenSetup},
    {"x 183 beside the top row", pressAt(183, 150), kUnset, kUnset, ScreenSetup},
    {"mark right, bottom-right corner", pressAt(448, 426), kUnset, {2, Unset, Unset}, ScreenSetup},
    {"right of mark right", pressAt(449, 426), kUnset, kUnset, ScreenSetup},
    {"pressing a chosen option again", pressAt(200, 150), kAllChosen, {2, 1, 2}, ScreenSetup},
    {"a choice is replaced", pressAt(400, 150), kAllChosen, {2, 2, 2}, ScreenSetup},
    {"close, bottom-right corner", pressAt(572, 35), kUnset, kUnset, ScreenQuit},
    {"close, top-left corner", pressAt(535, 1), kAllChosen, kAllChosen, ScreenQuit},
    {"right of close", pressAt(573, 35), kUnset, kUnset, ScreenSetup},
    {"below close", pressAt(572, 36), kUnset, kUnset, ScreenSetup},
    {"start with turn unset", pressAt(530, 440), {1, 1, Unset}, {1, 1, Unset}, ScreenSetup},
    {"start with all chosen", pressAt(499, 411), kAllChosen, kAllChosen, ScreenGame},
    {"start, bottom-right corner", pressAt(568, 463), kAllChosen, kAllChosen, ScreenGame},
    {"right-button press on an option", mouse(WM_RBUTTONDOWN, 200, 150), kUnset, kUnset, ScreenSetup},
    {"release on an option", releaseAt(200, 150), kUnset, kUnset, ScreenSetup},
    {"move on start", moveTo(530, 440), kAllChosen, kAllChosen, ScreenSetup},
    {"a key", key(WM_KEYDOWN, 'A'), kUnset, kUnset, ScreenSetup},
};

TEST_F(SetupScreenTest, PressesAgainstTheButtons) {
    for (const PressCase& c : kPressCases) {
        settings = c.before;
        EXPECT_EQ(handle(c.message), c.result) << c.name;
        EXPECT_EQ(settings.humanMark, c.after.humanMark) << c.name;
        EXPECT_EQ(settings.difficulty, c.after.difficulty) << c.name;
        EXPECT_EQ(settings.turn, c.after.turn) << c.name;
    }
}

TEST_F(SetupScreenTest, StartWaitsForTheLastChoice) {
    settings = {1, 2, Unset};
    EXPECT_EQ(handle(pressAt(530, 440)), ScreenSetup);
    EXPECT_EQ(handle(pressAt(200, 270)), ScreenSetup);
    EXPECT_EQ(handle(pressAt(530, 440)), ScreenGame);
}

TEST_F(SetupScreenTest, RestingOutlinesTakeTheColourOfTheLastHover) {
    // Before any hover, resting outlines are white.
    handle(moveTo(20, 300));
    EXPECT_EQ(windowPixel(184, 123), rgb(255, 255, 255));
    EXPECT_EQ(windowPixel(568, 463), rgb(255, 255, 255));

    // Hovering the difficulty right option reads its corner pixel: the
    // button outlined before it keeps white, those after it take the colour.
    const uint32_t sampled = picturePixels(".\\source\\mode.png").at(124 * 574 + 350);
    handle(moveTo(400, 150));
    EXPECT_EQ(outlineRestoreColor, sampled);
    EXPECT_EQ(windowPixel(284, 172), rgb(255, 255, 255)) << "button 1 was outlined before the hover";
    EXPECT_EQ(windowPixel(284, 296), sampled) << "button 3 comes after the hovered one";
    EXPECT_EQ(windowPixel(568, 463), sampled);

    // Afterwards every resting button has it.
    handle(moveTo(20, 300));
    EXPECT_EQ(windowPixel(284, 172), sampled);
    EXPECT_EQ(outlineRestoreColor, sampled);
}

TEST_F(SetupScreenTest, HoveredButtonIsDashedBrightGreenEdgesIncluded) {
    const uint32_t brightGreen = rgb(0, 255, 0);
    struct Case {
        int x, y;
    } const onEdges[] = {{184, 123}, {284, 123}, {184, 172}, {284, 172}, {230, 123}, {184, 150}};
    for (const Case& c : onEdges) {
        handle(moveTo(c.x, c.y));
        EXPECT_EQ(windowPixel(284, 123), brightGreen) << c.x << ", " << c.y;
        int green = 0;
        for (int x = 184; x <= 284; ++x) green += windowPixel(x, 123) == brightGreen;
        EXPECT_GT(green, 50) << c.x << ", " << c.y;
        EXPECT_LT(green, 101) << c.x << ", " << c.y << ": the outline is not dashed";
    }
    for (const Case& outside : {Case{183, 150}, Case{285, 150}, Case{230, 122}, Case{230, 173}}) {
        handle(moveTo(outside.x, outside.y));
        EXPECT_NE(windowPixel(284, 123), brightGreen) << outside.x << ", " << outside.y;
    }
}

TEST_F(SetupScreenTest, FramesShowTheChoicesFromTheNextMessage) {
    const uint32_t green = rgb(0, 170, 0);
    settings = kUnset;
    handle(pressAt(370, 400));  // mark right
    EXPECT_NE(windowPixel(347, 373), green) << "framed at the press itself";
    handle(releaseAt(370, 400));
    struct Frame {
        int left, top, bottom;
        bool shown;
    } const frames[] = {{347, 373, 427, true},  {182, 373, 427, false}, {183, 122, 173, false},
                        {348, 122, 173, false}, {183, 246, 297, false}, {348, 246, 297, false}};
    for (const Frame& f : frames) {
        const bool corners = windowPixel(f.left, f.top) == green && windowPixel(f.left + 102, f.top) == green &&
                             windowPixel(f.left, f.bottom) == green && windowPixel(f.left + 102, f.bottom) == green;
        EXPECT_EQ(corners, f.shown) << "frame at " << f.left << ", " << f.top;
    }
}

TEST_F(SetupScreenTest, ChosenOptionUnderThePointerShowsFrameAndDashedOutline) {
    settings = {Unset, 1, Unset};
    handle(moveTo(230, 150));
    EXPECT_EQ(windowPixel(183, 122), rgb(0, 170, 0));
    EXPECT_EQ(windowPixel(285, 173), rgb(0, 170, 0));
    EXPECT_EQ(windowPixel(284, 123), rgb(0, 255, 0));
}

}  // namespace
