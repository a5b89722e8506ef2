// The computer's choice of cell on the rules alone: hand-worked positions, every value its draws can take, and its move's mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "board_text.h"
#include "layout.h"
#include "rules/game_settings.h"
#include "rules/opponent.h"
#include "screens/draw_mark.h"

// The screens' drawing of a mark, stood in for: each call is recorded with the
// board as it was at that moment.
struct DrawnMark {
    layout::Rect rect;
    Mark mark;
    std::string board;
};
std::vector<DrawnMark> drawnMarks;

void drawMark(int left, int top, int right, int bottom, Mark mark) {
    drawnMarks.push_back({{left, top, right, bottom}, mark, boardAsText()});
}

namespace {

// The values the choice's draws return, in order; a draw past them fails the test.
std::vector<int> script;
size_t drawsMade = 0;

int scriptedDraw() {
    if (drawsMade >= script.size()) {
        ADD_FAILURE() << "a draw past the " << script.size() << " scripted";
        return 0;
    }
    return script[drawsMade++];
}

class OpponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearBoard();
        drawnMarks.clear();
    }

    // emptyCells as the game screen builds it from the board.
    void listEmpty() {
        for (int16_t& entry : emptyCells) entry = 0;
        listEmptyCells(emptyCells);
    }

    // The choice on the board, its draws taken from draws.
    int16_t choose(Mark computer, int16_t difficulty, std::vector<int> draws) {
        script = std::move(draws);
        drawsMade = 0;
        return chooseComputerCell(computer, emptyCells, difficulty, scriptedDraw);
    }

    int16_t emptyCells[9] = {};
};

// The first of a block of n consecutive values low in the range of rand(), in
// its middle and at its top: each block holds every remainder mod n once.
std::vector<int> blockStarts(int n) { return {0, RAND_MAX / 2, RAND_MAX - n + 1}; }

TEST_F(OpponentTest, HardTakesWinsThenBlocksWithoutDrawing) {
    struct Case {
        const char* name;
        Mark computer;
        const char* board;
        int16_t cell;
    } const cases[] = {
        {"takes its win", MarkCross, "XX.OO....", 2},
        {"a win beats a block", MarkCross, "OO.XX....", 5},
        {"a win beats a block, as circle", MarkCircle, "XX.OO....", 5},
        {"two wins: the lower cell", MarkCross, "X.X.O.X.O", 1},
        {"blocks the player's line", MarkCross, "OO..X....", 2},
        {"blocks the player's crosses, as circle", MarkCircle, "XX..O....", 2},
        {"two threats: blocks the lower cell", MarkCross, "OO.O....X", 2},
        {"win on the last empty cell is not a tie", MarkCross, "XOXOOXXX.", 8},
        {"block on the last empty cell", MarkCross, "OXOXXOOO.", 8},
        {"column win before the block", MarkCross, "X.OX.O...", 6},
        {"diagonal win", MarkCircle, "O.X.O.X..", 8},
    };
    for (const Case& c : cases) {
        setBoardFromText(c.board);
        listEmpty();
        EXPECT_EQ(choose(c.computer, DifficultyHard, {}), c.cell) << c.name;
        EXPECT_EQ(drawsMade, 0u) << c.name;
        EXPECT_EQ(boardAsText(), c.board) << c.name << ": a trial mark was left";
    }
}

