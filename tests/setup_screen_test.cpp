// The setup screen: presses, hover outlines and selection frames.
#include "layout.h"
#include "screens/setup_screen.h"
#include "support.h"

namespace {

using layout::frameOf;
using layout::kBrightGreen;
using layout::kCircle;
using layout::kComputerFirst;
using layout::kCross;
using layout::kEasy;
using layout::kGreen;
using layout::kHard;
using layout::kRest;
using layout::kSetupButtons;
using layout::kSetupClose;
using layout::kStart;
using layout::kWhite;
using layout::kWidth;
using layout::kYouFirst;
using layout::Point;
using layout::Rect;

using ::pressAt;
// Feeds the setup screen one message at a time and checks the three things it leaves behind: the
// screen it returns, the settings it writes and the pixels in the window. The table of presses
// covers the first two, button by button and at the edges. The remaining tests send short
// sequences, because the start button, the outline colour and the selection frames depend on what
// earlier messages did. Within a test the settings and the drawing state carry over from one
// message to the next, so the order of the calls matters.
InputMessage pressAt(Point p) { return pressAt(p.x, p.y); }
InputMessage pressOn(const Rect& button) { return pressAt(button.centre()); }
// Rectangles include their right and bottom edges, so these four corners are the outermost pixels
// that still belong to a button; one pixel further is a miss.
Point topLeft(const Rect& r) { return {r.left, r.top}; }
Point topRight(const Rect& r) { return {r.right, r.top}; }
Point bottomLeft(const Rect& r) { return {r.left, r.bottom}; }
Point bottomRight(const Rect& r) { return {r.right, r.bottom}; }

class SetupScreenTest : public GameTest {
protected:
    // The screen takes its message from the global currentMessage, so that must be set before the
    // call. The settings go in by pointer, and a choice made by one message is therefore there for
    // the next.
    Screen handle(const InputMessage& message) {
        currentMessage = message;
        return runSetupScreen(&settings.humanMark, &settings.difficulty, &settings.turn);
    }
    GameSettings settings;
};

// Both the settings before and those after are spelled out, so a row also fails when a press
// changes a field it should leave alone.
struct PressCase {
    const char* name;
    InputMessage message;
    GameSettings before;
    GameSettings after;
    Screen result;
};

constexpr GameSettings kUnset = {Unset, Unset, Unset};
// The right-hand mark, the left-hand difficulty and the right-hand first mover, in the field order
// mark, difficulty, turn.
constexpr GameSettings kAllChosen = {2, 1, 2};

// Hits on a button's outermost pixel are paired with misses one pixel beyond: kHard.bottom chooses
// difficulty 2, kHard.bottom + 1 chooses nothing. The last rows send a right-button press, a
// release, a move and a key, none of which may count as a press.
const PressCase kPressCases[] = {
    {"difficulty left, top-left corner", pressAt(topLeft(kEasy)), kUnset, {Unset, 1, Unset}, ScreenSetup},
    {"left of difficulty left, on its frame", pressAt(kEasy.left - 1, kEasy.top), kUnset, kUnset, ScreenSetup},
    {"difficulty right, bottom-right corner", pressAt(bottomRight(kHard)), kUnset, {Unset, 2, Unset}, ScreenSetup},
    {"below difficulty right", pressAt(kHard.right, kHard.bottom + 1), kUnset, kUnset, ScreenSetup},
    {"first mover left", pressAt(bottomRight(kYouFirst)), kUnset, {Unset, Unset, 1}, ScreenSetup},
    {"first mover right", pressAt(topLeft(kComputerFirst)), kUnset, {Unset, Unset, 2}, ScreenSetup},
    {"mark left, one pixel further left", pressAt(kCircle.left, kCircle.centreY()), kUnset, {1, Unset, Unset},
     ScreenSetup},
    {"the mark row's left beside the top row", pressAt(kCircle.left, kEasy.centreY()), kUnset, kUnset, ScreenSetup},
    {"mark right, bottom-right corner", pressAt(bottomRight(kCross)), kUnset, {2, Unset, Unset}, ScreenSetup},
    {"right of mark right", pressAt(kCross.right + 1, kCross.bottom), kUnset, kUnset, ScreenSetup},
    {"pressing a chosen option again", pressOn(kEasy), kAllChosen, {2, 1, 2}, ScreenSetup},
    {"a choice is replaced", pressOn(kHard), kAllChosen, {2, 2, 2}, ScreenSetup},
    {"close, bottom-right corner", pressAt(bottomRight(kSetupClose)), kUnset, kUnset, ScreenQuit},
    {"close, top-left corner", pressAt(topLeft(kSetupClose)), kAllChosen, kAllChosen, ScreenQuit},
    {"right of close", pressAt(kSetupClose.right + 1, kSetupClose.bottom), kUnset, kUnset, ScreenSetup},
    {"below close", pressAt(kSetupClose.right, kSetupClose.bottom + 1), kUnset, kUnset, ScreenSetup},
    {"start with turn unset", pressOn(kStart), {1, 1, Unset}, {1, 1, Unset}, ScreenSetup},
    {"start with all chosen", pressAt(topLeft(kStart)), kAllChosen, kAllChosen, ScreenGame},
    {"start, bottom-right corner", pressAt(bottomRight(kStart)), kAllChosen, kAllChosen, ScreenGame},
    {"right-button press on an option", mouse(WM_RBUTTONDOWN, kEasy.centreX(), kEasy.centreY()), kUnset, kUnset,
     ScreenSetup},
    {"release on an option", releaseAt(kEasy.centreX(), kEasy.centreY()), kUnset, kUnset, ScreenSetup},
    {"move on start", moveTo(kStart.centreX(), kStart.centreY()), kAllChosen, kAllChosen, ScreenSetup},
    {"a key", key(WM_KEYDOWN, 'A'), kUnset, kUnset, ScreenSetup},
};

TEST_F(SetupScreenTest, PressesAgainstTheButtons) {
    for (const PressCase& c : kPressCases) {
        // The call below writes into settings, so without this reset a row would start with the
        // choices of the rows before it.
        settings = c.before;
        EXPECT_EQ(handle(c.message), c.result) << c.name;
        EXPECT_EQ(settings.humanMark, c.after.humanMark) << c.name;
        EXPECT_EQ(settings.difficulty, c.after.difficulty) << c.name;
        EXPECT_EQ(settings.turn, c.after.turn) << c.name;
    }
}

// The same press on start is sent twice, and only the choice of the first mover in between makes
// the second one lead to the game.
TEST_F(SetupScreenTest, StartWaitsForTheLastChoice) {
    settings = {1, 2, Unset};
    EXPECT_EQ(handle(pressOn(kStart)), ScreenSetup);
    EXPECT_EQ(handle(pressOn(kYouFirst)), ScreenSetup);
    EXPECT_EQ(handle(pressOn(kStart)), ScreenGame);
}

TEST_F(SetupScreenTest, RestingOutlinesTakeTheColourOfTheLastHover) {
    // Before any hover, resting outlines are white.
    handle(moveTo(kRest.x, kRest.y));
    EXPECT_EQ(windowPixel(kEasy.left, kEasy.top), kWhite);
    EXPECT_EQ(windowPixel(kStart.right, kStart.bottom), kWhite);

    // Hovering the difficulty right option reads the pixel one inside its
    // top-left corner: the button outlined before it keeps white, those after
    // it take the colour.
    const uint32_t sampled = picturePixels(".\\source\\mode.png").at((kHard.top + 1) * kWidth + kHard.left + 1);
    handle(moveTo(kHard.centreX(), kHard.centreY()));
    EXPECT_EQ(outlineRestoreColor, sampled);
    EXPECT_EQ(windowPixel(kEasy.right, kEasy.bottom), kWhite) << "button 1 was outlined before the hover";
    EXPECT_EQ(windowPixel(kYouFirst.right, kYouFirst.bottom), sampled) << "button 3 comes after the hovered one";
    EXPECT_EQ(windowPixel(kStart.right, kStart.bottom), sampled);

    // Afterwards every resting button has it.
    handle(moveTo(kRest.x, kRest.y));
    // Button 1 was drawn too early to get the colour last time. It has it now because
    // outlineRestoreColor outlives the call, and a move over no button leaves that colour as it
    // was.
    EXPECT_EQ(windowPixel(kEasy.right, kEasy.bottom), sampled);
    EXPECT_EQ(outlineRestoreColor, sampled);
}

TEST_F(SetupScreenTest, HoveredButtonIsDashedBrightGreenEdgesIncluded) {
    const Rect& e = kEasy;
    const Point onEdges[] = {topLeft(e), topRight(e), bottomLeft(e), bottomRight(e),
                             {e.centreX(), e.top}, {e.left, e.centreY()}};
    // The pixel looked at is the top-right corner wherever the pointer is, so the test shows that
    // touching any of these edge points outlines the whole button.
    for (Point p : onEdges) {
        handle(moveTo(p.x, p.y));
        EXPECT_EQ(windowPixel(e.right, e.top), kBrightGreen) << p.x << ", " << p.y;
        // Dashes leave gaps, so the bright pixels along the top edge must be many but fewer than
        // its full length of right - left + 1.
        int green = 0;
        for (int x = e.left; x <= e.right; ++x) green += windowPixel(x, e.top) == kBrightGreen;
        EXPECT_GT(green, 50) << p.x << ", " << p.y;
        EXPECT_LT(green, e.right - e.left + 1) << p.x << ", " << p.y << ": the outline is not dashed";
    }
    // One pixel beyond each of the four sides. The first of these moves follows a hover, so an
    // outline left standing from before would fail here too.
    const Point outside[] = {{e.left - 1, e.centreY()}, {e.right + 1, e.centreY()},
                             {e.centreX(), e.top - 1}, {e.centreX(), e.bottom + 1}};
    for (Point p : outside) {
        handle(moveTo(p.x, p.y));
        EXPECT_NE(windowPixel(e.right, e.top), kBrightGreen) << p.x << ", " << p.y;
    }
}

TEST_F(SetupScreenTest, FramesShowTheChoicesFromTheNextMessage) {
    settings = kUnset;
    handle(pressOn(kCross));
    EXPECT_NE(windowPixel(frameOf(kCross).left, frameOf(kCross).top), kGreen) << "framed at the press itself";
    // A release chooses nothing itself, but it makes the screen draw again, now with the mark
    // stored by the press.
    handle(releaseAt(kCross.centreX(), kCross.centreY()));
    for (int option = 0; option < 6; ++option) {
        const Rect f = frameOf(kSetupButtons[option]);
        const bool corners = windowPixel(f.left, f.top) == kGreen && windowPixel(f.right, f.top) == kGreen &&
                             windowPixel(f.left, f.bottom) == kGreen && windowPixel(f.right, f.bottom) == kGreen;
        // The chosen option is recognised by its left edge alone, which works as long as none of
        // the other five options starts at the same x.
        EXPECT_EQ(corners, kSetupButtons[option].left == kCross.left) << "frame at " << f.left << ", " << f.top;
    }
}

TEST_F(SetupScreenTest, ChosenOptionUnderThePointerShowsFrameAndDashedOutline) {
    // The choice is set directly rather than pressed, so the very first message already has a
    // frame to draw.
    settings = {Unset, 1, Unset};
    handle(moveTo(kEasy.centreX(), kEasy.centreY()));
    EXPECT_EQ(windowPixel(frameOf(kEasy).left, frameOf(kEasy).top), kGreen);
    EXPECT_EQ(windowPixel(frameOf(kEasy).right, frameOf(kEasy).bottom), kGreen);
    EXPECT_EQ(windowPixel(kEasy.right, kEasy.top), kBrightGreen);
}

}  // namespace
