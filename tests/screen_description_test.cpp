// The screens in words: the descriptions the game hands the platform, their controls and announcements.
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "layout.h"
#include "screens/game_screen.h"
#include "support.h"

namespace {

using layout::kCells;
using layout::Rect;

// Aims at the middle of an area, clear of its edges: a press on the very edge of a board cell does
// nothing.
InputMessage pressOn(const Rect& r) { return pressAt(r.centreX(), r.centreY()); }
InputMessage releaseOn(const Rect& r) { return releaseAt(r.centreX(), r.centreY()); }
// The cell runs from 0 to 8, row by row, the same index that kCells, kPlaces and the board strings
// use.
InputMessage pressCell(int cell) { return pressOn(kCells[cell]); }
const InputMessage kRest = moveTo(layout::kRest.x, layout::kRest.y);
const InputMessage kRestAgain = moveTo(layout::kRest.x + 5, layout::kRest.y + 5);
// Only the key going down. It is queued last in nearly all the scripts, so that the screen under
// test returns instead of running out of messages.
const InputMessage kEscape = key(WM_KEYDOWN, VK_ESCAPE);

// Indexed by cell, row by row: cell 5 is in the second row and third column, so "middle right".
// The same words serve as the expected control names and inside the expected announcements, so a
// change of wording here touches both.
const char* const kPlaces[9] = {"top left corner",    "top middle",    "top right corner",
                                "middle left",        "centre",        "middle right",
                                "bottom left corner", "bottom middle", "bottom right corner"};

// Gives the first control of that name, or null when there is none. The pointer goes into
// d.controls, so it is good only while that description lives.
const HeadlessControl* findControl(const HeadlessDescription& d, const std::string& name) {
    for (const HeadlessControl& c : d.controls)
        if (c.name == name) return &c;
    return nullptr;
}

bool sameRect(const HeadlessControl& c, const Rect& r) {
    return c.left == r.left && c.top == r.top && c.right == r.right && c.bottom == r.bottom;
}

// Spells the described board the way boardText() does, so the two can be compared as strings. A
// cell's content is the index into ".OX": 0 gives a dot, 1 a nought, 2 a cross. Other controls are
// skipped, and the cells keep the order in which they are described.
std::string cellsOf(const HeadlessDescription& d) {
    std::string text;
    for (const HeadlessControl& c : d.controls)
        if (c.kind == ControlCell) text += ".OX"[c.content];
    return text;
}

// Runs a script of messages and returns the descriptions it gave. The two ways of running count
// differently. With run(), d[0] is the black window and d[i] follows the i-th message, so n
// messages give n + 1 descriptions. With play(), d[0] is the game screen before any message and
// the closing Escape adds none, so n messages give n.
class ScreenDescriptionTest : public GameTest {
protected:
    // Each test asks for the recording here, before its script starts, so the opening description
    // is in the list as well.
    void SetUp() override {
        GameTest::SetUp();
        headlessRecordDescriptions();
    }
    // The whole program on the script; checks that each message handled gives
    // exactly one description, after the black window's.
    std::vector<HeadlessDescription> run(const std::vector<InputMessage>& script) {
        for (const InputMessage& m : script) headlessQueue(m);
        // Checked at every wait, not just at the end, so a missing description and a surplus one
        // cannot cancel out. At the first wait only the black window has been described, one for
        // one; each message handled then adds one to both counts.
        headlessOnWait([] {
            EXPECT_EQ(headlessDescriptions().size(), static_cast<size_t>(headlessCounters().waits))
                << "not one description per message handled, at wait " << headlessCounters().waits;
        });
        runProgram();
        // Nonzero would mean that the program still wanted messages after the script's last one,
        // so a script must itself bring the program to its end.
        EXPECT_EQ(headlessRunOut(), 0) << "the script did not end the program";
        return headlessDescriptions();
    }
    // One call of the game screen on a board set up beforehand.
    std::vector<HeadlessDescription> play(const char* cells, const std::vector<InputMessage>& script) {
        // The board has to stand before the screen runs, since the screen's first description
        // already shows it.
        setBoard(cells);
        for (const InputMessage& m : script) headlessQueue(m);
        runGameScreen(&settings.humanMark, &settings.difficulty, &settings.turn);
        return headlessDescriptions();
    }
    // What play() hands to the game screen; a test that needs another mark, difficulty or first
    // move sets it before the call. run() does not use it: there the script makes the choices by
    // pressing on the setup screen.
    GameSettings settings = {MarkCircle, DifficultyHard, TurnHuman};
};

// From the black window to the setup screen, with the pointer resting.
const std::vector<InputMessage> kToSetup = {kRest, kRestAgain};

// The left script is taken by value and extended, so the shared kToSetup stays as it is for the
// next test.
std::vector<InputMessage> operator+(std::vector<InputMessage> a, const std::vector<InputMessage>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Three messages, four descriptions: the first move of the pointer leaves the black window, the
// second leaves the welcome screen, and Escape ends the program from the setup screen.
TEST_F(ScreenDescriptionTest, TheRunFromBlackToEndedScreenByScreen) {
    const auto d = run(kToSetup + std::vector<InputMessage>{kEscape});
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].screen, DescribedBlack);
    EXPECT_NE(d[0].announcement.find("Press any key"), std::string::npos) << d[0].announcement;
    EXPECT_EQ(d[1].screen, DescribedWelcome);
    EXPECT_NE(d[1].announcement.find("Three in a row wins"), std::string::npos) << d[1].announcement;
    EXPECT_EQ(d[2].screen, DescribedSetup);
    EXPECT_EQ(d[2].announcement, "Pick one option in each row, then press Start.");
    EXPECT_EQ(d[3].screen, DescribedEnded);
    // Only the setup screen, d[2], has something to press in this run.
    for (const HeadlessDescription& each : {d[0], d[1], d[3]}) EXPECT_TRUE(each.controls.empty());
    EXPECT_FALSE(d[2].tallyShown);
    EXPECT_EQ(d[2].tallyWords, "");
}

