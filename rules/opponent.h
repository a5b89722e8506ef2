// The computer opponent: random at easy; win, block, then preferred cells at hard.
#pragma once

#include <cstdint>

#include "rules/board.h"

// The computer's preferred cells: the centre, the corners, then the edges.
constexpr int16_t kMovePriority[9] = {4, 0, 2, 6, 8, 1, 3, 5, 7};

// emptyCells: nine entries, entry k the cell index + 1 of the k-th empty cell
// in cell order, 0 after the last. Chooses one of them, draws computerMark in
// it on the current target and stores it in the board. Draws from rand(): at
// easy once; at hard none for a win or block, one to keep the preferred cell,
// two to replace it. No listed cell or an unknown difficulty: nothing at all.
void chooseComputerMove(Mark computerMark, const int16_t* emptyCells, int16_t difficulty);
