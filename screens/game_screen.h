// The game screen: one game against the computer, then the player's choice of what comes next.
#pragma once

#include <cstdint>

#include "rules/game_settings.h"

// Plays one game from the settings, waiting for its own messages. Returns
// ScreenSetup after back (settings Unset, tally zero), ScreenGame after
// restart or next game (board empty, turn set for the next call), ScreenQuit
// after close or Escape.
Screen runGameScreen(int16_t* humanMark, int16_t* difficulty, int16_t* turn);