TEST_F(ScreenDescriptionTest, TheSetupScreensControlsInReadingOrderWhereTheyArePressed) {
    const auto d = run(kToSetup + std::vector<InputMessage>{kEscape});
    const HeadlessDescription& setup = d[2];
    struct Row {
        const char* name;
        const char* group;
        Rect where;
    } const rows[] = {
        {"Close", "", layout::kSetupClose},       {"Easy", "Difficulty", layout::kEasy},
        {"Hard", "Difficulty", layout::kHard},     {"You", "First move", layout::kYouFirst},
        {"Computer", "First move", layout::kComputerFirst},
        {"Nought", "Your mark", layout::kCircle}, {"Cross", "Your mark", layout::kCross},
        {"Start", "", layout::kStart},
    };
    // Stops the test on a wrong count, because the loop indexes the controls by the table's rows.
    ASSERT_EQ(setup.controls.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const HeadlessControl& c = setup.controls[i];
        EXPECT_EQ(c.name, rows[i].name) << "control " << i;
        EXPECT_EQ(c.group, rows[i].group) << rows[i].name;
        // The first character of the group's text decides: a control that belongs to a group, such
        // as Easy in Difficulty, must be a choice, and one without a group a plain button.
        EXPECT_EQ(c.kind, *rows[i].group ? ControlChoice : ControlButton) << rows[i].name;
        EXPECT_TRUE(sameRect(c, rows[i].where)) << rows[i].name;
        EXPECT_FALSE(c.chosen) << rows[i].name;
    }
    EXPECT_FALSE(findControl(setup, "Start")->enabled) << "Start acts before anything is chosen";
}

// Each setup option: chosen at its press, alone in its row, and said once.
struct ChoiceCase {
    // Also the name of the test case, so it must differ from row to row and keep to characters
    // that GoogleTest allows in a name.
    const char* option;
    const char* other;  // the row's other option
    Rect where;
    const char* said;
};
const ChoiceCase kChoiceCases[] = {
    {"Easy", "Hard", layout::kEasy, "Difficulty: Easy."},
    {"Hard", "Easy", layout::kHard, "Difficulty: Hard."},
    {"You", "Computer", layout::kYouFirst, "First move: You."},
    {"Computer", "You", layout::kComputerFirst, "First move: Computer."},
    {"Nought", "Cross", layout::kCircle, "Your mark: Nought."},
    {"Cross", "Nought", layout::kCross, "Your mark: Cross."},
};

