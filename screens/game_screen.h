// The game screen: one game against the computer, then the player's choice of what comes next.
#pragma once

#include <cstdint>

#include "rules/game_settings.h"
#include "screens/button.h"

// The game screen's buttons, where a press acts on them.
constexpr ButtonRect kBack = {1, 1, 60, 33};
constexpr ButtonRect kGameClose = {537, 2, 570, 33};
constexpr ButtonRect kRestart = {443, 142, 560, 178};
constexpr ButtonRect kNextGame = {443, 213, 560, 249};

// Plays one game from the settings, waiting for its own messages. Returns
// ScreenSetup after back (settings Unset, tally zero), ScreenGame after
// restart or next game (board empty, turn set for the next call), ScreenQuit
// after close or Escape.
Screen runGameScreen(int16_t* humanMark, int16_t* difficulty, int16_t* turn);
