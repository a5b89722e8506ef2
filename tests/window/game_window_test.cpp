// Whole games through the real window: the setup choices, the board under the pointer, the
// results and the tally, back and next game, all read back from screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "game_driver.h"

namespace {

const std::string kProgram = DRIVEN_PROGRAM;
const std::string kSourceDir = SOURCE_DIR;

constexpr int kWaitMs = 5000;    // the answer to one message on screen, or to the welcome pause
// Time given to a message whose effect must not show yet. A slow program can
// only make such a check pass wrongly, never fail wrongly.
constexpr int kSettleMs = 300;
// Games played at most to reach a wanted result; the worst case (a tie
// against Hard) comes about in about 7 games of 10.
constexpr int kMaxGames = 15;

using namespace layout;

const std::vector<Rect> kOptions = {kEasy, kHard, kYouFirst, kComputerFirst, kCircle, kCross};

// Where the pointer rests on either screen over no option, button or cell;
// two of them, so that going from one to the other is always a motion.
constexpr int kRestX[2] = {480, 470};
constexpr int kRestY[2] = {400, 410};

// --- Reading the screen -------------------------------------------------------

std::string colorName(uint32_t c) {
    return "(" + std::to_string(c & 0xFF) + ", " + std::to_string((c >> 8) & 0xFF) + ", " +
           std::to_string((c >> 16) & 0xFF) + ")";
}

// Every pixel of the shot outside the avoided rectangles equals the picture.
bool showsArt(const Picture& shot, const Picture& art, const std::vector<Rect>& avoid) {
    if (shot.width != art.width || shot.height != art.height) return false;
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x) {
            const bool avoided = std::any_of(avoid.begin(), avoid.end(),
                                             [&](const Rect& r) { return r.holds(x, y); });
            if (!avoided && shot.at(x, y) != art.at(x, y)) return false;
        }
    return true;
}

// Away from the outlines, frames, highlight, marks and numbers drawn over the pictures.
std::vector<Rect> setupOverdraw() {
    std::vector<Rect> avoid;
    for (const Rect& r : kSetupButtons) avoid.push_back(r.grown(2));
    return avoid;
}
std::vector<Rect> gameOverdraw() {
    std::vector<Rect> avoid = {kBoard};
    for (const Rect& r : {kBack, kGameClose, kRestart, kNextGame}) avoid.push_back(r.grown(2));
    for (const Rect& r : kTally) avoid.push_back(r);
    return avoid;
}

std::vector<std::pair<int, int>> edgePixels(const Rect& r) {
    std::vector<std::pair<int, int>> edge;
    for (int x = r.left; x <= r.right; ++x)
        edge.push_back({x, r.top}), edge.push_back({x, r.bottom});
    for (int y = r.top + 1; y < r.bottom; ++y)
        edge.push_back({r.left, y}), edge.push_back({r.right, y});
    return edge;
}

// A dashed bright-green outline on the rectangle: each of its four edges has
// bright-green pixels, and not every pixel of the outline is bright green.
bool dashedOutline(const Picture& shot, const Rect& r) {
    auto any = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (shot.at(x, y) == kBrightGreen) return true;
        return false;
    };
    const bool everyEdge =
        any(r.left, r.top, r.right, r.top) && any(r.left, r.bottom, r.right, r.bottom) &&
        any(r.left, r.top, r.left, r.bottom) && any(r.right, r.top, r.right, r.bottom);
    const auto edge = edgePixels(r);
    const bool gaps = std::any_of(edge.begin(), edge.end(), [&](const auto& p) {
        return shot.at(p.first, p.second) != kBrightGreen;
    });
    return everyEdge && gaps;
}

bool anyBrightGreenOn(const Picture& shot, const Rect& r) {
    const auto edge = edgePixels(r);
    return std::any_of(edge.begin(), edge.end(),
                       [&](const auto& p) { return shot.at(p.first, p.second) == kBrightGreen; });
}

