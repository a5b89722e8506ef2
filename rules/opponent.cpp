/*
 * Chooses and plays the computer's move. The move function passes std::rand to the choice as its
 * source of draws, then draws the mark and stores it. The choice counts the listed cells and, by
 * difficulty, either draws one or searches for a win and then a block. That search writes trial
 * marks into the shared board, so the list must match the board on entry.
 */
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

int16_t drawnCell(const int16_t* emptyCells, int count, RandomDraw draw) {
    // count must not be zero. Listed cells stand first, so with count 4 a draw of 10 takes entry
    // 2.
    return emptyCells[draw() % count] - 1;
}

int16_t hardChoice(Mark computerMark, const int16_t* emptyCells, int count, RandomDraw draw) {
    int16_t cell = lineMaker(computerMark, emptyCells, count);
    if (cell >= 0) return cell;
    cell = lineMaker(otherMark(computerMark), emptyCells, count);
    if (cell >= 0) return cell;

    int16_t preferred = -1;
    for (int16_t candidate : kMovePriority) {
        if (cellAt(candidate) == MarkNone) {
            preferred = candidate;
            break;
        }
    }
    if (preferred >= 0) {
        // A draw of 134 gives 34 and keeps the preferred cell; 135 gives 35 and draws again, which
        // may still land on the same cell.
        cell = draw() % 100 < 35 ? preferred : drawnCell(emptyCells, count, draw);
        if (cell >= 0) return cell;
    }
    // Reached only when the list does not match the board.
    return drawnCell(emptyCells, count, draw);
}

int drawRand() { return std::rand(); }

}  // namespace

int16_t chooseComputerCell(Mark computerMark, const int16_t* emptyCells, int16_t difficulty,
                           RandomDraw draw) {
    int count = 0;
    for (int k = 0; k < 9; ++k)
        if (emptyCells[k] != 0) ++count;
    // Stops before drawnCell would take a remainder by zero.
    if (count == 0) return -1;
    if (difficulty == DifficultyEasy) return drawnCell(emptyCells, count, draw);
    if (difficulty == DifficultyHard) return hardChoice(computerMark, emptyCells, count, draw);
    return -1;
}

void chooseComputerMove(Mark computerMark, const int16_t* emptyCells, int16_t difficulty) {
    const int16_t cell = chooseComputerCell(computerMark, emptyCells, difficulty, drawRand);
    if (cell < 0) return;
    const CellRect& r = kCellRects[cell];
    drawMark(r.left, r.top, r.right, r.bottom, computerMark);
    storeMark(cell, computerMark);
}
