// The game screen: whole games from scripts of messages, with their results, tally and buttons.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "layout.h"
#include "screens/game_screen.h"
#include "support.h"

namespace {

using layout::kCells;

// Cell centres, and the buttons' centres.
InputMessage pressCell(int cell) { return pressAt(kCells[cell].centreX(), kCells[cell].centreY()); }
InputMessage moveToCell(int cell) {
    return moveTo(kCells[cell].centreX() + 3, kCells[cell].centreY() + 3);
}
InputMessage pressOn(const layout::Rect& button) { return pressAt(button.centreX(), button.centreY()); }
const InputMessage kPressBack = pressOn(layout::kBack);
const InputMessage kPressClose = pressOn(layout::kGameClose);
const InputMessage kPressRestart = pressOn(layout::kRestart);
const InputMessage kPressNextGame = pressOn(layout::kNextGame);
const InputMessage kEscape = key(WM_KEYDOWN, VK_ESCAPE);

class GameScreenTest : public GameTest {
protected:
    // One call of the game screen on a board set up beforehand.
    Screen play(const char* cells, std::initializer_list<InputMessage> script) {
        setBoard(cells);
        for (const InputMessage& m : script) headlessQueue(m);
        return runGameScreen(&settings.humanMark, &settings.difficulty, &settings.turn);
    }
    int magentaPixels() {
        int n = 0;
        for (uint32_t c : headlessWindow().pixels) n += c == rgb(170, 0, 170);
        return n;
    }
    GameSettings settings = {MarkCircle, DifficultyHard, TurnHuman};
};

TEST_F(GameScreenTest, PlayerCompletesALineAndTheGameIsOverInThatPress) {
    std::vector<std::string> boards;
    std::vector<int> wins;
    headlessOnWait([&] {
        boards.push_back(boardText());
        wins.push_back(scoreBoard.wins);
    });
    // After the win, a press on another cell places nothing: the game-over wait.
    EXPECT_EQ(play("OO.XX....", {moveToCell(2), pressCell(2), pressCell(5), moveToCell(7), kEscape}),
              ScreenQuit);
    EXPECT_EQ(headlessRunOut(), 0);
    ASSERT_EQ(boards.size(), 5u);
    EXPECT_EQ(boards[2], "OOOXX....") << "the computer moved after the winning press";
    EXPECT_EQ(wins[2], 1);
    EXPECT_EQ(boards[4], "OOOXX....");
    EXPECT_EQ(scoreBoard.wins, 1);
    EXPECT_GT(magentaPixels(), 500);
    EXPECT_EQ(settings.turn, TurnComputer) << "turn stays with the computer once decided";
}

TEST_F(GameScreenTest, ComputerDecidesTheGameInTheSameMessage) {
    struct Case {
        const char* name;
        const char* before;
        int press;
        const char* after;
        ScoreBoard tally;
    } const cases[] = {
        {"computer completes a line", "XX.OO....", 8, "XXXOO...O", {0, 1, 0}},
        {"computer fills the board", "XOXOOX.X.", 8, "XOXOOXXXO", {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SetUp();
        settings = {MarkCircle, DifficultyHard, TurnHuman};
        std::vector<ScoreBoard> tallies;
        headlessOnWait([&] { tallies.push_back(scoreBoard); });
        EXPECT_EQ(play(c.before, {pressCell(c.press), kEscape}), ScreenQuit) << c.name;
        EXPECT_EQ(boardText(), c.after) << c.name;
        ASSERT_EQ(tallies.size(), 2u) << c.name;
        EXPECT_EQ(tallies[1].losses, c.tally.losses) << c.name;
        EXPECT_EQ(tallies[1].ties, c.tally.ties) << c.name;
        EXPECT_GT(magentaPixels(), 100) << c.name;
    }
}

TEST_F(GameScreenTest, ComputerOpensOnTheFirstMessageWhateverItIs) {
    settings.turn = TurnComputer;
    std::vector<std::string> boards;
    headlessOnWait([&] { boards.push_back(boardText()); });
    // The first message is a press on a cell: the player's move is tested
    // before the computer's, so only the computer's mark lands.
    play(".........", {pressCell(0), kEscape});
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0], ".........");
    EXPECT_EQ(std::count(boards[1].begin(), boards[1].end(), 'X'), 1) << boards[1];
    EXPECT_EQ(std::count(boards[1].begin(), boards[1].end(), 'O'), 0) << boards[1];
    EXPECT_EQ(settings.turn, TurnHuman);

    SetUp();
    settings.turn = TurnComputer;
    boards.clear();
    headlessOnWait([&] { boards.push_back(boardText()); });
    play(".........", {moveTo(500, 400), kEscape});
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(std::count(boards[1].begin(), boards[1].end(), 'X'), 1) << "a mere motion releases it";
}

TEST_F(GameScreenTest, ComputerMarkInTheHighlightedCellStaysWhenThePointerLeaves) {
    // A seed whose first draw keeps the centre.
    unsigned seed = 1;
    for (;; ++seed) {
        std::srand(seed);
        if (std::rand() % 100 < 35) break;
    }
    std::srand(seed);
    settings.turn = TurnComputer;
    settings.humanMark = MarkCircle;
    play(".........", {moveToCell(4), moveTo(500, 400), kEscape});
    ASSERT_EQ(cellAt(4), MarkCross) << "seed " << seed;
    const layout::Point cross = layout::crossStart(4);
    EXPECT_EQ(windowPixel(cross.x, cross.y), rgb(170, 0, 0)) << "the cell shows empty once left";
}

TEST_F(GameScreenTest, NextGameButtonIsInertDuringPlay) {
    std::vector<uint32_t> picture = picturePixels(".\\source\\main_page.png");
    play(".........", {kPressNextGame, kEscape});
    EXPECT_EQ(headlessRunOut(), 0);
    EXPECT_EQ(boardText(), ".........");
    if (!picture.empty()) {
        const layout::Rect& next = layout::kNextGame;
        for (int x = next.left; x <= next.right; x += 13)
            EXPECT_EQ(windowPixel(x, next.top), picture[next.top * layout::kWidth + x])
                << "outline drawn at x " << x;
    }
}

TEST_F(GameScreenTest, RestartAndNextGame) {
    // Restart during play: the tally stays, the same side begins.
    scoreBoard = {3, 2, 1};
    EXPECT_EQ(play(".........", {pressCell(0), kPressRestart}), ScreenGame);
    EXPECT_EQ(boardText(), ".........");
    EXPECT_EQ(settings.turn, TurnHuman);
    EXPECT_EQ(scoreBoard.wins, 3);

    // Restart after a win puts the tally back.
    EXPECT_EQ(play("OO.XX....", {pressCell(2), kPressRestart}), ScreenGame);
    EXPECT_EQ(scoreBoard.wins, 3);
    EXPECT_EQ(scoreBoard.losses, 2);
    EXPECT_EQ(settings.turn, TurnHuman);
    EXPECT_EQ(boardText(), ".........");

    // ...after a loss and a tie too.
    EXPECT_EQ(play("XX.OO....", {pressCell(8), kPressRestart}), ScreenGame);
    EXPECT_EQ(play("XOXOOX.X.", {pressCell(8), kPressRestart}), ScreenGame);
    EXPECT_EQ(scoreBoard.losses, 2);
    EXPECT_EQ(scoreBoard.ties, 1);

    // Next game twice: the computer begins the second game, the player the third.
    EXPECT_EQ(play("OO.XX....", {pressCell(2), kPressNextGame}), ScreenGame);
    EXPECT_EQ(settings.turn, TurnComputer);
    EXPECT_EQ(scoreBoard.wins, 4);
    EXPECT_EQ(play("XX.OO....", {moveTo(500, 400), kPressNextGame}), ScreenGame);
    EXPECT_EQ(scoreBoard.losses, 3) << "the computer's opening move won";
    EXPECT_EQ(settings.turn, TurnHuman);
    EXPECT_EQ(boardText(), ".........");
    EXPECT_EQ(headlessRunOut(), 0);
}

TEST_F(GameScreenTest, BackClearsEverythingFromEitherLoop) {
    struct Case {
        const char* name;
        const char* board;
        std::initializer_list<InputMessage> script;
    } const cases[] = {
        {"during play", ".........", {pressCell(0), kPressBack}},
        {"after a decided game", "OO.XX....", {pressCell(2), moveTo(1, 1), kPressBack}},
    };
    for (const Case& c : cases) {
        SetUp();
        settings = {MarkCircle, DifficultyEasy, TurnHuman};
        scoreBoard = {5, 6, 7};
        EXPECT_EQ(play(c.board, c.script), ScreenSetup) << c.name;
        EXPECT_TRUE(windowIsBlack()) << c.name;
        EXPECT_EQ(settings.humanMark, Unset) << c.name;
        EXPECT_EQ(settings.difficulty, Unset) << c.name;
        EXPECT_EQ(settings.turn, Unset) << c.name;
        EXPECT_EQ(scoreBoard.wins + scoreBoard.losses + scoreBoard.ties, 0) << c.name;
        EXPECT_EQ(boardText(), ".........") << c.name;
    }
}

TEST_F(GameScreenTest, OnlyAnEscapePressOrCloseQuits) {
    // Everything before the last message of each script ends nothing.
    const InputMessage harmless[] = {key(WM_KEYUP, VK_ESCAPE), key(WM_KEYDOWN, 'A'),
                                     mouse(WM_RBUTTONDOWN, 30, 15), releaseAt(550, 20),
                                     mouse(WM_MBUTTONDOWN, 500, 160), mouse(WM_MOUSEWHEEL, 500, 230)};
    struct Case {
        const char* name;
        const char* board;
        InputMessage last;
    } const cases[] = {{"escape during play", "", kEscape},
                       {"close during play", "", kPressClose},
                       {"escape after the game", "win", kEscape},
                       {"close after the game", "win", kPressClose}};
    for (const Case& c : cases) {
        SetUp();
        settings = {MarkCircle, DifficultyHard, TurnHuman};
        const bool decided = std::string(c.board) == "win";
        setBoard(decided ? "OO.XX...." : ".........");
        if (decided) headlessQueue(pressCell(2));
        for (const InputMessage& m : harmless) headlessQueue(m);
        headlessQueue(c.last);
        EXPECT_EQ(runGameScreen(&settings.humanMark, &settings.difficulty, &settings.turn), ScreenQuit) << c.name;
        EXPECT_EQ(headlessRunOut(), 0) << c.name << ": a harmless message ended the game";
        EXPECT_EQ(headlessQueued(), 0u) << c.name;
        EXPECT_EQ(settings.humanMark, MarkCircle) << c.name << ": quitting leaves the settings";
    }
}

}  // namespace