TEST_F(OpponentTest, HardPreferredCellOverEveryValueOfItsDraws) {
    // No threats; the preferred cell is the one played most. Each pair of
    // draws (first, second) from a block of 100 first values and a block of
    // count second values: the first keeps the preferred cell for 35 of every
    // 100 values, and only for the other 65 does the second pick from the
    // list, each listed cell once per block.
    struct Case {
        const char* board;
        int plays[9];     // of the 100 * count pairs, how many play each cell
        int oneDrawPairs;  // pairs in which the second draw is never made
    } const cases[] = {
        {".........", {65, 65, 65, 65, 380, 65, 65, 65, 65}, 315},
        {"....O....", {345, 65, 65, 65, 0, 65, 65, 65, 65}, 280},
        {"X...O....", {0, 65, 310, 65, 0, 65, 65, 65, 65}, 245},
        {"XO..O..X.", {0, 0, 240, 65, 0, 65, 65, 0, 65}, 175},
    };
    for (const Case& c : cases) {
        setBoardFromText(c.board);
        listEmpty();
        int count = 0;
        while (count < 9 && emptyCells[count] != 0) ++count;
        for (int firstStart : blockStarts(100)) {
            for (int secondStart : blockStarts(count)) {
                int plays[9] = {};
                int oneDrawPairs = 0;
                for (int i = 0; i < 100; ++i) {
                    for (int j = 0; j < count; ++j) {
                        const int first = firstStart + i;
                        const int second = secondStart + j;
                        const int16_t cell = choose(MarkCircle, DifficultyHard, {first, second});
                        ASSERT_TRUE(cell >= 0 && cell < 9) << c.board << " draws " << first << ", " << second;
                        ++plays[cell];
                        if (drawsMade == 1) ++oneDrawPairs;
                        else EXPECT_EQ(drawsMade, 2u) << c.board << " draws " << first << ", " << second;
                    }
                }
                const std::vector<int> got(plays, plays + 9);
                EXPECT_EQ(got, std::vector<int>(c.plays, c.plays + 9))
                    << c.board << ", blocks from " << firstStart << " and " << secondStart;
                EXPECT_EQ(oneDrawPairs, c.oneDrawPairs) << c.board;
                EXPECT_EQ(boardAsText(), c.board) << c.board << ": a trial mark was left";
            }
        }
    }
}

TEST_F(OpponentTest, EasyPlaysTheEntryItsOneDrawPicks) {
    // "OX..X.O.." lists cells 2, 3, 5, 7 and 8: a draw picks its remainder
    // mod 5 among them.
    struct Case {
        int draw;
        int16_t cell;
    } const cases[] = {{0, 2}, {1, 3}, {2, 5}, {3, 7}, {4, 8}, {5, 2}, {99, 8}, {RAND_MAX, 5}};
    for (const Case& c : cases) {
        setBoardFromText("OX..X.O..");
        listEmpty();
        EXPECT_EQ(choose(MarkCircle, DifficultyEasy, {c.draw}), c.cell) << "draw " << c.draw;
        EXPECT_EQ(drawsMade, 1u) << "draw " << c.draw;
        EXPECT_EQ(boardAsText(), "OX..X.O..");
    }
}

TEST_F(OpponentTest, EasyPlaysEachListedCellOncePerBlockOfDraws) {
    // Easy never prefers: the threats and the centre count for nothing.
    for (const char* board : {".........", "OO..X...."}) {
        setBoardFromText(board);
        listEmpty();
        int count = 0;
        while (count < 9 && emptyCells[count] != 0) ++count;
        for (int start : blockStarts(count)) {
            int plays[9] = {};
            for (int i = 0; i < count; ++i) {
                const int draw = start + i;
                const int16_t cell = choose(MarkCross, DifficultyEasy, {draw});
                ASSERT_TRUE(cell >= 0 && cell < 9) << board << " draw " << draw;
                ++plays[cell];
            }
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(plays[i], cellAt(i) == MarkNone ? 1 : 0) << board << " cell " << i << ", block from " << start;
        }
    }
}

TEST_F(OpponentTest, OneEmptyCellIsPlayedAtEitherLevel) {
    // The hard rows' last cell neither wins nor blocks: it is the preferred
    // cell, kept by the first draw or drawn again by the second.
    struct Case {
        const char* board;
        Mark computer;
        int16_t difficulty;
        std::vector<int> draws;
        size_t drawsMade;
    } const cases[] = {
        {"OXOOXXXO.", MarkCross, DifficultyEasy, {0}, 1},
        {"OXOOXXXO.", MarkCross, DifficultyEasy, {RAND_MAX}, 1},
        {"XOXXOOOX.", MarkCircle, DifficultyHard, {34, 0}, 1},
        {"XOXXOOOX.", MarkCircle, DifficultyHard, {35, 0}, 2},
        {"XOXXOOOX.", MarkCircle, DifficultyHard, {RAND_MAX, RAND_MAX}, 2},
    };
    for (const Case& c : cases) {
        setBoardFromText(c.board);
        listEmpty();
        EXPECT_EQ(choose(c.computer, c.difficulty, c.draws), 8) << c.board << " first draw " << c.draws[0];
        EXPECT_EQ(drawsMade, c.drawsMade) << c.board << " first draw " << c.draws[0];
    }
}

