/*
 * Redraws the setup picture with its button outlines and selection frames, then turns one left
 * press into a changed setting or the next screen. Drawing comes before the press is acted on, so
 * a newly chosen option gets its frame on the next call. The choices live behind the caller's
 * three pointers and the input in currentMessage; nothing is kept here between calls.
 */
#include "screens/setup_screen.h"

#include "platform.h"
#include "rules/board.h"
#include "screens/button.h"
#include "screens/current_message.h"
#include "screens/palette.h"

namespace {

// In the order they are outlined.
constexpr ButtonRect kSetupButtons[] = {kDifficultyEasy, kDifficultyHard, kTurnHuman,
                                        kTurnComputer,   kMarkCircle,     kMarkCross,
                                        kSetupClose,     kStart};

// The frame of a field's chosen option: its rectangle grown by one pixel.
void drawFrameFor(int16_t value, const ButtonRect& left, const ButtonRect& right) {
    // Unset (-1) matches neither value, so a field not yet chosen gets no frame.
    const ButtonRect* option = value == 1 ? &left : value == 2 ? &right : nullptr;
    if (option != nullptr) drawSelectionMarker(option->left - 1, option->top - 1, option->bottom + 1);
}

}  // namespace

void drawSelectionMarker(int left, int top, int bottom) {
    setLineStyle(PS_SOLID, 1);
    setLineColor(kPalette.green);
    // The fixed 102 suits options 100 wide: kMarkCircle, 183 to 283, is framed from 182 to 284.
    rectangleOutline(left, top, left + 102, bottom);
}

Screen runSetupScreen(int16_t* humanMark, int16_t* difficulty, int16_t* turn) {
    IMAGE picture;  // read afresh for every message, released on every return
    loadImage(&picture, ".\\source\\mode.png", 0, 0);
    putImage(0, 0, &picture, SRCCOPY);

    for (const ButtonRect& button : kSetupButtons) drawButtonOutline(button);

    drawFrameFor(*humanMark, kMarkCircle, kMarkCross);
    drawFrameFor(*difficulty, kDifficultyEasy, kDifficultyHard);
    drawFrameFor(*turn, kTurnHuman, kTurnComputer);

    // Any other message has only caused the redraw.
    if (currentMessage.kind != WM_LBUTTONDOWN) return ScreenSetup;
    const int16_t x = currentMessage.x;
    const int16_t y = currentMessage.y;
    if (isOnButton(kMarkCircle, x, y)) {
        *humanMark = MarkCircle;
    } else if (isOnButton(kMarkCross, x, y)) {
        *humanMark = MarkCross;
    } else if (isOnButton(kDifficultyEasy, x, y)) {
        *difficulty = DifficultyEasy;
    } else if (isOnButton(kDifficultyHard, x, y)) {
        *difficulty = DifficultyHard;
    } else if (isOnButton(kTurnHuman, x, y)) {
        *turn = TurnHuman;
    } else if (isOnButton(kTurnComputer, x, y)) {
        *turn = TurnComputer;
    } else if (isOnButton(kSetupClose, x, y)) {
        return ScreenQuit;
    } else if (isOnButton(kStart, x, y)) {
        // With a field still Unset, Start falls through and the setup screen stays.
        if (*humanMark != Unset && *difficulty != Unset && *turn != Unset) return ScreenGame;
    }
    return ScreenSetup;
}
