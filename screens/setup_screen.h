// The setup screen: difficulty, who moves first and the player's mark.
#pragma once

#include <cstdint>

#include "rules/game_settings.h"

// Redraws the whole screen for currentMessage and acts on a left-button press.
// Returns ScreenGame after Start with all three fields chosen, ScreenQuit after
// close, otherwise ScreenSetup.
Screen runSetupScreen(int16_t* humanMark, int16_t* difficulty, int16_t* turn);

// The green frame around a chosen option: (left, top) to (left + 102, bottom).
void drawSelectionMarker(int left, int top, int bottom);