TEST_F(OpponentTest, NoListedCellUnknownDifficultyOrADrawnZeroEntryPlaysNothing) {
    const int16_t none[9] = {};
    const int16_t holeFirst[9] = {0, 5};  // cell 4 listed behind an entry of 0
    struct Case {
        const char* name;
        int16_t difficulty;
        const int16_t* list;
        std::vector<int> draws;
    } const cases[] = {
        {"empty list, easy", DifficultyEasy, none, {}},
        {"empty list, hard", DifficultyHard, none, {}},
        {"difficulty 0", 0, nullptr, {}},
        {"difficulty Unset", Unset, nullptr, {}},
        {"difficulty 3", 3, nullptr, {}},
        {"easy draws the entry of 0", DifficultyEasy, holeFirst, {0}},
        // Replaced by the entry of 0, then the fall-back's draw finds it again.
        {"hard falls back onto the entry of 0", DifficultyHard, holeFirst, {35, 0, 0}},
    };
    for (const Case& c : cases) {
        setBoardFromText("O...X....");
        if (c.list != nullptr) std::copy(c.list, c.list + 9, emptyCells);
        else listEmpty();
        EXPECT_EQ(choose(MarkCross, c.difficulty, c.draws), -1) << c.name;
        EXPECT_EQ(drawsMade, c.draws.size()) << c.name;
        EXPECT_EQ(boardAsText(), "O...X....") << c.name;

        // The move with rand()'s draws, where no draw can make it play.
        if (c.draws.size() > 1) continue;
        drawnMarks.clear();
        chooseComputerMove(MarkCross, emptyCells, c.difficulty);
        EXPECT_TRUE(drawnMarks.empty()) << c.name << ": a mark was drawn";
        EXPECT_EQ(boardAsText(), "O...X....") << c.name;
    }
}

TEST_F(OpponentTest, TheMoveDrawsItsMarkInTheCellThenStoresIt) {
    // The player threatens the top row: the computer blocks at cell 2. The
    // mark is drawn before it is stored, with no trial mark on the board.
    struct Case {
        Mark computer;
        const char* before;
        const char* after;
    } const cases[] = {
        {MarkCross, "OO..X....", "OOX.X...."},
        {MarkCircle, "XX..O....", "XXO.O...."},
    };
    for (const Case& c : cases) {
        setBoardFromText(c.before);
        listEmpty();
        drawnMarks.clear();
        chooseComputerMove(c.computer, emptyCells, DifficultyHard);
        EXPECT_EQ(boardAsText(), c.after);
        ASSERT_EQ(drawnMarks.size(), 1u) << c.before;
        const layout::Rect& cell = layout::kCells[2];
        const layout::Rect& drawn = drawnMarks[0].rect;
        EXPECT_TRUE(drawn.left == cell.left && drawn.top == cell.top && drawn.right == cell.right &&
                    drawn.bottom == cell.bottom)
            << c.before << ": drawn in " << drawn.left << ", " << drawn.top << ", " << drawn.right << ", "
            << drawn.bottom;
        EXPECT_EQ(drawnMarks[0].mark, c.computer) << c.before;
        EXPECT_EQ(drawnMarks[0].board, c.before) << "the board while the mark was drawn";
    }
}

TEST_F(OpponentTest, TheMoveTakesItsDrawsFromRand) {
    // The move against the choice given rand()'s own values of the same seed:
    // the same cell, and exactly the draws the choice made.
    for (int16_t difficulty : {DifficultyEasy, DifficultyHard}) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            std::srand(seed);
            std::vector<int> values;
            for (int n = 0; n < 4; ++n) values.push_back(std::rand());
            clearBoard();
            listEmpty();
            const int16_t cell = choose(MarkCross, difficulty, values);
            const size_t draws = drawsMade;

            std::srand(seed);
            drawnMarks.clear();
            chooseComputerMove(MarkCross, emptyCells, difficulty);
            ASSERT_EQ(drawnMarks.size(), 1u) << "seed " << seed;
            EXPECT_EQ(cellAt(cell), MarkCross) << "seed " << seed << ", difficulty " << difficulty;
            EXPECT_EQ(std::rand(), values[draws]) << "seed " << seed << ", difficulty " << difficulty
                                                  << ": not " << draws << " draws";
        }
    }
}

}  // namespace
