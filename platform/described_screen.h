// The words a screen reader gives a described cell and the status line, shared by the backends that show the description.
#pragma once

#include <string>

#include "platform.h"

// A cell's accessible name: its row, its column and what it holds, as in
// "row 1, column 2, nought".
std::string cellLabel(const DescribedControl& cell);

// What the status reads: the result, whose move it is and the tally, each
// that is shown, joined by ". " ("You Win!. Wins 1, ties 0, losses 0").
std::string statusWords(const ScreenDescription& description);
