// Puts every global of the game back as it is at program start (tests, soak and fuzzer alike).
// Each global's owner header says what it holds at start; a new global is put back here too.
#pragma once

#include "headless/headless.h"
#include "platform.h"
#include "rules/board.h"
#include "rules/game_settings.h"
#include "screens/board_view.h"
#include "screens/button.h"
#include "screens/current_message.h"
#include "screens/scoreboard.h"
#include "screens/screen_description.h"

// Also forgets the headless script, counters and hook; the window is empty
// until openWindow.
inline void resetGameGlobals() {
    headlessReset();
    clearBoard();
    scoreBoard = {0, 0, 0};
    outlineRestoreColor = rgb(255, 255, 255);
    canvasResize(*cellBackup.canvas, 0, 0);
    currentMessage = InputMessage();
    forgetDescribedScreen();
}