// Adds the table's row to the fixture, so each option gets a program run of its own that begins
// with nothing chosen.
class SetupChoiceTest : public ScreenDescriptionTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(SetupChoiceTest, IsChosenOnItsPressAndSaidOnce) {
    const ChoiceCase& c = GetParam();
    // Index 3 follows the press, 4 its release, 5 a second press, 6 a hover.
    const auto d = run(kToSetup + std::vector<InputMessage>{pressOn(c.where), releaseOn(c.where),
                                                             pressOn(c.where), kRest, kEscape});
    // Two messages to reach the setup screen and five more, plus the black window, make 8.
    ASSERT_EQ(d.size(), 8u);
    EXPECT_EQ(d[3].announcement, c.said);
    for (int i : {3, 4, 5, 6}) {
        EXPECT_TRUE(findControl(d[i], c.option)->chosen) << "at " << i;
        EXPECT_FALSE(findControl(d[i], c.other)->chosen) << "at " << i;
    }
    // The release, a second press on the option already chosen and the hover change nothing, so
    // there is nothing to say, though the option stays chosen.
    for (int i : {4, 5, 6}) EXPECT_EQ(d[i].announcement, "") << "at " << i;
    // Counts over all three rows: a press must not choose anything in the other two, which are
    // still without a choice at this point.
    int chosen = 0;
    for (const HeadlessControl& control : d[3].controls) chosen += control.chosen;
    EXPECT_EQ(chosen, 1);
}

INSTANTIATE_TEST_SUITE_P(ScreenDescription, SetupChoiceTest, ::testing::ValuesIn(kChoiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.option); });

// d[3], d[4] and d[5] follow the three presses. At d[4] two rows have a choice and Start is still
// off; the third press turns it on in its own description. No release is needed between the
// presses.
TEST_F(ScreenDescriptionTest, StartIsEnabledOnceEveryRowHasAChoice) {
    const auto d = run(kToSetup + std::vector<InputMessage>{pressOn(layout::kHard), pressOn(layout::kComputerFirst),
                                                             pressOn(layout::kCross), kEscape});
    ASSERT_EQ(d.size(), 7u);
    EXPECT_FALSE(findControl(d[4], "Start")->enabled);
    EXPECT_TRUE(findControl(d[5], "Start")->enabled);
    for (const char* name : {"Hard", "Computer", "Cross"}) EXPECT_TRUE(findControl(d[5], name)->chosen) << name;
}

