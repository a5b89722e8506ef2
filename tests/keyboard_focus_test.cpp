// The keyboard's rules over a described screen, shared by the desktop windows: Tab stops, the
// board's arrows, the press, and where the focus goes when the screen or the game changes.
#include <gtest/gtest.h>

#include <vector>

#include "access/keyboard_focus.h"

namespace {

// The two screens as the game describes them, in reading order.
enum SetupIndex { kClose, kEasy, kHard, kYou, kComputer, kNought, kCross, kStart };
// These are positions in the array that gameScreen fills, so the two must change together: Back 0,
// Close 1, the cells 2 to 10, Restart 11, Next game 12.
enum GameIndex { kBack, kGameClose, kCell0, kCentre = kCell0 + 4, kCell8 = kCell0 + 8, kRestart, kNextGame };

// Makes a box 20 by 20 with its top at 10, so its centre lies at left + 10 and 20. The test of
// Enter and Space relies on this for the point it expects.
DescribedControl control(int16_t kind, int left, const char* name) {
    DescribedControl c;
    c.kind = kind;
    c.left = static_cast<int16_t>(left);
    c.top = 10;
    c.right = static_cast<int16_t>(left + 20);
    c.bottom = 30;
    c.name = name;
    return c;
}

ScreenDescription setupScreen(bool startEnabled = false) {
    ScreenDescription d;
    d.screen = DescribedSetup;
    const char* names[] = {"Easy", "Hard", "You", "Computer", "Nought", "Cross"};
    // Controls are appended in the order of SetupIndex, since the tests name them by their
    // position in the array.
    d.controls[d.controlCount++] = control(ControlButton, 500, "Close");
    for (int k = 0; k < 6; ++k) d.controls[d.controlCount++] = control(ControlChoice, 40 * k, names[k]);
    // The count is not advanced until the next line, so that enabled is set on this same control.
    d.controls[d.controlCount] = control(ControlButton, 450, "Start");
    d.controls[d.controlCount++].enabled = startEnabled;
    return d;
}

// taken: cells holding a mark; decided: the game is over; computerDue: the
// computer is to open.
ScreenDescription gameScreen(bool newGame, std::vector<int> taken = {}, bool decided = false,
                             bool computerDue = false) {
    ScreenDescription d;
    d.screen = DescribedGame;
    d.newGame = newGame;
    d.computerMoveDue = computerDue;
    d.controls[d.controlCount++] = control(ControlButton, 0, "Back");
    d.controls[d.controlCount++] = control(ControlButton, 500, "Close");
    for (int k = 0; k < 9; ++k) {
        // The entry is stored first and the reference bound to it afterwards, so the assignments
        // below change the description itself and not a copy.
        DescribedControl& cell = d.controls[d.controlCount++] = control(ControlCell, 100 + 30 * k, "");
        // Rows and columns count from 1: cell 5 gets row 2, column 3.
        cell.row = static_cast<int16_t>(k / 3 + 1);
        cell.column = static_cast<int16_t>(k % 3 + 1);
        bool mark = false;
        for (int t : taken) mark = mark || t == k;
        // Whose mark it is makes no difference to these tests, so a taken cell is described as a
        // nought for either side.
        cell.content = mark ? CellNought : CellEmpty;
        // A decided game disables the empty cells too, while Next game below becomes enabled by
        // the same flag.
        cell.enabled = !mark && !decided;
    }
    d.controls[d.controlCount++] = control(ControlButton, 450, "Restart");
    d.controls[d.controlCount] = control(ControlButton, 480, "Next game");
    d.controls[d.controlCount++].enabled = decided;
    return d;
}

// A count of zero or less presses nothing, which the arrow test needs when the cell is already in
// the right row or column.
void tapTimes(KeyboardFocus& focus, uint8_t key, int times, bool shift = false) {
    for (int k = 0; k < times; ++k) focus.keyDown(key, shift);
}

TEST(KeyboardFocus, NoControlHasTheFocusUntilAKeyGivesItAndThenTabGoesInReadingOrder) {
    KeyboardFocus focus;
    focus.follow(setupScreen());
    EXPECT_EQ(focus.focused(), kNoFocus);
    EXPECT_FALSE(focus.keyDown(kKeySpace, false).pressed) << "Space with nothing focused pressed something";
    EXPECT_FALSE(focus.keyDown(kKeyLeft, false).moved);
    // Start is a stop although it is not enabled here, and the last entry shows Tab wrapping from
    // Start back to Close.
    const int forward[] = {kClose, kEasy, kHard, kYou, kComputer, kNought, kCross, kStart, kClose};
    for (int expected : forward) {
        EXPECT_TRUE(focus.keyDown(kKeyTab, false).moved);
        EXPECT_EQ(focus.focused(), expected);
    }
    focus.keyDown(kKeyTab, true);
    EXPECT_EQ(focus.focused(), kStart) << "Shift+Tab from Close wraps to the last control";

    KeyboardFocus fresh;
    fresh.follow(setupScreen());
    fresh.keyDown(kKeyTab, true);
    EXPECT_EQ(fresh.focused(), kStart) << "Shift+Tab with nothing focused goes to the last control";
}

TEST(KeyboardFocus, TheBoardIsOneTabStopOnTheCellLastFocusedThere) {
    KeyboardFocus focus;
    focus.follow(gameScreen(false));
    // The nine cells take a single stop between Close and Restart, entered at the centre as no
    // cell has had the focus yet. Next game is a stop although the game is undecided.
    const int forward[] = {kBack, kGameClose, kCentre, kRestart, kNextGame, kBack};
    for (int expected : forward) {
        focus.keyDown(kKeyTab, false);
        EXPECT_EQ(focus.focused(), expected);
    }
    // From Back two Tabs reach the centre; then Up goes from cell 4 to 1 and Left from 1 to 0.
    tapTimes(focus, kKeyTab, 2);
    focus.keyDown(kKeyUp, false);
    focus.keyDown(kKeyLeft, false);
    EXPECT_EQ(focus.focused(), kCell0);
    focus.keyDown(kKeyTab, false);
    EXPECT_EQ(focus.focused(), kRestart);
    focus.keyDown(kKeyTab, true);
    EXPECT_EQ(focus.focused(), kCell0) << "Shift+Tab back into the board lands on its last cell";
    focus.keyDown(kKeyTab, true);
    EXPECT_EQ(focus.focused(), kGameClose);
}

struct ArrowCase {
    int from;  // cell
    uint8_t key;
    // The cell expected after the key, or -1 when the key leaves the board for Restart.
    int to;
};

TEST(KeyboardFocus, ArrowsHomeAndEndMoveWithinTheBoardAndStopAtItsEdges) {
    const ArrowCase cases[] = {
        {4, kKeyLeft, 3},  {4, kKeyRight, 5}, {4, kKeyUp, 1},   {4, kKeyDown, 7}, {3, kKeyLeft, 3},
        {2, kKeyRight, 2}, {1, kKeyUp, 1},    {7, kKeyDown, 7}, {5, kKeyHome, 3}, {3, kKeyEnd, 5},
        {8, kKeyHome, 6},  {4, kKeyTab, -1},
    };
    for (const ArrowCase& c : cases) {
        SCOPED_TRACE("from cell " + std::to_string(c.from) + " key " + std::to_string(c.key));
        // A new object for each case, because the board remembers its last cell and a shared one
        // would not enter at the centre.
        KeyboardFocus focus;
        focus.follow(gameScreen(false));
        tapTimes(focus, kKeyTab, 3);  // onto the board, its centre
        // Steps from the centre to the starting cell, negative meaning down or right. Cell 2 gives
        // up = 1 and left = -1, so Up takes 4 to 1 and Right takes 1 to 2. Cell 4 gives two zeros
        // and no key.
        const int up = 1 - c.from / 3, left = 1 - c.from % 3;
        tapTimes(focus, up > 0 ? kKeyUp : kKeyDown, up > 0 ? up : -up);
        tapTimes(focus, left > 0 ? kKeyLeft : kKeyRight, left > 0 ? left : -left);
        // Guards the setup itself: a wrong starting cell would make the result of the key under
        // test meaningless.
        ASSERT_EQ(focus.focused(), kCell0 + c.from);
        focus.keyDown(c.key, false);
        EXPECT_EQ(focus.focused(), c.to < 0 ? kRestart : kCell0 + c.to);
    }
    KeyboardFocus focus;
    focus.follow(setupScreen());
    focus.keyDown(kKeyTab, false);
    EXPECT_FALSE(focus.keyDown(kKeyDown, false).moved) << "an arrow moved the focus off the board";
}

TEST(KeyboardFocus, EnterAndSpacePressTheFocusedControlAtItsCentreUnlessItIsUnavailable) {
    KeyboardFocus focus;
    focus.follow(setupScreen(false));
    focus.keyDown(kKeyTab, true);  // Start, not yet available
    EXPECT_FALSE(focus.keyDown(kKeyReturn, false).pressed);
    focus.follow(setupScreen(true));
    EXPECT_EQ(focus.focused(), kStart) << "the same screen with a state changed moved the focus";
    for (uint8_t key : {kKeyReturn, kKeySpace}) {
        // The result carries the point to press, the centre of Start's box: 450 + 10 = 460 and (10
        // + 30) / 2 = 20. The focus stays where it is, so Space in the second round meets the same
        // control.
        const FocusKeyResult press = focus.keyDown(key, false);
        EXPECT_TRUE(press.pressed);
        EXPECT_FALSE(press.moved);
        EXPECT_EQ(press.x, 460);
        EXPECT_EQ(press.y, 20);
    }
}

TEST(KeyboardFocus, ANewGameTakesTheFocusToTheBoardAndAnotherScreenToTheSameControlOrAChoice) {
    KeyboardFocus focus;
    focus.follow(setupScreen(true));
    focus.keyDown(kKeyTab, true);  // Start
    // Kept to play the part of a caller that still holds a control of the setup screen after the
    // game has opened.
    const unsigned setupSerial = focus.serial();
    EXPECT_TRUE(focus.follow(gameScreen(true)));
    EXPECT_EQ(focus.focused(), kCentre) << "after Start";
    EXPECT_NE(focus.serial(), setupSerial);
    // Position 1 is Easy on the setup screen but Close on the game screen. The serial is what
    // keeps an outdated request from landing on a different control.
    EXPECT_FALSE(focus.focusOn(setupSerial, kEasy)) << "a control of the setup screen took the focus";

    // A move, then Restart: the same controls, but a new game, and its cells new ones.
    focus.keyDown(kKeyRight, false);
    // Cell 5 is now taken and still keeps the focus: a move does not push the player away from the
    // cell just pressed.
    EXPECT_FALSE(focus.follow(gameScreen(false, {5, 0})));
    EXPECT_EQ(focus.focused(), kCentre + 1) << "a move on the same screen moved the focus";
    const unsigned gameSerial = focus.serial();
    tapTimes(focus, kKeyTab, 1);  // Restart
    // The focus goes to the centre and not to cell 5, so a new game also drops the remembered
    // cell. The new serial makes references to the old game's cells outdated.
    focus.follow(gameScreen(true));
    EXPECT_EQ(focus.focused(), kCentre) << "after Restart";
    EXPECT_NE(focus.serial(), gameSerial);

    // Decided, then Next game: never left on the button that is unavailable again.
    focus.follow(gameScreen(false, {0, 1, 2}, true));
    tapTimes(focus, kKeyTab, 2);
    ASSERT_EQ(focus.focused(), kNextGame);
    focus.follow(gameScreen(true));
    EXPECT_EQ(focus.focused(), kCentre) << "after Next game";

    // Back: the setup screen has no Back; the focus goes to its first choice.
    tapTimes(focus, kKeyTab, 3);  // Back
    ASSERT_EQ(focus.focused(), kBack);
    focus.follow(setupScreen());
    // Close comes first in the array, yet the focus skips it for the first choice.
    EXPECT_EQ(focus.focused(), kEasy);
    // Close is on both screens: it keeps the focus from one to the other.
    focus.keyDown(kKeyTab, true);
    focus.follow(gameScreen(true));
    EXPECT_EQ(focus.focused(), kCentre) << "a new game goes to the board even from Close";
    focus.keyDown(kKeyTab, true);
    ASSERT_EQ(focus.focused(), kGameClose);
    // The same control moves from position 1 to position 0 here. Keeping the bare number would
    // have put the focus on Easy.
    focus.follow(setupScreen());
    EXPECT_EQ(focus.focused(), kClose);
}

// What the player does with the focus between a new game's description and
// the computer's opening move.
enum class BeforeOpening { Nothing, ArrowAwayAndBack, TabToRestart, ReaderOnCorner, ReaderOnCentre };

struct OpeningCase {
    const char* what;
    BeforeOpening before;
    int opening;  // the cell the computer takes
    int focused;  // the control with the focus after it
};

TEST(KeyboardFocus, TheComputersOpeningNeverLeavesTheFocusThatANewGamePlacedOnATakenCell) {
    // The focus moves when two things hold: the computer took the cell it is on, and the new game
    // put it there. Moving it by keys or to another cell makes it the player's own, while a
    // reader's request for the cell already focused changes nothing.
    const OpeningCase cases[] = {
        {"the centre taken: the first empty cell", BeforeOpening::Nothing, 4, kCell0},
        {"a corner taken: the centre stays", BeforeOpening::Nothing, 0, kCentre},
        {"an edge taken: the centre stays", BeforeOpening::Nothing, 7, kCentre},
        {"the player's own arrows back to the centre", BeforeOpening::ArrowAwayAndBack, 4, kCentre},
        {"the player's Tab to Restart", BeforeOpening::TabToRestart, 4, kRestart},
        {"a screen reader's focus on a corner", BeforeOpening::ReaderOnCorner, 8, kCell8},
        {"a screen reader's focus where it already is", BeforeOpening::ReaderOnCentre, 4, kCell0},
    };
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.what);
        KeyboardFocus focus;
        focus.follow(setupScreen(true));
        focus.keyDown(kKeyTab, true);  // Start
        // The last argument announces that the computer is to open, which sets this game apart
        // from the one further down where the player opens.
        focus.follow(gameScreen(true, {}, false, true));
        ASSERT_EQ(focus.focused(), kCentre);
        switch (c.before) {
            case BeforeOpening::Nothing: break;
            case BeforeOpening::ArrowAwayAndBack:
                focus.keyDown(kKeyLeft, false);
                focus.keyDown(kKeyRight, false);
                break;
            case BeforeOpening::TabToRestart: focus.keyDown(kKeyTab, false); break;
            case BeforeOpening::ReaderOnCorner: focus.focusOn(focus.serial(), kCell8); break;
            case BeforeOpening::ReaderOnCentre: focus.focusOn(focus.serial(), kCentre); break;
        }
        // Taken after the player's keys and before the opening, so the comparison below covers the
        // effect of the opening alone.
        const int before = focus.focused();
        const unsigned serial = focus.serial();
        EXPECT_EQ(focus.follow(gameScreen(false, {c.opening})), c.focused != before)
            << "follow tells whether the focus moved";
        EXPECT_EQ(focus.focused(), c.focused);
        // An unchanged serial keeps requests made for this game valid across the opening move.
        EXPECT_EQ(focus.serial(), serial) << "the opening move made a screen of its own";
        // A later move leaves the focus alone, even on the cell it takes.
        if (c.focused != kRestart) {
            focus.follow(gameScreen(false, {c.opening, c.focused - kCell0}));
            EXPECT_EQ(focus.focused(), c.focused) << "a later move moved the focus";
        }
    }

    // The player opens: the centre they take keeps the focus.
    KeyboardFocus focus;
    focus.follow(setupScreen(true));
    focus.keyDown(kKeyTab, true);
    focus.follow(gameScreen(true));
    // The centre is taken just as in the first case above, but no computer move was due, so the
    // focus is left alone.
    focus.follow(gameScreen(false, {4, 0}));
    EXPECT_EQ(focus.focused(), kCentre) << "the player's own move moved the focus";

    // A new game described with the computer's mark already in the centre
    // puts the focus on an empty cell at once.
    focus.follow(gameScreen(true, {4}));
    EXPECT_EQ(focus.focused(), kCell0);
}

TEST(KeyboardFocus, TheBlackWindowAndTheWelcomeHaveNoControlsAndKeysDoNothingThere) {
    KeyboardFocus focus;
    // Left as constructed, the description has no controls, so Tab has nothing to wrap to and
    // Enter and Space have nothing to press.
    ScreenDescription black;
    focus.follow(black);
    for (uint8_t key : {kKeyTab, kKeyReturn, kKeySpace, kKeyLeft}) {
        const FocusKeyResult result = focus.keyDown(key, false);
        EXPECT_FALSE(result.moved || result.pressed);
    }
    EXPECT_EQ(focus.focused(), kNoFocus);
}

}  // namespace
