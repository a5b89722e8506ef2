// The screens in words and rectangles: each screen's controls, what it reads, and what has just changed.
#include "screens/screen_description.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform.h"
#include "rules/board.h"
#include "screens/board_view.h"
#include "screens/button.h"
#include "screens/game_screen.h"
#include "screens/scoreboard.h"
#include "screens/setup_screen.h"

namespace {

// Must differ from each Described code, or a first description would pass for a repeat and skip
// its introduction.
constexpr int16_t kNoScreen = -1;

// The records as the previous description told them.
struct Described {
    int16_t screen = kNoScreen;
    int16_t humanMark = Unset, difficulty = Unset, turn = Unset;
    Mark cells[9] = {};
    ScoreBoard tally = {0, 0, 0};
    Outcome outcome = OutcomeOpen;
    int16_t firstMover = Unset;  // of the game last begun
};
// The setup and game descriptions compare the present state with this record to find what is news,
// then overwrite it, so the comparisons have to come before the stores.
Described previous;

// Cell i's place on the board, in words.
constexpr const char* kPlaces[9] = {
    "top left corner", "top middle",    "top right corner",
    "middle left",     "centre",        "middle right",
    "bottom left corner", "bottom middle", "bottom right corner",
};

// One row of the setup screen: its name, and its options' names and rectangles.
struct SetupRow {
    const char* group;
    // Index 0 stands for setting value 1 and index 1 for value 2, here and in options;
    // DifficultyHard (2) is therefore found at index 1.
    const char* names[2];
    ButtonRect options[2];
};
constexpr SetupRow kDifficultyRow = {"Difficulty", {"Easy", "Hard"}, {kDifficultyEasy, kDifficultyHard}};
constexpr SetupRow kFirstMoveRow = {"First move", {"You", "Computer"}, {kTurnHuman, kTurnComputer}};
constexpr SetupRow kMarkRow = {"Your mark", {"Nought", "Cross"}, {kMarkCircle, kMarkCross}};

constexpr const char* kSetupInvitation = "Pick one option in each row, then press Start.";

// Appends printf-style words to the description's announcement, with a space
// between sentences; cut short at the buffer's end.
void say(ScreenDescription* description, const char* format, ...) {
    char* text = description->announcement;
    size_t used = std::strlen(text);
    const size_t room = sizeof description->announcement;
    // The space takes one byte and the terminator another; with less room nothing is added and the
    // next check returns.
    if (used > 0 && used + 1 < room) {
        text[used++] = ' ';
        text[used] = '\0';
    }
    if (used + 1 >= room) return;
    va_list arguments;
    va_start(arguments, format);
    // The size includes the terminator: in a buffer of 10 with 4 used, 6 bytes remain and at most
    // 5 characters are written.
    std::vsnprintf(text + used, room - used, format, arguments);
    va_end(arguments);
}

DescribedControl& addControl(ScreenDescription* description, int16_t kind, const ButtonRect& where,
                             const char* name) {
    // The controls array must have room for the fullest screen: describeGameScreen adds 13, nine
    // cells and four buttons. The returned reference lets the caller fill in the fields particular
    // to its kind.
    DescribedControl& control = description->controls[description->controlCount++];
    control.kind = kind;
    control.left = where.left;
    control.top = where.top;
    control.right = where.right;
    control.bottom = where.bottom;
    control.name = name;
    return control;
}

void addChoices(ScreenDescription* description, const SetupRow& row, int16_t value) {
    for (int16_t option = 0; option < 2; ++option) {
        DescribedControl& control =
            addControl(description, ControlChoice, row.options[option], row.names[option]);
        control.group = row.group;
        // Unset (-1) equals neither 1 nor 2, so a row without a choice has both options unchosen.
        control.chosen = value == option + 1;
    }
}

// "Difficulty: Hard." when the field has a new value.
void sayChoice(ScreenDescription* description, const SetupRow& row, int16_t was, int16_t is) {
    // The range test also guards the index, since Unset would read names[-2].
    if (is != was && (is == 1 || is == 2)) say(description, "%s: %s.", row.group, row.names[is - 1]);
}

bool sameTally(const ScoreBoard& a, const ScoreBoard& b) {
    return a.wins == b.wins && a.ties == b.ties && a.losses == b.losses;
}

// The tally as the game screen shows it, in the description's words.
void describeTally(ScreenDescription* description) {
    description->tallyShown = true;
    description->wins = scoreBoard.wins;
    description->ties = scoreBoard.ties;
    description->losses = scoreBoard.losses;
    std::snprintf(description->tallyWords, sizeof description->tallyWords, "Wins %d, ties %d, losses %d",
                  scoreBoard.wins, scoreBoard.ties, scoreBoard.losses);
}

// Reads tallyWords, so describeTally has to run first.
void sayTally(ScreenDescription* description) { say(description, "%s.", description->tallyWords); }

// The description is a local of the calling function, so the pointer is good only until that
// function returns. Storing the screen here, last, lets callers still test which screen came
// before.
void hand(const ScreenDescription& description, int16_t screen) {
    describeScreen(&description);
    previous.screen = screen;
}

}  // namespace

// The next setup description then gives its invitation again, and the next game description
// introduces the game instead of telling moves.
void forgetDescribedScreen() { previous = Described(); }

void describeBlackWindow() {
    ScreenDescription description;
    description.screen = DescribedBlack;
    say(&description, "Noughts & Crosses. Press any key to begin.");
    hand(description, DescribedBlack);
}

