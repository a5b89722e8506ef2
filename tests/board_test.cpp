// The board's outcome rule and its operations.
#include "layout.h"
#include "support.h"

namespace {

// One board as nine characters, row by row from the top left, and the outcome it must give; name
// only labels a failure.
struct OutcomeCase {
    const char* name;
    const char* cells;
    Outcome expected;
};

// "OXOXOXXOO" has circles in cells 0, 4 and 8, so a full board can still be a win rather than a
// tie. With a line of each mark the circle is reported, whichever line stands higher.
const OutcomeCase kOutcomeCases[] = {
    {"empty board", ".........", OutcomeOpen},
    {"eight marks, no line, one empty", "OXOOXXXO.", OutcomeOpen},
    {"full board without a line", "OXOOXXXOO", OutcomeTie},
    {"ninth mark completes a line", "OXOXOXXOO", OutcomeCircleLine},
    {"cross top row", "XXXOO....", OutcomeCrossLine},
    {"cross middle column", "OXO.X..X.", OutcomeCrossLine},
    {"cross diagonal 2-4-6", "OOX.X.X..", OutcomeCrossLine},
    {"circle bottom row", "XX.X..OOO", OutcomeCircleLine},
    {"circle left column", "OX.OX.O..", OutcomeCircleLine},
    {"circle diagonal 0-4-8", "OX.XO...O", OutcomeCircleLine},
    {"two circle lines through the last mark", "OOOXOXXXO", OutcomeCircleLine},
    {"a line of each mark: circle first", "XXXOOO...", OutcomeCircleLine},
    {"a line of each mark, cross line on top", "XXX...OOO", OutcomeCircleLine},
    {"two in a row is not a line", "OO.XX....", OutcomeOpen},
};

class BoardTest : public GameTest {};

TEST_F(BoardTest, OutcomeOfEachBoard) {
    for (const OutcomeCase& c : kOutcomeCases) {
        setBoard(c.cells);
        EXPECT_EQ(findOutcome(), c.expected) << c.name << ": " << c.cells;
        // Reading the board back catches a findOutcome that writes to the cells it examines.
        EXPECT_EQ(boardText(), c.cells) << c.name << ": findOutcome changed the board";
    }
}

TEST_F(BoardTest, ClearBoardAfterADecidedGame) {
    // Starts from a completed cross line, so both the marks and the outcome have to go.
    setBoard("XXXOO....");
    clearBoard();
    EXPECT_EQ(findOutcome(), OutcomeOpen);
    EXPECT_EQ(boardText(), ".........");
}

TEST_F(BoardTest, CellIndexIsRowTimesThreePlusColumn) {
    // Writes through cellAt and reads board.cells, which ties the flat index to the grid: 5 = 1 *
    // 3 + 2.
    cellAt(5) = MarkCross;  // row 1, column 2
    EXPECT_EQ(board.cells[1][2], MarkCross);
    cellAt(6) = MarkCircle;  // row 2, column 0
    EXPECT_EQ(board.cells[2][0], MarkCircle);
}

TEST_F(BoardTest, AMoveStoresACircleOrACrossAndTheOtherSidePlaysTheOtherMark) {
    // Any mark but the circle is taken for the cross, so no other value reaches a cell.
    struct Case {
        Mark mark;
        char stored;
        Mark other;
    } const cases[] = {{MarkCircle, 'O', MarkCross}, {MarkCross, 'X', MarkCircle},
                       {MarkNone, 'X', MarkCircle},  {Unset, 'X', MarkCircle},
                       {3, 'X', MarkCircle}};
    for (const Case& c : cases) {
        clearBoard();
        storeMark(7, c.mark);
        // Cell 7 is the eighth character: seven empty cells, the stored mark, then cell 8 still
        // empty.
        EXPECT_EQ(boardText(), std::string(".......") + c.stored + ".") << "mark " << c.mark;
        EXPECT_EQ(otherMark(c.mark), c.other) << "mark " << c.mark;
    }
}

TEST(CellRects, NeighbouringColumnsShareNoEdgeRowsDo) {
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(kCellRects[row * 3 + column].right + 1, kCellRects[row * 3 + column + 1].left)
                << "row " << row << " column " << column;
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(kCellRects[column + 3].bottom, kCellRects[column + 6].top) << "column " << column;
        // Column 2 is left out because cell 5 starts lower than cells 3 and 4, so its top is not
        // the bottom of cell 2; it is compared with the layout below instead.
        if (column != 2) {
            EXPECT_EQ(kCellRects[column].bottom, kCellRects[column + 3].top) << "column " << column;
        }
    }
    EXPECT_EQ(kCellRects[5].top, layout::kCells[5].top);
}

// Each cell where the game picture shows it, as the tests' layout has it.
TEST(CellRects, AreTheCellsOfTheGamePicture) {
    // Joins the four edges into one string, so a failure prints both whole rectangles instead of
    // one differing number.
    auto text = [](int left, int top, int right, int bottom) {
        return std::to_string(left) + ", " + std::to_string(top) + ", " + std::to_string(right) + ", " +
               std::to_string(bottom);
    };
    for (int i = 0; i < 9; ++i) {
        const CellRect& game = kCellRects[i];
        const layout::Rect& expected = layout::kCells[i];
        EXPECT_EQ(text(game.left, game.top, game.right, game.bottom),
                  text(expected.left, expected.top, expected.right, expected.bottom))
            << "cell " << i;
    }
}

}  // namespace
