// The game screen: whole games from scripts of messages, with their results, tally and buttons.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "layout.h"
#include "screens/game_screen.h"
#include "support.h"

namespace {

using layout::kCells;
using layout::kRest;

// Cell centres, and the buttons' centres.
InputMessage pressCell(int cell) { return pressAt(kCells[cell].centreX(), kCells[cell].centreY()); }
// Three pixels off the centre that pressCell uses, so a move and a press on the same cell carry
// different positions.
InputMessage moveToCell(int cell) {
    return moveTo(kCells[cell].centreX() + 3, kCells[cell].centreY() + 3);
}
InputMessage pressOn(const layout::Rect& button) { return pressAt(button.centreX(), button.centreY()); }
const InputMessage kPressBack = pressOn(layout::kBack);
const InputMessage kPressClose = pressOn(layout::kGameClose);
const InputMessage kPressRestart = pressOn(layout::kRestart);
const InputMessage kPressNextGame = pressOn(layout::kNextGame);
const InputMessage kEscape = key(WM_KEYDOWN, VK_ESCAPE);
const InputMessage kRestMove = moveTo(kRest.x, kRest.y);

class GameScreenTest : public GameTest {
protected:
    // One call of the game screen on a board set up beforehand.
    Screen play(const char* cells, std::initializer_list<InputMessage> script) {
        // Of the game's own state only the board is set here. The settings go in by pointer and
        // scoreBoard is a global, so what one call changes is what the next call in the same test
        // starts from; RestartAndNextGame depends on that.
        setBoard(cells);
        for (const InputMessage& m : script) headlessQueue(m);
        return runGameScreen(&settings.humanMark, &settings.difficulty, &settings.turn);
    }
    // Counts exact matches of the colour over the whole window, so the callers compare with a
    // lower bound and do not depend on where the result's text stands.
    int magentaPixels() {
        int n = 0;
        for (uint32_t c : headlessWindow().pixels) n += c == layout::kMagenta;
        return n;
    }
    // Googletest builds a new fixture for each test, so a test that changes these does not affect
    // the next one.
    GameSettings settings = {MarkCircle, DifficultyHard, TurnHuman};
};

TEST_F(GameScreenTest, PlayerCompletesALineAndTheGameIsOverInThatPress) {
    std::vector<std::string> boards;
    std::vector<int> wins;
    // The hook runs at each wait, before the message is handed over, so entry n shows the state
    // after n messages: boards[0] is the starting board, boards[2] the one after the move and the
    // winning press.
    headlessOnWait([&] {
        boards.push_back(boardText());
        wins.push_back(scoreBoard.wins);
    });
    // After the win, a press on another cell places nothing: the game-over wait.
    EXPECT_EQ(play("OO.XX....", {moveToCell(2), pressCell(2), pressCell(5), moveToCell(7), kEscape}),
              ScreenQuit);
    // Zero means that the script's own Escape ended the screen, not one supplied because the
    // script ran out.
    EXPECT_EQ(headlessRunOut(), 0);
    // Five messages make five waits, and Escape returns without a sixth. The assertion stops the
    // test before the indexing below could run past the end.
    ASSERT_EQ(boards.size(), 5u);
    // X stands on 3 and 4 with 5 free, so a computer still allowed to move would have a winning
    // cell to take. The board must show the new O on 2 and no other change.
    EXPECT_EQ(boards[2], "OOOXX....") << "the computer moved after the winning press";
    EXPECT_EQ(wins[2], 1);
    // By now the press on 5 and the motion over 7 have been handled as well, and the board is the
    // same as right after the win.
    EXPECT_EQ(boards[4], "OOOXX....");
    EXPECT_EQ(scoreBoard.wins, 1);
    EXPECT_GT(magentaPixels(), 500);
    EXPECT_EQ(settings.turn, TurnComputer) << "turn stays with the computer once decided";
}

// A position where the player's press leaves the game open and the computer's reply to it decides
// the game.
struct DecidingCase {
    // Becomes part of the test's name, so it must be unique within its list and made of letters
    // and digits.
    const char* name;
    const char* before;
    int press;
    const char* after;
    ScoreBoard tally;
};

class ComputerDecides : public GameScreenTest, public ::testing::WithParamInterface<DecidingCase> {};

TEST_P(ComputerDecides, TheGameInTheSameMessage) {
    const DecidingCase& c = GetParam();
    std::vector<ScoreBoard> tallies;
    // There are two waits, one before the press and one before Escape. The second already sees the
    // new tally, which shows that the reply and the scoring happened while the press was being
    // handled.
    headlessOnWait([&] { tallies.push_back(scoreBoard); });
    EXPECT_EQ(play(c.before, {pressCell(c.press), kEscape}), ScreenQuit);
    EXPECT_EQ(boardText(), c.after);
    ASSERT_EQ(tallies.size(), 2u);
    EXPECT_EQ(tallies[1].losses, c.tally.losses);
    EXPECT_EQ(tallies[1].ties, c.tally.ties);
    EXPECT_GT(magentaPixels(), 100);
}

// In the first case O goes to 8 and X answers on 2, completing cells 0, 1 and 2: one loss. In the
// second O takes 8, X gets the last free cell, 6, and no line results: one tie.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComputerDecides,
    ::testing::Values(DecidingCase{"CompletingALine", "XX.OO....", 8, "XXXOO...O", {0, 1, 0}},
                      DecidingCase{"FillingTheBoard", "XOXOOX.X.", 8, "XOXOOXXXO", {0, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The computer's opening mark lands at the first message, whatever it is. A
// press on a cell is tested for the player's move before the computer's, so
// only the computer's mark lands.
struct OpeningCase {
    const char* name;
    InputMessage first;
};

class ComputerOpens : public GameScreenTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(ComputerOpens, OnTheFirstMessage) {
    settings.turn = TurnComputer;
    std::vector<std::string> boards;
    headlessOnWait([&] { boards.push_back(boardText()); });
    play(".........", {GetParam().first, kEscape});
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0], ".........");
    // The mark is counted and not looked for in a fixed cell, because the computer's opening
    // depends on a random draw.
    EXPECT_EQ(std::count(boards[1].begin(), boards[1].end(), 'X'), 1) << boards[1];
    EXPECT_EQ(std::count(boards[1].begin(), boards[1].end(), 'O'), 0) << boards[1];
    EXPECT_EQ(settings.turn, TurnHuman);
}

INSTANTIATE_TEST_SUITE_P(Cases, ComputerOpens,
                         ::testing::Values(OpeningCase{"APressOnACell", pressCell(0)},
                                           OpeningCase{"AMereMotion", kRestMove}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameScreenTest, ComputerMarkInTheHighlightedCellStaysWhenThePointerLeaves) {
    // A seed whose first draw keeps the centre.
    unsigned seed = 1;
    // The loop makes the same draw as the computer's opening and stops at the first seed that
    // gives less than 35. The numbers behind a seed depend on the C library, so the seed is
    // searched for and not written down.
    for (;; ++seed) {
        std::srand(seed);
        if (std::rand() % 100 < 35) break;
    }
    // The search used up the first number of the sequence; seeding again lets the computer's
    // opening draw receive that same number.
    std::srand(seed);
    settings.turn = TurnComputer;
    settings.humanMark = MarkCircle;
    // The first motion highlights the centre and, in the same message, brings the computer's mark
    // there. The second takes the pointer away, which removes the highlight. If that put back a
    // picture from before the mark, the cross would vanish from the window while the board still
    // held it.
    play(".........", {moveToCell(4), kRestMove, kEscape});
    ASSERT_EQ(cellAt(4), MarkCross) << "seed " << seed;
    const layout::Point cross = layout::crossStart(4);
    EXPECT_EQ(windowPixel(cross.x, cross.y), layout::kRed) << "the cell shows empty once left";
}

TEST_F(GameScreenTest, NextGameButtonIsInertDuringPlay) {
    std::vector<uint32_t> picture = picturePixels(".\\source\\main_page.png");
    play(".........", {kPressNextGame, kEscape});
    EXPECT_EQ(headlessRunOut(), 0);
    EXPECT_EQ(boardText(), ".........");
    // Without the picture there is nothing to compare with, so the outline check is skipped and
    // the checks on the board and the script stand alone.
    if (!picture.empty()) {
        const layout::Rect& next = layout::kNextGame;
        // Samples the button's top edge every 13 pixels, where an outline would show. The picture
        // is stored row by row, hence top times width plus x.
        for (int x = next.left; x <= next.right; x += 13)
            EXPECT_EQ(windowPixel(x, next.top), picture[next.top * layout::kWidth + x])
                << "outline drawn at x " << x;
    }
}

TEST_F(GameScreenTest, RestartAndNextGame) {
    // Restart during play: the tally stays, the same side begins.
    scoreBoard = {3, 2, 1};
    // The press on 0 puts a mark on the board first, so the empty board checked next is the work
    // of Restart.
    EXPECT_EQ(play(".........", {pressCell(0), kPressRestart}), ScreenGame);
    EXPECT_EQ(boardText(), ".........");
    EXPECT_EQ(settings.turn, TurnHuman);
    EXPECT_EQ(scoreBoard.wins, 3);

    // Restart after a win puts the tally back.
    EXPECT_EQ(play("OO.XX....", {pressCell(2), kPressRestart}), ScreenGame);
    // The win had raised this to 4, and Restart took that one point back.
    EXPECT_EQ(scoreBoard.wins, 3);
    EXPECT_EQ(scoreBoard.losses, 2);
    EXPECT_EQ(settings.turn, TurnHuman);
    EXPECT_EQ(boardText(), ".........");

    // ...after a loss and a tie too.
    EXPECT_EQ(play("XX.OO....", {pressCell(8), kPressRestart}), ScreenGame);
    EXPECT_EQ(play("XOXOOX.X.", {pressCell(8), kPressRestart}), ScreenGame);
    // The loss and the tie had each added one, to 3 and 2, before their own Restart.
    EXPECT_EQ(scoreBoard.losses, 2);
    EXPECT_EQ(scoreBoard.ties, 1);

    // Next game twice: the computer begins the second game, the player the third.
    EXPECT_EQ(play("OO.XX....", {pressCell(2), kPressNextGame}), ScreenGame);
    EXPECT_EQ(settings.turn, TurnComputer);
    // Next game keeps the point that Restart would take back: 3 + 1 = 4.
    EXPECT_EQ(scoreBoard.wins, 4);
    // The turn is still the computer's from the call before, so a mere motion lets it complete
    // cells 0, 1 and 2. The loss is counted without any move by the player.
    EXPECT_EQ(play("XX.OO....", {kRestMove, kPressNextGame}), ScreenGame);
    EXPECT_EQ(scoreBoard.losses, 3) << "the computer's opening move won";
    EXPECT_EQ(settings.turn, TurnHuman);
    EXPECT_EQ(boardText(), ".........");
    EXPECT_EQ(headlessRunOut(), 0);
}

struct BackCase {
    const char* name;
    const char* board;
    std::vector<InputMessage> script;
};

class Back : public GameScreenTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(Back, ClearsEverythingFromEitherLoop) {
    // All three settings hold a real choice and the tally is not zero, so the Unset and zero
    // values checked below can only come from Back.
    settings = {MarkCircle, DifficultyEasy, TurnHuman};
    scoreBoard = {5, 6, 7};
    setBoard(GetParam().board);
    // The steps of play are written out because it takes an initializer list, while this script is
    // a vector.
    for (const InputMessage& m : GetParam().script) headlessQueue(m);
    EXPECT_EQ(runGameScreen(&settings.humanMark, &settings.difficulty, &settings.turn), ScreenSetup);
    EXPECT_TRUE(windowIsBlack());
    EXPECT_EQ(settings.humanMark, Unset);
    EXPECT_EQ(settings.difficulty, Unset);
    EXPECT_EQ(settings.turn, Unset);
    // In the decided case the win has already made the tally 6, 6, 7 when Back is pressed, and
    // that point must go too.
    EXPECT_EQ(scoreBoard.wins + scoreBoard.losses + scoreBoard.ties, 0);
    EXPECT_EQ(boardText(), ".........");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Back,
    ::testing::Values(BackCase{"DuringPlay", ".........", {pressCell(0), kPressBack}},
                      BackCase{"AfterADecidedGame", "OO.XX....",
                               {pressCell(2), moveTo(layout::kBack.left, layout::kBack.top), kPressBack}}),
    [](const auto& info) { return std::string(info.param.name); });

// Everything before the last message of each script ends nothing: a key
// release, another key, other buttons, a release on close, the wheel.
struct QuitCase {
    const char* name;
    bool decided;  // the game is won before the harmless messages
    InputMessage last;
};

class Quit : public GameScreenTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(Quit, OnlyByAnEscapePressOrClose) {
    const layout::Rect &back = layout::kBack, &close = layout::kGameClose;
    // Each of these comes close to a message that acts: Escape released instead of pressed, a
    // different key pressed, the wrong mouse button on Back and Restart, a release on close, the
    // wheel over Next game.
    const InputMessage harmless[] = {key(WM_KEYUP, VK_ESCAPE),
                                     key(WM_KEYDOWN, 'A'),
                                     mouse(WM_RBUTTONDOWN, back.centreX(), back.centreY()),
                                     releaseAt(close.centreX(), close.centreY()),
                                     mouse(WM_MBUTTONDOWN, layout::kRestart.centreX(), layout::kRestart.centreY()),
                                     mouse(WM_MOUSEWHEEL, layout::kNextGame.centreX(), layout::kNextGame.centreY())};
    // One O is missing from the top row, so the press queued next wins, and the same harmless
    // messages then reach the wait after the game instead of the play.
    setBoard(GetParam().decided ? "OO.XX...." : ".........");
    if (GetParam().decided) headlessQueue(pressCell(2));
    for (const InputMessage& m : harmless) headlessQueue(m);
    headlessQueue(GetParam().last);
    EXPECT_EQ(runGameScreen(&settings.humanMark, &settings.difficulty, &settings.turn), ScreenQuit);
    EXPECT_EQ(headlessRunOut(), 0) << "a harmless message ended the game";
    // If an earlier message had ended the screen, the ones after it would still be queued. An
    // empty queue shows that the last message was reached.
    EXPECT_EQ(headlessQueued(), 0u);
    EXPECT_EQ(settings.humanMark, MarkCircle) << "quitting leaves the settings";
}

INSTANTIATE_TEST_SUITE_P(Cases, Quit,
                         ::testing::Values(QuitCase{"EscapeDuringPlay", false, kEscape},
                                           QuitCase{"CloseDuringPlay", false, kPressClose},
                                           QuitCase{"EscapeAfterTheGame", true, kEscape},
                                           QuitCase{"CloseAfterTheGame", true, kPressClose}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
