// What the screens share: the settings' values, the screen codes and the last message.
#pragma once

#include <cstdint>

#include "platform.h"

// The three GameSettings fields (humanMark, difficulty, turn) are 16-bit and
// Unset until chosen. They belong to the entry function, which hands both
// screens pointers to them in the order humanMark, difficulty, turn.
constexpr int16_t Unset = -1;
constexpr int16_t DifficultyEasy = 1;
constexpr int16_t DifficultyHard = 2;
constexpr int16_t TurnHuman = 1;
constexpr int16_t TurnComputer = 2;

struct GameSettings {
    int16_t humanMark = Unset;
    int16_t difficulty = Unset;
    int16_t turn = Unset;
};

// The screen loop's current screen; screen functions return the next one.
using Screen = int16_t;
constexpr Screen ScreenWelcome = 0;
constexpr Screen ScreenSetup = 1;
constexpr Screen ScreenGame = 2;
constexpr Screen ScreenQuit = -1;

// The last message received. Written, whole, by the screen loop and by both
// message loops of the game screen for every message they take; read by the
// setup screen, the button outline and the player's move.
extern InputMessage currentMessage;
