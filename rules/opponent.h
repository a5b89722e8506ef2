// The computer opponent: random at easy; win, block, then preferred cells at hard.
#pragma once

#include <cstdint>

#include "rules/board.h"

// The computer's preferred cells: the centre, the corners, then the edges.
constexpr int16_t kMovePriority[9] = {4, 0, 2, 6, 8, 1, 3, 5, 7};

// A draw from the random generator, 0 to RAND_MAX: std::rand in play.
using RandomDraw = int (*)();

// emptyCells: nine entries, entry k the cell index + 1 of the k-th empty cell
// in cell order, 0 after the last. The cell the computer plays, or -1 for no
// move (no listed cell, an unknown difficulty, a drawn entry of 0). Easy: the
// drawn entry. Hard: the first listed cell that wins, else the first that
// blocks, else the first empty cell of kMovePriority when the first draw mod
// 100 is below 35, otherwise the entry a second draw picks. Draws: easy one;
// hard none for a win or a block, one to keep the preferred cell, two to
// replace it. Tries each trial mark on the board and takes it back before the
// next: the board is left as it was found, and nothing is drawn.
int16_t chooseComputerCell(Mark computerMark, const int16_t* emptyCells, int16_t difficulty,
                           RandomDraw draw);

// The computer's move: chooseComputerCell with std::rand, then computerMark
// drawn in the chosen cell on the current target, then stored in the board.
void chooseComputerMove(Mark computerMark, const int16_t* emptyCells, int16_t difficulty);
