// Whole games by the keyboard alone: Tab, the arrow keys, Space and Enter, the focus ring read from the pixels.
#include "keyboard_play.h"

#include <X11/keysym.h>

namespace {

using namespace layout;

constexpr int kWaitMs = 5000;
constexpr int kMaxGames = 15;  // as the mouse's games: a tie against Hard comes in about 7 of 10
constexpr uint32_t kYellow = rgb(255, 255, 0);

// The ring's yellow just above the rectangle's top edge, at its middle.
bool ringAbove(const Picture& shot, const Rect& r) {
    for (int y = r.top - 6; y <= r.top; ++y)
        if (y >= 0 && shot.at(r.centreX(), y) == kYellow) return true;
    return false;
}

// The picture's title band (above the board and the setup rows), as the art has it.
bool titleOf(const Picture& shot, const Picture& art) {
    if (shot.width != art.width || shot.height != art.height) return false;
    for (int x = 100; x < 480; ++x)
        if (shot.at(x, 30) != art.at(x, 30)) return false;
    return true;
}

}  // namespace

const KeyboardCase kKeyboardCases[3] = {
    {"WinAgainstEasy", kEasyStop, kYouStop, kNoughtStop, soundMove, 'W'},
    {"LossAgainstHardComputerFirst", kHardStop, kComputerStop, kCrossStop, carelessMove, 'L'},
    {"TieAgainstHard", kHardStop, kYouStop, kCrossStop, soundMove, 'T'},
};

bool anyYellow(const Picture& shot) {
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.at(x, y) == kYellow) return true;
    return false;
}

// Keys 3 ms apart. SDL on X11 takes a release followed by a press of the
// same key less than 2 ms later for X's auto-repeat: it drops the release and
// marks the press a repeat, and the keyboard layer ignores a repeated Enter
// or Space (backend_test: TakesASecondTapOfAKeyWithinTwoMillisecondsFor
// AutoRepeat). Taps sent back to back lost their second press that way. A
// person's next tap of one key comes tens of milliseconds after its release
// at the quickest, so no player meets it.
void KeyboardPlayer::tap(unsigned long keysym, int times) {
    for (int k = 0; k < times; ++k) {
        server.key(keysym, true);
        sleepFor(3);
        server.key(keysym, false);
        sleepFor(3);
    }
}

::testing::AssertionResult KeyboardPlayer::await(const std::string& what,
                                                 const std::function<bool(const Picture&)>& done,
                                                 Picture* last) {
    Picture latest;
    const bool shown = waitUntil(kWaitMs, [&] {
        latest = shot();
        return latest.width == kWidth && latest.height == kHeight && done(latest);
    });
    if (last != nullptr) *last = latest;
    if (shown) return ::testing::AssertionSuccess();
    const std::string path = ::testing::TempDir() + "noughts-keyboard-failed.png";
    return ::testing::AssertionFailure()
           << what << ": not on screen; board there " << readBoard(latest) << "; screenshot in "
           << (writePng(path, latest) ? path : "(not saved)");
}

// The focus from one cell to another by the arrow keys.
void KeyboardPlayer::arrowsTo(int cell) {
    const int rows = cell / 3 - focusCell / 3, columns = cell % 3 - focusCell % 3;
    tap(rows > 0 ? XK_Down : XK_Up, rows > 0 ? rows : -rows);
    tap(columns > 0 ? XK_Right : XK_Left, columns > 0 ? columns : -columns);
    focusCell = cell;
}

// A new game's board on screen, the ring on its centre cell (on the top left
// one when the computer's first mark took the centre), and the computer's
// first mark when it begins.
void KeyboardPlayer::awaitNewGame(char human, bool computerBegins) {
    ASSERT_TRUE(await(computerBegins ? "the new game, its ring and the computer's first mark"
                                     : "the new game and its ring",
                      [&](const Picture& s) {
                          const std::string board = readBoard(s);
                          focusCell = board[4] == '.' ? 4 : 0;
                          return titleOf(s, pictures.game) && ringAbove(s, kCells[focusCell]) &&
                                 !showsBanner(s) &&
                                 (computerBegins ? marksOn(board) == 1 && board.find(human) == std::string::npos
                                                 : board == ".........");
                      }));
}

// Plays the game on screen to its end by arrows and Space; the final board.
std::string KeyboardPlayer::playToEnd(char human, Strategy strategy, std::string& log) {
    std::string board = readBoard(shot());
    while (outcomeOf(board) == '.') {
        const int cell = strategy(board, human);
        std::string expected = board;
        expected[cell] = human;
        const int marks = marksOn(expected) + (outcomeOf(expected) == '.' ? 1 : 0);
        arrowsTo(cell);
        tap(XK_space);
        Picture s;
        EXPECT_TRUE(await("the move in cell " + std::to_string(cell), [&](const Picture& p) {
            const std::string now = readBoard(p);
            if (marksOn(now) != marks || !ringAbove(p, kCells[cell])) return false;
            for (int i = 0; i < 9; ++i)
                if (expected[i] != '.' && now[i] != expected[i]) return false;
            return true;
        }, &s)) << log;
        if (::testing::Test::HasFailure()) return board;
        board = readBoard(s);
        log += " " + board;
    }
    EXPECT_TRUE(await("the banner", [&](const Picture& p) { return showsBanner(p); })) << log;
    return board;
}

void KeyboardPlayer::playToResultAndNextGame(const KeyboardCase& c) {
    const char human = c.mark == kNoughtStop ? 'O' : 'X';
    bool computerBegins = c.firstMove == kComputerStop;

    // A key passes the black window; its release, kept during the welcome, the welcome.
    tap(XK_space);
    ASSERT_TRUE(await("the setup screen after one key", [&](const Picture& s) {
        return matchesOnGrid(s, pictures.setup) && !anyYellow(s);
    }));
    // No control has the focus yet, and no ring shows: the first Tab goes to Close.
    int stop = kCloseStop - 1;
    for (SetupStop target : {c.difficulty, c.firstMove, c.mark, kStartStop}) {
        tap(XK_Tab, target - stop);
        stop = target;
        if (target != kStartStop) {
            tap(XK_space);
            continue;
        }
        ASSERT_TRUE(await("the ring on Start", [&](const Picture& s) { return ringAbove(s, kStart); }));
        tap(XK_Return);
    }
    ASSERT_NO_FATAL_FAILURE(awaitNewGame(human, computerBegins));

    std::string log;
    for (int game = 1; game <= kMaxGames; ++game) {
        log += "game " + std::to_string(game) + ":";
        const std::string board = playToEnd(human, c.strategy, log);
        ASSERT_FALSE(::testing::Test::HasFailure());
        const char outcome = outcomeOf(board);
        const char result = outcome == 'T' ? 'T' : outcome == human ? 'W' : 'L';
        log += std::string(" -> ") + result + "\n";
        if (result == c.wanted) break;
        ASSERT_LT(game, kMaxGames) << "no game ended as wanted:\n" << log;
        tap(XK_Tab);  // from the board to Restart
        tap(XK_KP_Enter);
        ASSERT_NO_FATAL_FAILURE(awaitNewGame(human, computerBegins));
    }

    // Next game, two Tab stops past the board: the first move passes to the other side.
    tap(XK_Tab, 2);
    ASSERT_TRUE(await("the ring on Next game", [&](const Picture& s) { return ringAbove(s, kNextGame); }));
    tap(XK_space);
    ASSERT_NO_FATAL_FAILURE(awaitNewGame(human, !computerBegins));
}
