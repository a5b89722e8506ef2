// The board and outcome detection.
#include "rules/board.h"

Board board = {};

void clearBoard() {
    for (int i = 0; i < 9; ++i) cellAt(i) = MarkNone;
}

Mark& cellAt(int i) { return board.cells[i / 3][i % 3]; }

void storeMark(int i, Mark mark) { cellAt(i) = mark == MarkCircle ? MarkCircle : MarkCross; }

namespace {

// Tries all eight lines: with r = 2 the row test reads cells 6, 7 and 8, and with k = 2 the column
// test reads cells 2, 5 and 8.
bool hasLine(Mark mark) {
    auto owns = [mark](int a, int b, int c) {
        return cellAt(a) == mark && cellAt(b) == mark && cellAt(c) == mark;
    };
    for (int r = 0; r < 3; ++r)
        if (owns(3 * r, 3 * r + 1, 3 * r + 2)) return true;
    for (int k = 0; k < 3; ++k)
        if (owns(k, k + 3, k + 6)) return true;
    return owns(0, 4, 8) || owns(2, 4, 6);
}

}  // namespace

Outcome findOutcome() {
    if (hasLine(MarkCircle)) return OutcomeCircleLine;
    if (hasLine(MarkCross)) return OutcomeCrossLine;
    for (int i = 0; i < 9; ++i)
        if (cellAt(i) == MarkNone) return OutcomeOpen;
    return OutcomeTie;
}

void listEmptyCells(int16_t* emptyCells) {
    int k = 0;
    // Adding 1 keeps cell 0 apart from the 0 that marks an unused entry: with only cells 0 and 4
    // empty, the list begins 1, 5.
    for (int16_t i = 0; i < 9; ++i)
        if (cellAt(i) == MarkNone) emptyCells[k++] = static_cast<int16_t>(i + 1);
}
