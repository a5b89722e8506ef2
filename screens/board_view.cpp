/*
 * Turns pointer messages into a highlighted cell and, on a press, into the player's mark. The
 * highlight is undone by copying back pixels saved on entering the cell, so a mark made while a
 * cell is highlighted has to go into that copy as well as onto the window. Hover tracking must
 * therefore run before a mark is placed.
 */
#include "screens/board_view.h"

#include "rules/game_settings.h"
#include "screens/current_message.h"
#include "screens/palette.h"

IMAGE cellBackup;

namespace {

int16_t cellUnder(int16_t x, int16_t y) {
    for (int16_t i = 0; i < 9; ++i) {
        const PixelRect area = cellPressArea(i);
        if (area.left <= x && x <= area.right && area.top <= y && y <= area.bottom) return i;
    }
    return NoCell;
}

}  // namespace

PixelRect cellPressArea(int16_t cell) {
    const CellRect& r = kCellRects[cell];
    // Cell 0 becomes 101 to 204 by 63 to 165, so a pointer on an edge shared by two rows matches
    // neither.
    return {static_cast<int16_t>(r.left + 1), static_cast<int16_t>(r.top + 1), static_cast<int16_t>(r.right - 1),
            static_cast<int16_t>(r.bottom - 1)};
}

int16_t trackCellHover(const InputMessage& message, int16_t* hoveredCell) {
    const int16_t cell = cellUnder(message.x, message.y);
    const int16_t previous = *hoveredCell;
    if (cell != previous) {
        if (previous != NoCell) {
            const CellRect& left = kCellRects[previous];
            putImage(left.left, left.top, &cellBackup, SRCCOPY);
        }
        if (cell != NoCell) {
            const CellRect& entered = kCellRects[cell];
            grabImage(&cellBackup, entered.left, entered.top, entered.right - entered.left,
                      entered.bottom - entered.top);
        }
    }
    if (cell != NoCell) {
        const CellRect& r = kCellRects[cell];
        setFillStyle(BS_SOLID);
        setFillColor(kPalette.lightGrey);
        // Masking ANDs the grey into the pixels, so repeating it on later messages darkens the
        // cell no further.
        setRasterMode(R2_MASKPEN);
        fillRectangle(r.left + 7, r.top + 7, r.right - 7, r.bottom - 7);
    }
    *hoveredCell = cell;
    setRasterMode(R2_COPYPEN);
    return cell;
}

void markCellBackup(int16_t cell, Mark mark) {
    const CellRect& r = kCellRects[cell];
    setWorkingTarget(&cellBackup);
    drawMark(0, 0, r.right - r.left, r.bottom - r.top, mark);
    setWorkingTarget(nullptr);
}

void placeHumanMark(int16_t cell, int16_t* turn, Mark humanMark) {
    if (cell == NoCell) return;
    if (cellAt(cell) != MarkNone) return;
    if (currentMessage.kind != WM_LBUTTONDOWN) return;
    *turn = TurnComputer;
    // The saved pixels must belong to this cell, which holds because trackCellHover has just
    // returned it.
    markCellBackup(cell, humanMark);
    const CellRect& r = kCellRects[cell];
    drawMark(r.left, r.top, r.right, r.bottom, humanMark);
    storeMark(cell, humanMark);
}

void drawMark(int left, int top, int right, int bottom, Mark mark) {
    setLineStyle(PS_SOLID, 1);
    if (mark == MarkCircle) {
        setLineColor(kPalette.green);
        // Integer division rounds the centre down: cell 4 spans 206 to 305 and 166 to 270, giving
        // (255, 218).
        circleOutline((left + right) / 2, (top + bottom) / 2, 40);
    } else {
        setLineColor(kPalette.red);
        line(left + 10, top + 10, right - 10, bottom - 10);
        line(left + 10, bottom - 10, right - 10, top + 10);
    }
}