// Which setup button shows the hover outline: its index in kSetupButtons, -1
// for none, -2 when more than one does or one shows bright green undashed.
int hoveredButton(const Picture& shot) {
    int found = -1;
    for (size_t i = 0; i < std::size(kSetupButtons); ++i) {
        if (!anyBrightGreenOn(shot, kSetupButtons[i])) continue;
        if (found != -1 || !dashedOutline(shot, kSetupButtons[i])) return -2;
        found = static_cast<int>(i);
    }
    return found;
}

// The option's selection frame: its rectangle grown by one pixel, all of it green.
bool framed(const Picture& shot, const Rect& option) {
    const auto edge = edgePixels(frameOf(option));
    return std::all_of(edge.begin(), edge.end(),
                       [&](const auto& p) { return shot.at(p.first, p.second) == kGreen; });
}
// No frame: the pixels where the frame would be are the picture's.
bool unframed(const Picture& shot, const Picture& art, const Rect& option) {
    const auto edge = edgePixels(frameOf(option));
    return std::all_of(edge.begin(), edge.end(), [&](const auto& p) {
        return shot.at(p.first, p.second) == art.at(p.first, p.second);
    });
}
// Exactly the options listed are framed, the others not.
bool framesAre(const Picture& shot, const Picture& art, const std::vector<Rect>& chosen) {
    for (const Rect& option : kOptions) {
        const bool wanted = std::any_of(chosen.begin(), chosen.end(), [&](const Rect& r) {
            return r.left == option.left && r.top == option.top;
        });
        if (wanted ? !framed(shot, option) : !unframed(shot, art, option)) return false;
    }
    return true;
}

// Every pixel of the highlight area is white or a full-colour mark (lit:
// highlight grey or a masked mark), and an empty cell is all white (all grey).
bool cellLooks(const Picture& shot, int cell, bool lit, bool empty) {
    const Rect a = highlightOf(cell);
    for (int y = a.top; y <= a.bottom; ++y)
        for (int x = a.left; x <= a.right; ++x) {
            const uint32_t p = shot.at(x, y);
            const bool background = p == (lit ? kGrey : kWhite);
            const bool mark =
                lit ? (p == kMaskedGreen || p == kMaskedRed) : (p == kGreen || p == kRed);
            if (!(background || (!empty && mark))) return false;
        }
    return true;
}

// Only the cell `lit` (-1: none) shows the highlight, with nothing left on the others.
bool highlightOnlyOn(const Picture& shot, int lit) {
    const std::string board = readBoard(shot);
    for (int cell = 0; cell < 9; ++cell)
        if (!cellLooks(shot, cell, cell == lit, board[cell] == '.')) return false;
    return true;
}

struct Spread {
    int count = 0, minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
};
Spread magentaSpread(const Picture& shot) {
    Spread s;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.at(x, y) == kMagenta) {
                ++s.count;
                s.minX = std::min(s.minX, x), s.maxX = std::max(s.maxX, x);
                s.minY = std::min(s.minY, y), s.maxY = std::max(s.maxY, y);
            }
    return s;
}

std::vector<uint32_t> areaPixels(const Picture& shot, const Rect& r) {
    std::vector<uint32_t> pixels;
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) pixels.push_back(shot.at(x, y));
    return pixels;
}
using Tally = std::vector<std::vector<uint32_t>>;  // wins, ties, losses areas
Tally readTally(const Picture& shot) {
    Tally tally;
    for (const Rect& r : kTally) tally.push_back(areaPixels(shot, r));
    return tally;
}
// Every area holds a drawn number: something not white on its white fill.
bool tallyDrawn(const Tally& tally) {
    return std::all_of(tally.begin(), tally.end(), [](const std::vector<uint32_t>& area) {
        return std::any_of(area.begin(), area.end(), [](uint32_t p) { return p != kWhite; });
    });
}

// --- The fixture --------------------------------------------------------------

// The game with the two screen pictures as the files hold them.
class PlayedGame : public DrivenGame {
protected:
    void SetUp() override {
        ASSERT_TRUE(pictures.read(kSourceDir));
        launch(kProgram, kSourceDir);
    }

