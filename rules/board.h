// The board of nine cells, their screen rectangles and the rule that decides a game.
#pragma once

#include <cstdint>

#include "rules/pixel_rect.h"

using Mark = int16_t;
constexpr Mark MarkNone = 0;
constexpr Mark MarkCircle = 1;
constexpr Mark MarkCross = 2;

// The mark the other side plays: MarkCross for MarkCircle, MarkCircle for any other.
constexpr Mark otherMark(Mark mark) { return mark == MarkCircle ? MarkCross : MarkCircle; }

// Result of findOutcome; a line outcome equals the Mark of the line's owner.
using Outcome = int16_t;
constexpr Outcome OutcomeOpen = 0;
constexpr Outcome OutcomeCircleLine = 1;
constexpr Outcome OutcomeCrossLine = 2;
constexpr Outcome OutcomeTie = 3;

// Cell index i = row * 3 + column, 0 (top left) to 8 (bottom right); NoCell
// stands for no cell and never addresses the board.
constexpr int16_t NoCell = 9;

// [row][column], rows top to bottom; the nine cells also form one sequence in
// index order. Written by the player's move, the computer's move (and its
// trial marks, always taken back) and clearBoard; empty at start.
struct Board {
    Mark cells[3][3];
};
extern Board board;

// Window pixels; the board view and the opponent say whether edges count.
using CellRect = PixelRect;

// Columns do not share an edge value (205 | 206), rows do (166); cell 5's top
// is 167.
constexpr CellRect kCellRects[9] = {
    {100, 62, 205, 166},  {206, 62, 305, 166},  {306, 62, 411, 166},
    {100, 166, 205, 270}, {206, 166, 305, 270}, {306, 167, 411, 270},
    {100, 270, 205, 379}, {206, 270, 305, 379}, {306, 270, 411, 379},
};

// All nine cells MarkNone.
void clearBoard();

// Cell i (0 to 8) for reading and writing in place.
Mark& cellAt(int i);

// A move's mark into cell i (0 to 8): MarkCircle for MarkCircle, MarkCross for
// any other mark, so that no other value reaches the board.
void storeMark(int i, Mark mark);

// Entry k of emptyCells (nine entries): the cell index + 1 of the k-th empty
// cell in index order; the entries after the last empty cell are left as
// they are (the game screen clears them first).
void listEmptyCells(int16_t* emptyCells);

// Every circle line before any cross line, and lines before the full board:
// a full board that holds a line reports that line. Changes nothing.
Outcome findOutcome();
