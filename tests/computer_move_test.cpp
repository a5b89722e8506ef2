// The computer's move on the headless window: its mark, drawn by the board view, in its colour where it plays.
#include "layout.h"
#include "rules/opponent.h"
#include "support.h"

namespace {

class ComputerMoveTest : public GameTest {};

TEST_F(ComputerMoveTest, DrawsItsMarkInItsColourOnTheWindow) {
    // The player threatens the top row: the computer blocks at cell 2, in its
    // colour; the player's trial marks are all taken back.
    struct Case {
        Mark computer;
        const char* before;
        const char* after;
        layout::Point markPixel;  // a pixel the mark in cell 2 always sets
        uint32_t colour;
    } const cases[] = {
        {MarkCross, "OO..X....", "OOX.X....", layout::crossStart(2), layout::kRed},
        {MarkCircle, "XX..O....", "XXO.O....", layout::circleTop(2), layout::kGreen},
    };
    for (const Case& c : cases) {
        setBoard(c.before);
        int16_t emptyCells[9] = {};
        listEmptyCells(emptyCells);
        chooseComputerMove(c.computer, emptyCells, DifficultyHard);
        EXPECT_EQ(boardText(), c.after);
        EXPECT_EQ(windowPixel(c.markPixel.x, c.markPixel.y), c.colour) << c.before;
    }
}

}  // namespace