// d[0] is the untouched board, d[1] the board after the player's press on the centre and the
// computer's reply, which both fall under the one message.
TEST_F(ScreenDescriptionTest, TheGameScreensControlsAndStatus) {
    settings.turn = TurnHuman;
    const auto d = play(".........", {pressCell(4), kEscape});
    ASSERT_EQ(d.size(), 2u);
    const HeadlessDescription& g = d[0];
    EXPECT_EQ(g.screen, DescribedGame);
    // Reading order: two controls above the board, nine cells, two below. The cells therefore
    // stand at 2 to 10, which is why the tests reach cell i as controls[2 + i].
    const char* const order[] = {"Back", "Close", kPlaces[0], kPlaces[1], kPlaces[2], kPlaces[3], kPlaces[4],
                                 kPlaces[5], kPlaces[6], kPlaces[7], kPlaces[8], "Restart", "Next game"};
    ASSERT_EQ(g.controls.size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(g.controls[i].name, order[i]) << i;
    for (auto [name, where] : {std::pair{"Back", layout::kBack}, std::pair{"Close", layout::kGameClose},
                               std::pair{"Restart", layout::kRestart}, std::pair{"Next game", layout::kNextGame}})
        EXPECT_TRUE(sameRect(*findControl(g, name), where)) << name;
    for (int i = 0; i < 9; ++i) {
        const HeadlessControl& cell = g.controls[2 + i];
        EXPECT_EQ(cell.kind, ControlCell);
        // Rows and columns count from 1: cell 5 gives 5 / 3 + 1 = 2 and 5 % 3 + 1 = 3.
        EXPECT_EQ(cell.row, i / 3 + 1) << i;
        EXPECT_EQ(cell.column, i % 3 + 1) << i;
        EXPECT_TRUE(sameRect(cell, kCells[i].grown(-1))) << "cell " << i << ": a press on its edge does nothing";
        EXPECT_TRUE(cell.enabled) << i;
    }
    EXPECT_FALSE(findControl(g, "Next game")->enabled) << "Next game acts during play";
    EXPECT_TRUE(g.tallyShown);
    EXPECT_EQ(g.tallyWords, "Wins 0, ties 0, losses 0");
    EXPECT_EQ(g.toMove, "Your move");
    EXPECT_EQ(g.result, "");

    // After the move: both marks in their cells, and those cells no longer pressable.
    const HeadlessDescription& after = d[1];
    // boardText() is read after the screen has returned; the Escape that ended it places no mark,
    // so the board is still the one d[1] describes.
    EXPECT_EQ(cellsOf(after), boardText());
    for (int i = 0; i < 9; ++i) EXPECT_EQ(after.controls[2 + i].enabled, cellAt(i) == MarkNone) << i;
    // The computer has already answered within the same message, so it is the player's turn again.
    EXPECT_EQ(after.toMove, "Your move");
}

// A deciding move on a board set up beforehand: said with the result and the tally.
struct DecidingCase {
    const char* name;
    // Nine cells, row by row, with the player to move. It must be a position that the one press,
    // with the computer's answer if there is one, brings to an end.
    const char* before;
    Mark humanMark;
    int press;
    const char* result;
    const char* tally;  // what the tally reads after the move
    const char* said;
};
// In NoughtsLose the player's nought goes to cell 8, which leaves XX. open, and the computer
// completes the top row at cell 2. In NoughtsTie the nought at 8 and the cross at 6 fill the board
// as XOX, OOX, XXO, with no line. Where the player's own mark decides the game, the computer makes
// no move and the announcement names none.
const DecidingCase kDecidingCases[] = {
    {"NoughtsWin", "OO.XX....", MarkCircle, 2, "You Win!", "Wins 1, ties 0, losses 0",
     "You played the top right corner. You Win! Wins 1, ties 0, losses 0."},
    {"NoughtsLose", "XX.OO....", MarkCircle, 8, "You Lose...", "Wins 0, ties 0, losses 1",
     "You played the bottom right corner. The computer played the top right corner. You Lose... "
     "Wins 0, ties 0, losses 1."},
    {"NoughtsTie", "XOXOOX.X.", MarkCircle, 8, "Tie", "Wins 0, ties 1, losses 0",
     "You played the bottom right corner. The computer played the bottom left corner. Tie. "
     "Wins 0, ties 1, losses 0."},
    {"CrossesWin", "XX.OO....", MarkCross, 2, "You Win!", "Wins 1, ties 0, losses 0",
     "You played the top right corner. You Win! Wins 1, ties 0, losses 0."},
    {"CrossesTie", "OXOXXO.O.", MarkCross, 8, "Tie", "Wins 0, ties 1, losses 0",
     "You played the bottom right corner. The computer played the bottom left corner. Tie. "
     "Wins 0, ties 1, losses 0."},
};

class DecidingMoveTest : public ScreenDescriptionTest, public ::testing::WithParamInterface<DecidingCase> {};

TEST_P(DecidingMoveTest, IsSaidWithTheResultAndTheTally) {
    const DecidingCase& c = GetParam();
    settings = {c.humanMark, DifficultyHard, TurnHuman};
    // The press decides; a hover and a press in the game-over wait say nothing.
    const auto d = play(c.before, {pressCell(c.press), kRest, pressCell(0), kEscape});
    // d[1] follows the deciding press, d[2] the hover and d[3] the press on cell 0, which is taken
    // on each of these boards.
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[1].announcement, c.said);
    EXPECT_EQ(d[1].result, c.result);
    EXPECT_EQ(d[1].tallyWords, c.tally);
    EXPECT_EQ(d[1].toMove, "");
    EXPECT_TRUE(findControl(d[1], "Next game")->enabled);
    // Empty cells are shut too: after OOOXX.... cells 5 to 8 are free, yet the game is over.
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(d[1].controls[2 + i].enabled) << "cell " << i;
    // The result is a state and stays in each description while the finished game stands; the
    // announcement belongs to one event and is not repeated.
    for (int i : {2, 3}) {
        EXPECT_EQ(d[i].announcement, "") << "at " << i;
        EXPECT_EQ(d[i].result, c.result) << "at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenDescription, DecidingMoveTest, ::testing::ValuesIn(kDecidingCases),
                         [](const ::testing::TestParamInfo<DecidingCase>& info) { return std::string(info.param.name); });

TEST_F(ScreenDescriptionTest, AWholeGameIsToldMoveByMove) {
    // A fixed seed makes what std::rand gives repeat from run to run.
    std::srand(7);
    settings = {MarkCross, DifficultyEasy, TurnHuman};
    std::vector<std::string> boards;
    // Photographs the board at each wait, so boards[i] belongs to d[i]. The description alone
    // would not do as a reference, since it is the thing being tested.
    headlessOnWait([&] { boards.push_back(boardText()); });
    setBoard(".........");
    // Presses on every cell in turn; taken cells and hovers say nothing.
    for (int cell = 0; cell < 9; ++cell) {
        headlessQueue(moveTo(kCells[cell].centreX(), kCells[cell].centreY()));
        headlessQueue(pressCell(cell));
    }
    headlessQueue(kEscape);
    runGameScreen(&settings.humanMark, &settings.difficulty, &settings.turn);
    const auto& d = headlessDescriptions();
    // Without this match the comparison of d[i] with boards[i] would pair different moments.
    ASSERT_EQ(d.size(), boards.size());
    EXPECT_EQ(d[0].announcement, "New game: you play crosses, and you move first.");
    std::string last;
    // Works out the announcement from the difference between two boards, so it starts at 1; d[0]
    // is the opening and has no board before it.
    for (size_t i = 1; i < d.size(); ++i) {
        EXPECT_EQ(cellsOf(d[i]), boards[i]) << i;
        std::string expected;
        // The player has the crosses here and moves before the computer answers, so crosses come
        // first in the sentence. If cell 4 turns to X and cell 0 to O in one step, the text is
        // "You played the centre. The computer played the top left corner."
        for (char side : {'X', 'O'})
            for (int cell = 0; cell < 9; ++cell)
                if (boards[i - 1][cell] == '.' && boards[i][cell] == side)
                    expected += std::string(expected.empty() ? "" : " ") +
                                (side == 'X' ? "You played the " : "The computer played the ") + kPlaces[cell] + ".";
        // The result and the tally are said once, at the step where the result first appears.
        // "Tie" gets a full stop added, while the other two results bring their own punctuation.
        if (!d[i].result.empty() && d[i - 1].result.empty())
            expected += " " + (d[i].result == "Tie" ? std::string("Tie.") : d[i].result) + " Wins " +
                        std::to_string(scoreBoard.wins) + ", ties " + std::to_string(scoreBoard.ties) +
                        ", losses " + std::to_string(scoreBoard.losses) + ".";
        EXPECT_EQ(d[i].announcement, expected) << "message " << i << ", board " << boards[i];
        last = d[i].result;
    }
    // Guards the test itself: with an undecided game the result's words above would never have
    // been compared.
    EXPECT_NE(last, "") << "the game was not decided";
}

// The opening only says who starts and leaves the board empty. The computer's mark comes with the
// next message, for which a mere hover is enough.
TEST_F(ScreenDescriptionTest, TheComputerMovingFirstIsSaidAtTheMessageThatReleasesIt) {
    settings = {MarkCircle, DifficultyHard, TurnComputer};
    const auto d = play(".........", {kRest, kEscape});
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].announcement, "New game: you play noughts, and the computer moves first.");
    EXPECT_EQ(d[0].toMove, "The computer's move");
    EXPECT_EQ(cellsOf(d[0]), ".........");
    // The player has the noughts and has not pressed a cell, so the one cross on the board is the
    // computer's move.
    const size_t taken = boardText().find('X');
    ASSERT_NE(taken, std::string::npos);
    EXPECT_EQ(d[1].announcement, std::string("The computer played the ") + kPlaces[taken] + ".");
    EXPECT_EQ(d[1].toMove, "Your move");
}

