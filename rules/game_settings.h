// The settings' values and the screen codes, shared by the rules, the screens and the screen loop.
#pragma once

#include <cstdint>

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
