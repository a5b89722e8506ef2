// The setup screen: difficulty, who moves first and the player's mark.
#pragma once

#include <cstdint>

#include "rules/game_settings.h"
#include "screens/button.h"

// The options, close and start, where a press acts on them.
constexpr ButtonRect kDifficultyEasy = {184, 123, 284, 172};
constexpr ButtonRect kDifficultyHard = {349, 123, 449, 172};
constexpr ButtonRect kTurnHuman = {184, 247, 284, 296};
constexpr ButtonRect kTurnComputer = {349, 247, 449, 296};
constexpr ButtonRect kMarkCircle = {183, 374, 283, 426};
constexpr ButtonRect kMarkCross = {348, 374, 448, 426};
constexpr ButtonRect kSetupClose = {535, 1, 572, 35};
constexpr ButtonRect kStart = {499, 411, 568, 463};

// Redraws the whole screen for currentMessage and acts on a left-button press.
// Returns ScreenGame after Start with all three fields chosen, ScreenQuit after
// close, otherwise ScreenSetup.
Screen runSetupScreen(int16_t* humanMark, int16_t* difficulty, int16_t* turn);

// The green frame around a chosen option: (left, top) to (left + 102, bottom).
void drawSelectionMarker(int left, int top, int bottom);