    // The window's picture; empty unless it is the whole 574 x 468 window.
    Picture shot() {
        Picture s = server.screenshot(window);
        return s.width == kWidth && s.height == kHeight ? s : Picture();
    }
    void moveTo(int x, int y) { player->moveTo(x, y); }
    void press(int x, int y) {
        moveTo(x, y);
        server.button(1, true);
    }
    void release() { server.button(1, false); }
    void click(int x, int y) {
        press(x, y);
        release();
    }
    // A motion to a resting place other than the last one.
    void rest() {
        moveTo(kRestX[restIndex], kRestY[restIndex]);
        restIndex = 1 - restIndex;
    }

    std::string keepFailure(const Picture& picture) {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
        return keep(picture, "failed-" + name);
    }

    // Screenshots until done holds for one, at most timeoutMs; the last one in *last.
    ::testing::AssertionResult await(const std::string& what,
                                     const std::function<bool(const Picture&)>& done,
                                     Picture* last = nullptr, int timeoutMs = kWaitMs) {
        Picture latest;
        const bool shown = waitUntil(timeoutMs, [&] {
            latest = shot();
            return latest.width > 0 && done(latest);
        });
        if (last != nullptr) *last = latest;
        if (shown) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << what << ": not on screen within " << timeoutMs << " ms; board there "
               << readBoard(latest) << "; screenshot in " << keepFailure(latest);
    }
    // Holds for a screenshot taken after the program has had time for the
    // messages sent so far: a check that nothing changes, so its pause stays
    // a length of time.
    ::testing::AssertionResult stillShows(const std::string& what,
                                          const std::function<bool(const Picture&)>& holds) {
        sleepFor(kSettleMs);
        const Picture now = shot();
        if (now.width > 0 && holds(now)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << what << ": no longer so; board there " << readBoard(now) << "; screenshot in "
               << keepFailure(now);
    }

    bool showsSetup(const Picture& s) const { return showsArt(s, setupArt, setupOverdraw()); }
    bool showsGame(const Picture& s) const { return showsArt(s, gameArt, gameOverdraw()); }

    // The first motion brings the welcome picture; the one after the pause, the setup screen.
    // Then the whole setup picture shows, without frames.
    void reachSetupScreen() {
        player->waitMs = kWaitMs + 1000;
        ASSERT_NO_FATAL_FAILURE(expectReached(::reachSetupScreen(*player, pictures)));
        ASSERT_TRUE(await("the setup screen without frames", [&](const Picture& s) {
            return showsSetup(s) && framesAre(s, setupArt, {});
        }));
    }

    // Clicks the options, each framed from its release on.
    void choose(const std::vector<Rect>& options) {
        for (const Rect& option : options) {
            click(option.centreX(), option.centreY());
            chosen.erase(std::remove_if(chosen.begin(), chosen.end(),
                                        [&](const Rect& r) { return r.top == option.top; }),
                         chosen.end());
            chosen.push_back(option);
            ASSERT_TRUE(await("the frames after a choice",
                              [&](const Picture& s) { return framesAre(s, setupArt, chosen); }));
        }
    }

    // Start with all three chosen: the game picture shows, not yet at the press.
    void startGame() {
        press(kStart.centreX(), kStart.centreY());
        ASSERT_TRUE(stillShows("the setup screen between the press on Start and its release",
                               [&](const Picture& s) { return showsSetup(s); }));
        release();
        ASSERT_TRUE(await("the game picture at the release of Start", [&](const Picture& s) {
            return showsGame(s) && readBoard(s) == ".........";
        }));
        chosen.clear();
    }

    // From the first motion to a game on screen with the options chosen.
    void startGameWith(const std::vector<Rect>& options) {
        ASSERT_NO_FATAL_FAILURE(reachSetupScreen());
        ASSERT_NO_FATAL_FAILURE(choose(options));
        ASSERT_NO_FATAL_FAILURE(startGame());
    }

    // The first message of a game, a motion off the board: the tally drawn
    // and, when the computer begins, its first mark. The first time in a
    // test, the tally's three areas are kept as the pictures of 0.
    void beginGame(char human, bool computerBegins) {
        rest();
        Picture s;
        ASSERT_TRUE(await(
            computerBegins ? "the tally and the computer's first mark" : "the tally",
            [&](const Picture& p) {
                const std::string board = readBoard(p);
                return tallyDrawn(readTally(p)) &&
                       (computerBegins ? board.find(otherMark(human)) != std::string::npos
                                       : board == ".........");
            },
            &s));
        const std::string board = readBoard(s);
        if (computerBegins) {
            EXPECT_EQ(marksOn(board), 1) << board;
            EXPECT_EQ(board.find(human), std::string::npos) << board;
        }
        if (zeros.empty()) {
            zeros = readTally(s);
            EXPECT_EQ(zeros[0], zeros[1]) << "wins and ties do not both show 0";
            EXPECT_EQ(zeros[0], zeros[2]) << "wins and losses do not both show 0";
        }
    }

    // Plays the open game on screen to its end. Each move is a press on a
    // cell, answered in that same message (before the release) by the
    // computer's mark unless the move ended the game; then the banner and the
    // tally of the decided game. board: the final board; log: every board.
    void playToEnd(char human, Strategy strategy, std::string& board, std::string& log) {
        board = readBoard(shot());
        log += board;
        while (outcomeOf(board) == '.') {
            const int cell = strategy(board, human);
            ASSERT_GE(cell, 0) << board;
            std::string expected = board;
            expected[cell] = human;
            const bool answered = outcomeOf(expected) == '.';
            const int marks = marksOn(expected) + (answered ? 1 : 0);
            moveTo(kCells[cell].centreX() + 3, kCells[cell].centreY() + 3);
            server.button(1, true);
            Picture s;
            ASSERT_TRUE(await(
                "the move in cell " + std::to_string(cell) + (answered ? " and the answer" : ""),
                [&](const Picture& p) {
                    const std::string now = readBoard(p);
                    if (marksOn(now) != marks) return false;
                    for (int i = 0; i < 9; ++i)
                        if (expected[i] != '.' && now[i] != expected[i]) return false;
                    return true;
                },
                &s))
                << "after " << log;
            release();
            board = readBoard(s);
            log += " " + board;
        }
        ASSERT_TRUE(await("the banner and the tally of the decided game", [&](const Picture& p) {
            return magentaSpread(p).count > 0 && readTally(p) != tallyBefore;
        })) << log;
    }

    // Games with the strategy until one ends as wanted ('W' a win, 'L' a
    // loss, 'T' a tie); after any other result, restart, which takes it off
    // the tally. The first game is on screen, its first message not yet sent.
    void playUntil(char wanted, char human, bool computerBegins, Strategy strategy, Picture& banner,
                   std::string& log) {
        for (int game = 1; game <= kMaxGames; ++game) {
            ASSERT_NO_FATAL_FAILURE(beginGame(human, computerBegins));
            EXPECT_EQ(readTally(shot()), zeros) << "the tally does not show 0 0 0 at game " << game;
            tallyBefore = zeros;
            std::string board;
            log += "game " + std::to_string(game) + ": ";
            ASSERT_NO_FATAL_FAILURE(playToEnd(human, strategy, board, log));
            const char outcome = outcomeOf(board);
            const char result = outcome == 'T' ? 'T' : outcome == human ? 'W' : 'L';
            log += std::string(" -> ") + result + "\n";
            if (result == wanted) {
                banner = shot();
                return;
            }
            click(kRestart.centreX(), kRestart.centreY());
            ASSERT_TRUE(await("an empty board after restart", [&](const Picture& s) {
                return showsGame(s) && readBoard(s) == ".........";
            })) << log;
        }
        FAIL() << "no game of " << kMaxGames << " ended as wanted:\n" << log;
    }

    ScreenPictures pictures;
    const Picture& setupArt = pictures.setup;
    const Picture& gameArt = pictures.game;
    int restIndex = 0;
    std::vector<Rect> chosen;  // the options framed on the setup screen
    Tally zeros;               // the tally areas showing 0
    Tally tallyBefore;         // the tally areas before the game being played
};

// --- The setup screen -----------------------------------------------------------

using GameWindowSetup = PlayedGame;

struct HoverRow {
    int x, y;
    int button;  // index in kSetupButtons, -1 for none
};

TEST_F(GameWindowSetup, HoverOutlinesTheButtonUnderThePointerDashedInBrightGreen) {
    ASSERT_NO_FATAL_FAILURE(reachSetupScreen());
    // Each row shows something other than the row before it, so that the
    // awaited picture is the answer to that row's motion.
    const HoverRow rows[] = {
        {234, 147, 0},   // Easy, centre
        {183, 123, -1},  // one pixel left of Easy's corner
        {184, 123, 0},   // Easy's top-left corner
        {449, 172, 1},   // Hard's bottom-right corner
        {234, 271, 2},   // You
        {400, 271, 3},   // Computer
        {183, 400, 4},   // circle: the bottom row starts one pixel further left
        {183, 150, -1},  // the same column beside the top row hits nothing
        {448, 426, 5},   // cross, bottom-right corner
        {572, 35, 6},    // close, bottom-right corner
        {573, 35, -1},   // one pixel right of it
        {533, 437, 7},   // Start
        {533, 464, -1},  // one pixel below Start
    };
    for (const HoverRow& row : rows) {
        moveTo(row.x, row.y);
        Picture s;
        ASSERT_TRUE(await(
            "the hover outline for the pointer at (" + std::to_string(row.x) + ", " +
                std::to_string(row.y) + ")",
            [&](const Picture& p) { return hoveredButton(p) == row.button; }, &s));
        EXPECT_TRUE(showsSetup(s)) << "pointer at (" << row.x << ", " << row.y << ")";
        EXPECT_TRUE(framesAre(s, setupArt, {})) << "a frame with nothing chosen";
    }
}

struct LeaveRow {
    const char* edge;
    int button;      // index in kSetupButtons
    int outX, outY;  // where the pointer goes, outside the window
};

// Leaving the window sends no message, so the outline of the button last
// under the pointer stays dashed until the pointer is over the window again.
TEST_F(GameWindowSetup, LeavingTheWindowKeepsTheHoverOutline) {
    ASSERT_NO_FATAL_FAILURE(reachSetupScreen());
    const LeaveRow rows[] = {
        {"left", 0, -30, 147},     // from Easy
        {"top", 6, 553, -30},      // from close
        {"right", 6, 620, 18},     // from close
        {"bottom", 7, 533, 520},   // from Start
        {"right", 7, 620, 437},    // from Start
    };
    for (const LeaveRow& row : rows) {
        SCOPED_TRACE(std::string("out over the ") + row.edge + " edge from button " +
                     std::to_string(row.button));
        const Rect& button = kSetupButtons[row.button];
        moveTo(button.centreX(), button.centreY());
        ASSERT_TRUE(await("the hover outline",
                          [&](const Picture& p) { return hoveredButton(p) == row.button; }));
        moveTo(row.outX, row.outY);
        EXPECT_TRUE(stillShows("the dashed outline after the pointer left",
                               [&](const Picture& p) { return hoveredButton(p) == row.button; }));
        rest();
        ASSERT_TRUE(await("no outline once the pointer is back over no button",
                          [&](const Picture& p) { return hoveredButton(p) == -1; }));
    }
}

TEST_F(GameWindowSetup, FramesAChoiceFromItsReleaseAndMovesTheFrameWhenChanged) {
    ASSERT_NO_FATAL_FAILURE(reachSetupScreen());
    struct Row {
        const char* name;
        Rect option;
        std::vector<Rect> framedAfter;
    };
    const Row rows[] = {
        {"Easy", kEasy, {kEasy}},
        {"You", kYouFirst, {kEasy, kYouFirst}},
        {"circle", kCircle, {kEasy, kYouFirst, kCircle}},
        {"Hard", kHard, {kHard, kYouFirst, kCircle}},
        {"Computer", kComputerFirst, {kHard, kComputerFirst, kCircle}},
        {"cross", kCross, {kHard, kComputerFirst, kCross}},
    };
    std::vector<Rect> before;
    for (const Row& row : rows) {
        press(row.option.centreX(), row.option.centreY());
        EXPECT_TRUE(stillShows(std::string("the frames before the press on ") + row.name,
                               [&](const Picture& s) { return framesAre(s, setupArt, before); }));
        release();
        Picture s;
        ASSERT_TRUE(await(
            std::string("the frames at the release of ") + row.name,
            [&](const Picture& p) { return framesAre(p, setupArt, row.framedAfter); }, &s));
        EXPECT_TRUE(dashedOutline(s, row.option))
            << row.name << ": the pressed option is not outlined";
        EXPECT_TRUE(showsSetup(s)) << row.name;
        before = row.framedAfter;
    }
}

struct MissingCase {
    const char* name;
    std::vector<Rect> firstTwo;
    Rect missing;
};

class GameWindowStart : public PlayedGame, public ::testing::WithParamInterface<MissingCase> {};

// Start does nothing while a choice is missing; with all three made, the game
// picture shows at the release of Start, not at its press.
TEST_P(GameWindowStart, StaysWhileAChoiceIsMissingAndStartsAtTheReleaseOnceAllAreMade) {
    ASSERT_NO_FATAL_FAILURE(reachSetupScreen());
    ASSERT_NO_FATAL_FAILURE(choose(GetParam().firstTwo));
    click(kStart.centreX(), kStart.centreY());
    moveTo(kSetupClose.centreX(), kSetupClose.centreY());  // a later message, seen by its outline
    ASSERT_TRUE(await("the setup screen after Start with a choice missing", [&](const Picture& s) {
        return hoveredButton(s) == 6 && showsSetup(s) && framesAre(s, setupArt, chosen);
    }));
    ASSERT_NO_FATAL_FAILURE(choose({GetParam().missing}));
    ASSERT_NO_FATAL_FAILURE(startGame());
}

const MissingCase kMissingCases[] = {
    {"DifficultyMissing", {kYouFirst, kCross}, kHard},
    {"FirstMoverMissing", {kEasy, kCircle}, kComputerFirst},
    {"MarkMissing", {kHard, kComputerFirst}, kCircle},
};

INSTANTIATE_TEST_SUITE_P(Cases, GameWindowStart, ::testing::ValuesIn(kMissingCases),
                         [](const auto& info) { return std::string(info.param.name); });

using GameWindowComputerBegins = PlayedGame;

// The computer's first move waits for the game's first message; a pointer
// that leaves the window, and moves about outside it, sends none.
TEST_F(GameWindowComputerBegins, MovesFirstOnlyOnceThePointerIsOverTheWindowAgain) {
    ASSERT_NO_FATAL_FAILURE(startGameWith({kEasy, kComputerFirst, kCircle}));
    moveTo(620, kStart.centreY());  // from Start straight out over the right edge
    moveTo(700, 600);
    EXPECT_TRUE(stillShows("the empty board after the pointer left", [&](const Picture& s) {
        return readBoard(s) == ".........";
    }));
    ASSERT_NO_FATAL_FAILURE(beginGame('O', true));
}

// --- The board under the pointer ------------------------------------------------

struct MarkCase {
    const char* name;
    Rect option;
    char human;
};

class GameWindowBoard : public PlayedGame, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(GameWindowBoard, HighlightFollowsThePointerAndAClickIsAnsweredInTheSameMessage) {
    const char human = GetParam().human;
    ASSERT_NO_FATAL_FAILURE(startGameWith({kEasy, kYouFirst, GetParam().option}));
    ASSERT_NO_FATAL_FAILURE(beginGame(human, false));