TEST_F(ScreenDescriptionTest, RestartNextGameAndBackSayWhatTheyDid) {
    // The board starts one move from a win, so the game is decided at once.
    setBoard("OO.XX....");
    // Neither the program's start nor the press on Start clears the board set above; the first
    // step's winning press depends on that.
    const std::vector<InputMessage> start = {pressOn(layout::kEasy),   pressOn(layout::kYouFirst),
                                             pressOn(layout::kCircle), pressOn(layout::kStart),
                                             releaseOn(layout::kStart)};
    struct Step {
        InputMessage message;
        int16_t screen;
        // Null where the text is not fixed, because the computer picks the cell; the start of that
        // announcement is checked after the loop.
        const char* said;
    } const steps[] = {
        {pressCell(2), DescribedGame, "You played the top right corner. You Win! Wins 1, ties 0, losses 0."},
        {pressOn(layout::kNextGame), DescribedGame, "New game: you play noughts, and the computer moves first."},
        {releaseOn(layout::kNextGame), DescribedGame, ""},
        {kRest, DescribedGame, nullptr},  // the computer's first move
        {pressOn(layout::kRestart), DescribedGame, "Game restarted: you play noughts, and the computer moves first."},
        {releaseOn(layout::kRestart), DescribedGame, ""},
        {pressOn(layout::kBack), DescribedSetup,
         "Back to the setup screen. Pick one option in each row, then press Start."},
        {kRest, DescribedSetup, ""},
    };
    std::vector<InputMessage> script = kToSetup + start;
    for (const Step& s : steps) script.push_back(s.message);
    script.push_back(kEscape);
    const auto d = run(script);
    ASSERT_EQ(d.size(), 1 + kToSetup.size() + start.size() + std::size(steps) + 1);
    // 1 + 2 + 5 = 8: the black window, the way to the setup screen and the start messages come
    // before it. So d[5] follows the press on Nought, d[6] the press on Start and d[7] its
    // release.
    const size_t first = 1 + kToSetup.size() + start.size();  // the first step's
    EXPECT_EQ(d[first - 3].announcement, "Your mark: Nought.");
    EXPECT_EQ(d[first - 2].announcement, "New game: you play noughts, and you move first.");
    EXPECT_EQ(d[first - 1].announcement, "") << "the game screen's picture";
    for (size_t i = 0; i < std::size(steps); ++i) {
        const HeadlessDescription& now = d[first + i];
        EXPECT_EQ(now.screen, steps[i].screen) << "step " << i;
        if (steps[i].said != nullptr) {
            EXPECT_EQ(now.announcement, steps[i].said) << "step " << i;
        }
    }
    // The press on Next game clears the board and passes the first move from the player to the
    // computer, but the computer does not move yet, nor at the button's release; the hover in step
    // 3 brings its mark.
    EXPECT_EQ(cellsOf(d[first + 1]), ".........") << "Next game";
    EXPECT_EQ(d[first + 1].toMove, "The computer's move");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with these words.
    EXPECT_EQ(d[first + 3].announcement.rfind("The computer played the ", 0), 0u) << d[first + 3].announcement;
    EXPECT_EQ(d[first + 4].wins, 1) << "Restart during play keeps the tally";
    // Going back drops the choices made before, so the player has to choose in each row again.
    for (const char* name : {"Easy", "You", "Nought"})
        EXPECT_FALSE(findControl(d[first + 6], name)->chosen) << "Back kept " << name;
}

