// The computer opponent.
#include "rules/opponent.h"

#include <cstdlib>

#include "rules/game_settings.h"
#include "screens/draw_mark.h"

namespace {

// The first listed cell whose trial mark makes findOutcome report that mark;
// each trial is taken back before the comparison. -1 when none.
int16_t lineMaker(Mark mark, const int16_t* emptyCells, int count) {
    for (int k = 0; k < count; ++k) {
        const int16_t candidate = emptyCells[k] - 1;
        if (candidate < 0) continue;
        cellAt(candidate) = mark;
        const Outcome outcome = findOutcome();
        cellAt(candidate) = MarkNone;
        if (outcome == mark) return candidate;
    }
    return -1;
}

int16_t drawnCell(const int16_t* emptyCells, int count) {
    return emptyCells[std::rand() % count] - 1;
}

int16_t hardChoice(Mark computerMark, const int16_t* emptyCells, int count) {
    const Mark humanMark = computerMark == MarkCircle ? MarkCross : MarkCircle;
    int16_t cell = lineMaker(computerMark, emptyCells, count);
    if (cell >= 0) return cell;
    cell = lineMaker(humanMark, emptyCells, count);
    if (cell >= 0) return cell;

    int16_t preferred = -1;
    for (int16_t candidate : kMovePriority) {
        if (cellAt(candidate) == MarkNone) {
            preferred = candidate;
            break;
        }
    }
    if (preferred >= 0) {
        cell = std::rand() % 100 < 35 ? preferred : drawnCell(emptyCells, count);
        if (cell >= 0) return cell;
    }
    // Reached only when the list does not match the board.
    return drawnCell(emptyCells, count);
}

}  // namespace

void chooseComputerMove(Mark computerMark, const int16_t* emptyCells, int16_t difficulty) {
    int count = 0;
    for (int k = 0; k < 9; ++k)
        if (emptyCells[k] != 0) ++count;
    if (count == 0) return;

    int16_t cell;
    if (difficulty == DifficultyEasy) {
        cell = drawnCell(emptyCells, count);
    } else if (difficulty == DifficultyHard) {
        cell = hardChoice(computerMark, emptyCells, count);
    } else {
        return;
    }
    if (cell < 0) return;

    const CellRect& r = kCellRects[cell];
    drawMark(r.left, r.top, r.right, r.bottom, computerMark);
    cellAt(cell) = computerMark == MarkCircle ? MarkCircle : MarkCross;
}