    // Cell by cell in a snake, then off the board: one lit cell, nothing left behind.
    for (int cell : {0, 1, 2, 5, 4, 3, 6, 7, 8}) {
        moveTo(kCells[cell].centreX(), kCells[cell].centreY());
        ASSERT_TRUE(await("the highlight on cell " + std::to_string(cell),
                          [&](const Picture& s) { return highlightOnlyOn(s, cell); }));
    }
    rest();
    ASSERT_TRUE(await("no highlight off the board",
                      [&](const Picture& s) { return highlightOnlyOn(s, -1); }));

    // A press on the centre: the player's mark and the computer's answer
    // before the release, the mark masked while the pointer stays.
    moveTo(kCells[4].centreX(), kCells[4].centreY());
    ASSERT_TRUE(await("the highlight on the centre",
                      [&](const Picture& s) { return highlightOnlyOn(s, 4); }));
    server.button(1, true);
    Picture s;
    ASSERT_TRUE(await(
        "the mark in the centre and the computer's answer",
        [&](const Picture& p) {
            const std::string board = readBoard(p);
            return board[4] == human && marksOn(board) == 2 &&
                   board.find(otherMark(human)) != std::string::npos;
        },
        &s));
    release();
    ASSERT_TRUE(await(
        "the centre still lit after the release",
        [&](const Picture& p) { return highlightOnlyOn(p, 4) && readBoard(p) == readBoard(s); },
        &s));
    const uint32_t masked = human == 'O' ? kMaskedGreen : kMaskedRed;
    const uint32_t full = human == 'O' ? kGreen : kRed;
    const Point mark = human == 'O' ? circleTop(4) : crossStart(4);
    EXPECT_EQ(colorName(s.at(mark.x, mark.y)), colorName(masked)) << "the mark under the highlight";

