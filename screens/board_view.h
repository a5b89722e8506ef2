// The board view: the cell highlight under the pointer, the player's move and the marks.
#pragma once

#include <cstdint>

#include "platform.h"
#include "rules/board.h"
#include "screens/draw_mark.h"

// The highlighted cell's pixels as they were before the highlight, plus any
// mark drawn into them since; its (0, 0) is the cell's (left, top). Empty
// until a cell is first highlighted; lives from start-up to exit.
extern IMAGE cellBackup;

// Where a press lands in cell i (0 to 8): inside its edges, which count for
// none of the cells.
PixelRect cellPressArea(int16_t cell);

// Finds the cell under the message's pointer (edges excluded), puts back the
// cell it left, grabs and highlights the cell it entered, and masks the
// hovered cell again on every call. Stores and returns the hovered cell, or
// NoCell. Leaves the window's raster mode R2_COPYPEN.
int16_t trackCellHover(const InputMessage& message, int16_t* hoveredCell);

// On a left-button press over the empty cell just returned by trackCellHover:
// turn becomes TurnComputer, the mark is drawn into cellBackup and onto the
// window and stored in the board. Otherwise nothing.
void placeHumanMark(int16_t cell, int16_t* turn, Mark humanMark);

// Draws the mark into cellBackup in its own coordinates, so that the cell
// keeps the mark once the highlight leaves it. The window stays the target.
void markCellBackup(int16_t cell, Mark mark);