void describeWelcome() {
    ScreenDescription description;
    description.screen = DescribedWelcome;
    say(&description, "Noughts & Crosses. Three in a row wins. You against the computer.");
    say(&description, "Press any key to go on.");
    hand(description, DescribedWelcome);
}

void describeEnded() {
    ScreenDescription description;
    description.screen = DescribedEnded;
    say(&description, "The game has ended.");
    hand(description, DescribedEnded);
}

void describeSetupScreen(int16_t humanMark, int16_t difficulty, int16_t turn) {
    ScreenDescription description;
    description.screen = DescribedSetup;
    // In reading order: close in the top-right corner, the three rows, start.
    addControl(&description, ControlButton, kSetupClose, "Close");
    addChoices(&description, kDifficultyRow, difficulty);
    addChoices(&description, kFirstMoveRow, turn);
    addChoices(&description, kMarkRow, humanMark);
    addControl(&description, ControlButton, kStart, "Start").enabled =
        humanMark != Unset && difficulty != Unset && turn != Unset;

    if (previous.screen != DescribedSetup) {
        if (previous.screen == DescribedGame) say(&description, "Back to the setup screen.");
        say(&description, "%s", kSetupInvitation);
        // Makes the calls below tell any option already chosen on arrival, even if it equals the
        // one last told.
        previous.humanMark = previous.difficulty = previous.turn = Unset;
    }
    sayChoice(&description, kDifficultyRow, previous.difficulty, difficulty);
    sayChoice(&description, kFirstMoveRow, previous.turn, turn);
    sayChoice(&description, kMarkRow, previous.humanMark, humanMark);
    previous.humanMark = humanMark;
    previous.difficulty = difficulty;
    previous.turn = turn;
    hand(description, DescribedSetup);
}

// Lists the full state on each call but announces only what is new. On a new game or on arrival
// from another screen it introduces the game; otherwise it compares the board, outcome and tally
// with the previous record.
void describeGameScreen(int16_t humanMark, int16_t turn, bool newGame) {
    const Outcome outcome = findOutcome();
    const Mark computerMark = otherMark(humanMark);

    ScreenDescription description;
    description.screen = DescribedGame;
    // In reading order: back and close along the top, the board, then the
    // buttons right of it.
    addControl(&description, ControlButton, kBack, "Back");
    addControl(&description, ControlButton, kGameClose, "Close");
    for (int16_t i = 0; i < 9; ++i) {
        // Uses the press area, not the full rectangle, because a pointer on a cell's edge selects
        // no cell.
        DescribedControl& cell = addControl(&description, ControlCell, cellPressArea(i), kPlaces[i]);
        const Mark mark = cellAt(i);
        cell.row = static_cast<int16_t>(i / 3 + 1);
        cell.column = static_cast<int16_t>(i % 3 + 1);
        cell.content = mark == MarkCircle ? CellNought : mark == MarkCross ? CellCross : CellEmpty;
        cell.enabled = mark == MarkNone && outcome == OutcomeOpen;
    }
    addControl(&description, ControlButton, kRestart, "Restart");
    // Enabled only when decided, as runGameScreen tests this button only in its second loop.
    addControl(&description, ControlButton, kNextGame, "Next game").enabled = outcome != OutcomeOpen;

    description.result = resultFor(outcome, humanMark).words;
    describeTally(&description);
    if (outcome == OutcomeOpen)
        description.toMove = turn == TurnComputer ? "The computer's move" : "Your move";
    // True, for example, before the first message of a game the computer begins, since its move is
    // made only after a message arrives.
    description.computerMoveDue = outcome == OutcomeOpen && turn == TurnComputer;

    if (newGame || previous.screen != DescribedGame) {
        description.newGame = true;
        // Restart keeps the first mover; Next game passes it to the other side.
        const bool restarted = previous.screen == DescribedGame && turn == previous.firstMover;
        // If the computer began the last game, a start with TurnComputer is told as a restart and
        // one with TurnHuman as a new game.
        say(&description, "%s: you play %s, and %s.", restarted ? "Game restarted" : "New game",
            humanMark == MarkCircle ? "noughts" : "crosses",
            turn == TurnComputer ? "the computer moves first" : "you move first");
        previous.firstMover = turn;
        // Restarting a decided game takes its count back, so the tally may have changed since it
        // was last told.
        if (!sameTally(previous.tally, scoreBoard) && previous.screen == DescribedGame) sayTally(&description);
    } else {
        // Both moves can fall between two descriptions. Going by side first tells them in order of
        // play: if you take cell 8 and the computer answers in cell 0, your move still comes
        // first.
        for (Mark side : {humanMark, computerMark})
            for (int i = 0; i < 9; ++i)
                if (previous.cells[i] == MarkNone && cellAt(i) == side)
                    say(&description, side == humanMark ? "You played the %s." : "The computer played the %s.",
                        kPlaces[i]);
        // "Tie" has no closing punctuation of its own, so its format adds the full stop; the other
        // results bring theirs.
        if (outcome != previous.outcome && outcome != OutcomeOpen)
            say(&description, outcome == OutcomeTie ? "%s." : "%s", description.result);
        if (!sameTally(previous.tally, scoreBoard)) sayTally(&description);
    }

    // Stored in both branches, so after an introduction the next call tells only marks made since.
    for (int i = 0; i < 9; ++i) previous.cells[i] = cellAt(i);
    previous.tally = scoreBoard;
    previous.outcome = outcome;
    hand(description, DescribedGame);
}