    // Off the board: the mark in full colour, every cell back to white.
    const std::string board = readBoard(s);
    rest();
    ASSERT_TRUE(await(
        "the board without highlight",
        [&](const Picture& p) { return highlightOnlyOn(p, -1) && readBoard(p) == board; }, &s));
    EXPECT_EQ(colorName(s.at(mark.x, mark.y)), colorName(full)) << "the mark once the pointer left";
    const int answer = static_cast<int>(board.find(otherMark(human)));
    const bool answerCircle = human == 'X';
    const Point answerMark = answerCircle ? circleTop(answer) : crossStart(answer);
    EXPECT_EQ(colorName(s.at(answerMark.x, answerMark.y)), colorName(answerCircle ? kGreen : kRed))
        << "the computer's mark in cell " << answer;
}

INSTANTIATE_TEST_SUITE_P(Cases, GameWindowBoard,
                         ::testing::Values(MarkCase{"PlayingTheCircle", kCircle, 'O'},
                                           MarkCase{"PlayingTheCross", kCross, 'X'}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Whole games ----------------------------------------------------------------

struct ResultCase {
    const char* name;
    std::vector<Rect> options;  // difficulty, first mover, mark
    char human;
    bool computerBegins;
    Strategy strategy;
    char wanted;       // 'W', 'L' or 'T'
    size_t tallyArea;  // index in kTally of the counter it changes
};

class GameWindowResult : public PlayedGame, public ::testing::WithParamInterface<ResultCase> {};

// Games played through the window until one ends with the wanted result:
// its banner in the middle of the window and the tally counting it.
TEST_P(GameWindowResult, EndsWithItsBannerAndIsCounted) {
    const ResultCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startGameWith(c.options));
    Picture banner;
    std::string log;
    ASSERT_NO_FATAL_FAILURE(
        playUntil(c.wanted, c.human, c.computerBegins, c.strategy, banner, log));
    SCOPED_TRACE(log);
    std::cout << log;
    const std::string path = keep(banner, c.name);
    std::cout << "banner in " << path << "\n";

    const Spread magenta = magentaSpread(banner);
    ASSERT_GT(magenta.count, 0) << path;
    EXPECT_NEAR((magenta.minX + magenta.maxX) / 2.0, 287, 20) << "not centred across; " << path;
    EXPECT_GE(magenta.minY, 180) << path;
    EXPECT_LE(magenta.maxY, 290) << path;

    const Tally tally = readTally(banner);
    for (size_t i = 0; i < std::size(kTally); ++i) {
        if (i == c.tallyArea) {
            EXPECT_NE(tally[i], zeros[i]) << "the counter of the result still shows 0; " << path;
        } else {
            EXPECT_EQ(tally[i], zeros[i]) << "tally area " << i << " changed; " << path;
        }
    }
}

// clang-format off
const ResultCase kResultCases[] = {
    {"win",  {kEasy, kYouFirst, kCircle},      'O', false, soundMove,    'W', 0},
    {"lose", {kHard, kComputerFirst, kCross},  'X', true,  carelessMove, 'L', 2},
    {"tie",  {kHard, kYouFirst, kCross},       'X', false, soundMove,    'T', 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, GameWindowResult, ::testing::ValuesIn(kResultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- After a decided game -------------------------------------------------------

using GameWindowAfterGame = PlayedGame;

// Back clears the window; the setup screen at the release shows no choice,
// and the next game's tally starts from 0 0 0.
TEST_F(GameWindowAfterGame, BackAfterAGameClearsTheWindowThenAsksAgainWithTheTallyAtZero) {
    ASSERT_NO_FATAL_FAILURE(startGameWith({kEasy, kYouFirst, kCircle}));
    ASSERT_NO_FATAL_FAILURE(beginGame('O', false));
    tallyBefore = zeros;
    std::string board, log;
    ASSERT_NO_FATAL_FAILURE(playToEnd('O', soundMove, board, log));
    ASSERT_NE(readTally(shot()), zeros) << log;

    press(kBack.centreX(), kBack.centreY());
    ASSERT_TRUE(await("the black window after the press on back",
                      [](const Picture& s) { return s.allBlack(); }));
    release();
    ASSERT_TRUE(await("the setup screen without frames at the release", [&](const Picture& s) {
        return showsSetup(s) && framesAre(s, setupArt, {});
    }));

    ASSERT_NO_FATAL_FAILURE(choose({kHard, kComputerFirst, kCross}));
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_NO_FATAL_FAILURE(beginGame('X', true));
    EXPECT_EQ(readTally(shot()), zeros) << "the tally after back does not show 0 0 0";
}

// Next game: the finished board stays until the release, the new board is
// empty until the first message, and the side that did not begin begins.
TEST_F(GameWindowAfterGame, NextGameEmptiesTheBoardAtTheReleaseAndHandsTheFirstMoveOver) {
    ASSERT_NO_FATAL_FAILURE(startGameWith({kEasy, kYouFirst, kCircle}));
    ASSERT_NO_FATAL_FAILURE(beginGame('O', false));
    tallyBefore = zeros;
    std::string log;
    struct Row {
        const char* name;
        bool computerBegins;  // the game after this one's next game
    };
    for (const Row& row : {Row{"after a game the player began", true},
                           Row{"after a game the computer began", false}}) {
        SCOPED_TRACE(row.name);
        std::string board;
        ASSERT_NO_FATAL_FAILURE(playToEnd('O', soundMove, board, log));
        const Tally counted = readTally(shot());

        press(kNextGame.centreX(), kNextGame.centreY());
        ASSERT_TRUE(stillShows(
            "the finished game between the press on next game and its release",
            [&](const Picture& s) { return readBoard(s) == board && magentaSpread(s).count > 0; }))
            << log;
        release();
        ASSERT_TRUE(await("the empty board at the release of next game", [&](const Picture& s) {
            return showsGame(s) && readBoard(s) == ".........";
        })) << log;
        ASSERT_TRUE(stillShows("the empty board until the next message",
                               [&](const Picture& s) { return readBoard(s) == "........."; }));

        if (row.computerBegins) {
            // The first motion, off the board and without any click, brings the computer's move.
            ASSERT_NO_FATAL_FAILURE(beginGame('O', true));
        } else {
            // The first motion lights a cell and the board stays empty: the player begins.
            moveTo(kCells[4].centreX(), kCells[4].centreY());
            ASSERT_TRUE(await("the first motion's highlight on an empty board",
                              [&](const Picture& s) {
                                  return tallyDrawn(readTally(s)) && highlightOnlyOn(s, 4) &&
                                         readBoard(s) == ".........";
                              }))
                << log;
        }
        EXPECT_EQ(readTally(shot()), counted) << "next game changed the tally";
        tallyBefore = counted;
        log += "\n";
    }
}

}  // namespace
