// The board as a picture of nine characters, 'O', 'X' or '.' for empty, on the rules alone.
#pragma once

#include <string>

#include "rules/board.h"

inline void setBoardFromText(const char* cells) {
    for (int i = 0; i < 9; ++i)
        cellAt(i) = cells[i] == 'O' ? MarkCircle : cells[i] == 'X' ? MarkCross : MarkNone;
}

inline std::string boardAsText() {
    std::string text;
    for (int i = 0; i < 9; ++i) text += cellAt(i) == MarkCircle ? 'O' : cellAt(i) == MarkCross ? 'X' : '.';
    return text;
}
