// The computer's choice of cell, its draws from rand() and its marks on the board.
#include <cmath>
#include <cstdlib>

#include "layout.h"
#include "rules/opponent.h"
#include "support.h"

namespace {

class OpponentTest : public GameTest {
protected:
    // emptyCells as the game screen builds it from the board.
    void listEmpty() {
        int k = 0;
        for (int16_t& entry : emptyCells) entry = 0;
        for (int i = 0; i < 9; ++i)
            if (cellAt(i) == MarkNone) emptyCells[k++] = static_cast<int16_t>(i + 1);
    }
    // How many rand() draws the move made: the next draw after the move is
    // compared with a replay of the same seed.
    static int drawsMadeSince(unsigned seed, int afterMove) {
        std::srand(seed);
        for (int n = 0; n < 8; ++n) {
            if (std::rand() == afterMove) return n;
        }
        return -1;
    }
    int16_t emptyCells[9] = {};
};

struct ThreatCase {
    const char* name;
    const char* before;  // the computer plays X
    const char* after;
};

// Wins and blocks draw nothing from rand().
const ThreatCase kThreatCases[] = {
    {"takes its win", "XX.OO....", "XXXOO...."},
    {"a win beats a block", "OO.XX....", "OO.XXX..."},
    {"two wins: the lower cell", "X.X.O.X.O", "XXX.O.X.O"},
    {"blocks the player's line", "OO..X....", "OOX.X...."},
    {"two threats: blocks the lower cell", "OO.O....X", "OOXO....X"},
    {"win on the last empty cell is not a tie", "XOXOOXXX.", "XOXOOXXXX"},
    {"block on the last empty cell", "OXOXXOOO.", "OXOXXOOOX"},
    {"column win", "X.OX.O...", "X.OX.OX.."},
};

TEST_F(OpponentTest, HardTakesWinsThenBlocksWithoutDrawing) {
    for (const ThreatCase& c : kThreatCases) {
        setBoard(c.before);
        listEmpty();
        const unsigned seed = 1234;
        std::srand(seed);
        chooseComputerMove(MarkCross, emptyCells, DifficultyHard);
        EXPECT_EQ(boardText(), c.after) << c.name;
        EXPECT_EQ(drawsMadeSince(seed, std::rand()), 0) << c.name;
    }
}

TEST_F(OpponentTest, HardPreferredCellKeptOrReplacedByTheDraws) {
    // No threats: the first empty cell of the preferred order, kept when the
    // first draw mod 100 is below 35, otherwise a second draw picks from the list.
    struct Case {
        const char* board;
        int preferred;
    } const cases[] = {{".........", 4}, {"....O....", 0}, {"X...O....", 2}, {"XO..O..X.", 2}};
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            setBoard(c.board);
            listEmpty();
            std::srand(seed);
            const int r1 = std::rand();
            int expected = c.preferred;
            int draws = 1;
            if (r1 % 100 >= 35) {
                int count = 0;
                while (count < 9 && emptyCells[count] != 0) ++count;
                expected = emptyCells[std::rand() % count] - 1;
                draws = 2;
            }
            std::srand(seed);
            chooseComputerMove(MarkCircle, emptyCells, DifficultyHard);
            const int next = std::rand();
            EXPECT_EQ(cellAt(expected), MarkCircle) << c.board << " seed " << seed;
            EXPECT_EQ(drawsMadeSince(seed, next), draws) << c.board << " seed " << seed;
        }
    }
}

TEST_F(OpponentTest, EasyDrawsOnceAndPlaysTheDrawnEntry) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        setBoard("OX..X.O..");
        listEmpty();
        std::srand(seed);
        const int expected = emptyCells[std::rand() % 5] - 1;
        std::srand(seed);
        chooseComputerMove(MarkCircle, emptyCells, DifficultyEasy);
        EXPECT_EQ(drawsMadeSince(seed, std::rand()), 1) << "seed " << seed;
        EXPECT_EQ(cellAt(expected), MarkCircle) << "seed " << seed;
    }
}

