/*
 * Runs one game as two message loops, the first while the board is open and the second once it is
 * decided. Each pass of the first loop describes the screen, waits for a message, updates the
 * hover, lets the player and then the computer move, and handles the buttons before showing the
 * result. Board, tally and last message are shared globals, while the settings are changed through
 * the caller's pointers. The returned code tells the caller which screen follows.
 */
#include "screens/game_screen.h"

#include "platform.h"
#include "rules/board.h"
#include "rules/opponent.h"
#include "screens/board_view.h"
#include "screens/button.h"
#include "screens/current_message.h"
#include "screens/scoreboard.h"
#include "screens/screen_description.h"

namespace {

bool pressed(const ButtonRect& button) {
    return isOnButton(button, currentMessage.x, currentMessage.y);
}

bool isEscapePress() {
    return currentMessage.kind == WM_KEYDOWN && currentMessage.keyCode == VK_ESCAPE;
}

Screen goBack(int16_t* humanMark, int16_t* difficulty, int16_t* turn) {
    clearScreen();
    *humanMark = Unset;
    *difficulty = Unset;
    *turn = Unset;
    clearBoard();
    scoreBoard = {0, 0, 0};
    return ScreenSetup;
}

Screen restart(int16_t* turn, int16_t firstMover) {
    clearBoard();
    *turn = firstMover;
    return ScreenGame;
}

Screen nextGame(int16_t* turn, int16_t firstMover) {
    clearBoard();
    // The next call takes turn as its first mover, so the sides alternate: after a game the
    // computer began, the player begins.
    if (firstMover == TurnHuman) *turn = TurnComputer;
    else if (firstMover == TurnComputer) *turn = TurnHuman;
    return ScreenGame;
}

// Takes back the count of the decided game still on the board.
void undoCount(Mark humanMark) {
    // The outcome is worked out again from the board, so this must run before restart clears it.
    int16_t* counter = resultFor(findOutcome(), humanMark).counter;
    if (counter != nullptr) *counter = static_cast<int16_t>(static_cast<uint16_t>(*counter) - 1u);
}

}  // namespace

Screen runGameScreen(int16_t* humanMark, int16_t* difficulty, int16_t* turn) {
    IMAGE picture;  // read once per game, released on every return
    loadImage(&picture, ".\\source\\main_page.png", 0, 0);
    putImage(0, 0, &picture, SRCCOPY);

    // Kept apart because turn changes with the moves, while restart and nextGame need the side
    // that began.
    const int16_t firstMover = *turn;
    int16_t hoveredCell = NoCell;
    const Mark computerMark = otherMark(*humanMark);
    int16_t emptyCells[9];

    for (;;) {
        // Entries left from an earlier pass would be counted as empty cells by chooseComputerCell.
        for (int16_t& entry : emptyCells) entry = 0;
        describeGameScreen(*humanMark, *turn, false);  // the picture, or the last message handled
        currentMessage = waitForMessage(kMessageMouse | kMessageKey);
        const int16_t cell = trackCellHover(currentMessage, &hoveredCell);
        drawButtonOutline(kBack);
        drawButtonOutline(kGameClose);
        drawButtonOutline(kRestart);

        if (*turn == TurnHuman) placeHumanMark(cell, turn, *humanMark);
        // Sees the turn just changed by placeHumanMark, so the computer answers within the same
        // pass. When the computer begins, its move still waits for the first message. A winning
        // move by the player skips this block.
        if (*turn == TurnComputer && findOutcome() == OutcomeOpen) {
            listEmptyCells(emptyCells);
            // A computer mark in the highlighted cell goes into its saved
            // pixels too, so the cell keeps it once the highlight leaves.
            const bool hoveredEmpty = hoveredCell != NoCell && cellAt(hoveredCell) == MarkNone;
            chooseComputerMove(computerMark, emptyCells, *difficulty);
            if (hoveredEmpty && cellAt(hoveredCell) != MarkNone) markCellBackup(hoveredCell, computerMark);
            *turn = TurnHuman;
        }

        if (currentMessage.kind == WM_LBUTTONDOWN) {
            if (pressed(kBack)) return goBack(humanMark, difficulty, turn);
            if (pressed(kRestart)) return restart(turn, firstMover);
            if (pressed(kGameClose)) return ScreenQuit;
        } else if (isEscapePress()) {
            return ScreenQuit;
        }

        // Each call on a decided board counts the game, so the loop has to end right after the
        // first such call.
        showResultAndScores(*humanMark);
        if (findOutcome() != OutcomeOpen) break;
    }

    // The game is decided: only the buttons and Escape act.
    for (;;) {
        describeGameScreen(*humanMark, *turn, false);
        currentMessage = waitForMessage(kMessageMouse | kMessageKey);
        drawButtonOutline(kNextGame);
        drawButtonOutline(kBack);
        drawButtonOutline(kRestart);
        drawButtonOutline(kGameClose);

        if (isEscapePress()) return ScreenQuit;
        if (currentMessage.kind != WM_LBUTTONDOWN) continue;
        if (pressed(kBack)) return goBack(humanMark, difficulty, turn);
        if (pressed(kNextGame)) return nextGame(turn, firstMover);
        if (pressed(kRestart)) {
            undoCount(*humanMark);
            return restart(turn, firstMover);
        }
        if (pressed(kGameClose)) return ScreenQuit;
    }
}
