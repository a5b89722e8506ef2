// The drawing of a mark in a cell: the screens' one service to the computer opponent.
#pragma once

#include "rules/board.h"

// A green circle of radius 40 about the rectangle's centre, or for any other
// mark a red cross inset 10 pixels, solid and one pixel wide, on the current
// drawing target. Window pixels, or the target image's own.
void drawMark(int left, int top, int right, int bottom, Mark mark);