TEST_F(OpponentTest, OneEmptyCellIsPlayedAtEitherLevel) {
    setBoard("OXOOXXXO.");
    listEmpty();
    chooseComputerMove(MarkCross, emptyCells, DifficultyEasy);
    EXPECT_EQ(boardText(), "OXOOXXXOX");
    setBoard("XOXXOOOX.");  // the last cell neither wins nor blocks
    listEmpty();
    const unsigned seed = 99;
    std::srand(seed);
    chooseComputerMove(MarkCircle, emptyCells, DifficultyHard);
    const int draws = drawsMadeSince(seed, std::rand());
    EXPECT_EQ(boardText(), "XOXXOOOXO");
    EXPECT_TRUE(draws == 1 || draws == 2) << draws;
}

TEST_F(OpponentTest, NoListedCellOrUnknownDifficultyDoesNothing) {
    struct Case {
        const char* name;
        int16_t difficulty;
        bool emptyList;
    } const cases[] = {{"empty list, easy", DifficultyEasy, true},
                       {"empty list, hard", DifficultyHard, true},
                       {"difficulty 0", 0, false},
                       {"difficulty Unset", Unset, false},
                       {"difficulty 3", 3, false}};
    for (const Case& c : cases) {
        setBoard("O...X....");
        listEmpty();
        if (c.emptyList)
            for (int16_t& entry : emptyCells) entry = 0;
        const unsigned seed = 7;
        std::srand(seed);
        chooseComputerMove(MarkCross, emptyCells, c.difficulty);
        EXPECT_EQ(boardText(), "O...X....") << c.name;
        EXPECT_EQ(drawsMadeSince(seed, std::rand()), 0) << c.name;
        EXPECT_EQ(headlessWindow().pixels, std::vector<uint32_t>(headlessWindow().pixels.size(), 0))
            << c.name << ": something was drawn";
    }
}

TEST_F(OpponentTest, DrawsItsMarkInItsColourAndLeavesNoTrialMark) {
    // The player threatens the top row: the computer blocks at cell 2, in its
    // colour; the player's trial marks are all taken back.
    struct Case {
        Mark computer;
        const char* before;
        const char* after;
        layout::Point markPixel;  // a pixel the mark in cell 2 always sets
        uint32_t colour;
    } const cases[] = {
        {MarkCross, "OO..X....", "OOX.X....", layout::crossStart(2), rgb(170, 0, 0)},
        {MarkCircle, "XX..O....", "XXO.O....", layout::circleTop(2), rgb(0, 170, 0)},
    };
    for (const Case& c : cases) {
        setBoard(c.before);
        listEmpty();
        chooseComputerMove(c.computer, emptyCells, DifficultyHard);
        EXPECT_EQ(boardText(), c.after);
        EXPECT_EQ(windowPixel(c.markPixel.x, c.markPixel.y), c.colour) << c.before;
    }
}

TEST_F(OpponentTest, ChoiceFrequenciesOnAnEmptyBoard) {
    // Hard keeps the centre 35 times in 100 and otherwise draws uniformly, so
    // the centre comes 35 + 65 / 9 times in 100; easy plays each cell 1 in 9.
    const unsigned seed = 20261218;
    std::srand(seed);
    const int trials = 9000;
    int centreHard = 0;
    int easyCounts[9] = {};
    for (int t = 0; t < trials; ++t) {
        clearBoard();
        listEmpty();
        chooseComputerMove(MarkCross, emptyCells, DifficultyHard);
        if (cellAt(4) == MarkCross) ++centreHard;
        clearBoard();
        chooseComputerMove(MarkCross, emptyCells, DifficultyEasy);
        for (int i = 0; i < 9; ++i)
            if (cellAt(i) == MarkCross) ++easyCounts[i];
    }
    auto withinFiveSigma = [trials](int count, double p) {
        const double sigma = std::sqrt(trials * p * (1 - p));
        return std::fabs(count - trials * p) < 5 * sigma;
    };
    EXPECT_TRUE(withinFiveSigma(centreHard, 0.35 + 0.65 / 9)) << "seed " << seed << ": " << centreHard;
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(withinFiveSigma(easyCounts[i], 1.0 / 9)) << "seed " << seed << " cell " << i << ": "
                                                             << easyCounts[i];
}

}  // namespace