// Counterpart to a restart during play: here the game is already counted as a loss, the restart
// takes that count back, and since the tally changes it is said as well.
TEST_F(ScreenDescriptionTest, RestartAfterADecidedGameSaysTheTallyTakenBack) {
    setBoard("XX.OO....");  // the computer wins at the first move of the player elsewhere
    const auto d = run(kToSetup + std::vector<InputMessage>{
                                      pressOn(layout::kHard), pressOn(layout::kYouFirst), pressOn(layout::kCircle),
                                      pressOn(layout::kStart), releaseOn(layout::kStart), pressCell(8),
                                      pressOn(layout::kRestart), kEscape});
    // Ten messages after the black window. d[8] follows the press on cell 8, which the computer
    // answers by completing the top row, and d[9] the press on Restart.
    ASSERT_EQ(d.size(), 11u);
    EXPECT_EQ(d[8].result, "You Lose...");
    EXPECT_EQ(d[9].announcement, "Game restarted: you play noughts, and you move first. Wins 0, ties 0, losses 0.");
    EXPECT_EQ(d[9].result, "");
}

TEST_F(ScreenDescriptionTest, HoversAndKeysSayNothing) {
    const auto d = run(kToSetup + std::vector<InputMessage>{
                                      moveTo(layout::kEasy.centreX(), layout::kEasy.centreY()), key(WM_KEYDOWN, 'A'),
                                      pressOn(layout::kEasy), pressOn(layout::kYouFirst), pressOn(layout::kCircle),
                                      pressOn(layout::kStart), releaseOn(layout::kStart),
                                      moveTo(kCells[4].centreX(), kCells[4].centreY()),
                                      moveTo(kCells[0].centreX(), kCells[0].centreY()), key(WM_KEYDOWN, 'A'),
                                      key(WM_KEYUP, 'A'), kEscape, key(WM_KEYUP, VK_ESCAPE)});
    ASSERT_EQ(d.size(), 16u);
    // 3 and 4 are the hover and the key on the setup screen, 9 the release of Start, 10 to 13 the
    // hovers and the key on the game screen, 14 Escape going down. The presses at 5 to 8 are left
    // out because they do speak.
    for (int i : {3, 4, 9, 10, 11, 12, 13, 14}) EXPECT_EQ(d[i].announcement, "") << "message " << i;
    EXPECT_EQ(d[15].screen, DescribedEnded);
}

}  // namespace
