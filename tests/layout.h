// The screens' layout and colours as the tests and benchmarks expect them: options, buttons, cells, tally areas, palette.
//
// Written out here from the layout the game is meant to have, not taken from the
// game's own constants, so that a wrong constant in the game fails a test. No game
// header is included. All positions are window pixels of the 574 x 468 window.
#pragma once

#include <cstdint>

namespace layout {

constexpr int kWidth = 574;
constexpr int kHeight = 468;

struct Point {
    int x, y;
};

// Left, top, right, bottom; holds() counts all four edges, as the buttons do.
struct Rect {
    int left, top, right, bottom;

    constexpr int centreX() const { return (left + right) / 2; }
    constexpr int centreY() const { return (top + bottom) / 2; }
    constexpr Point centre() const { return {centreX(), centreY()}; }
    constexpr bool holds(int x, int y) const {
        return left <= x && x <= right && top <= y && y <= bottom;
    }
    constexpr Rect grown(int by) const { return {left - by, top - by, right + by, bottom + by}; }
};

// --- The setup screen ----------------------------------------------------------

// Three rows of two options: difficulty, first mover, mark. The bottom row
// stands one pixel further left and is 53 pixels high.
constexpr Rect kEasy{184, 123, 284, 172};
constexpr Rect kHard{349, 123, 449, 172};
constexpr Rect kYouFirst{184, 247, 284, 296};
constexpr Rect kComputerFirst{349, 247, 449, 296};
constexpr Rect kCircle{183, 374, 283, 426};
constexpr Rect kCross{348, 374, 448, 426};
constexpr Rect kSetupClose{535, 1, 572, 35};
constexpr Rect kStart{499, 411, 568, 463};

// The six options, then close and start: the order in which they are outlined.
constexpr Rect kSetupButtons[8] = {kEasy,   kHard,  kYouFirst,   kComputerFirst,
                                   kCircle, kCross, kSetupClose, kStart};

// The green frame of a chosen option: the option grown by one pixel on every side.
constexpr Rect frameOf(const Rect& option) { return option.grown(1); }

// --- The game screen -----------------------------------------------------------

constexpr Rect kBack{1, 1, 60, 33};
constexpr Rect kGameClose{537, 2, 570, 33};
constexpr Rect kRestart{443, 142, 560, 178};
constexpr Rect kNextGame{443, 213, 560, 249};

// The board's cells by cell index (row * 3 + column). Neighbouring columns
// share no edge, neighbouring rows do; cell 5's top is 167, not 166.
constexpr Rect kCells[9] = {{100, 62, 205, 166},  {206, 62, 305, 166},  {306, 62, 411, 166},
                            {100, 166, 205, 270}, {206, 166, 305, 270}, {306, 167, 411, 270},
                            {100, 270, 205, 379}, {206, 270, 305, 379}, {306, 270, 411, 379}};
constexpr Rect kBoard{100, 62, 411, 379};
constexpr int kNoCell = 9;

// The cell whose hit area (all four edges excluded) holds the point, the
// first in index order; kNoCell for none.
constexpr int cellUnder(int x, int y) {
    for (int i = 0; i < 9; ++i) {
        const Rect& c = kCells[i];
        if (c.left < x && x < c.right && c.top < y && y < c.bottom) return i;
    }
    return kNoCell;
}

// What the board view draws in a cell: the highlight's rectangle (edges
// included), the top point of a circle and the first point of a cross.
constexpr Rect highlightOf(int cell) {
    const Rect& c = kCells[cell];
    return {c.left + 7, c.top + 7, c.right - 7, c.bottom - 7};
}
constexpr Point circleTop(int cell) { return {kCells[cell].centreX(), kCells[cell].centreY() - 40}; }
constexpr Point crossStart(int cell) { return {kCells[cell].left + 10, kCells[cell].top + 10}; }

// The tally's number areas, left to right: wins, ties, losses.
constexpr Rect kWins{106, 432, 144, 453};
constexpr Rect kTies{235, 432, 273, 453};
constexpr Rect kLosses{368, 432, 406, 453};
constexpr Rect kTally[3] = {kWins, kTies, kLosses};

// --- The palette ---------------------------------------------------------------

// The colours the game draws, as 0x00BBGGRR (red in the low byte), the
// canvas's and the screenshots' format alike.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;        // resting outlines, the tally's boxes
constexpr uint32_t kGreen = 0x00AA00;        // (0, 170, 0): circles, selection frames
constexpr uint32_t kBrightGreen = 0x00FF00;  // (0, 255, 0): a hovered button's dashed outline
constexpr uint32_t kRed = 0x0000AA;          // (170, 0, 0): crosses
constexpr uint32_t kMagenta = 0xAA00AA;      // (170, 0, 170): the result banner
// The cell highlight is a mask: a pixel under it keeps only these bits.
constexpr uint32_t kGrey = 0xE0E0E0;         // (224, 224, 224): white under the highlight
constexpr uint32_t kMaskedGreen = 0x00A000;  // (0, 160, 0): a circle under the highlight
constexpr uint32_t kMaskedRed = 0x0000A0;    // (160, 0, 0): a cross under the highlight

// --- Sample points -----------------------------------------------------------

// Over no option, button or cell on either screen: where the pointer rests.
constexpr Point kRest{480, 400};

}  // namespace layout
