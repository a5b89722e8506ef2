// What each screen shows, in words and rectangles, made from the game's records for describeScreen.
#pragma once

#include <cstdint>

// Each call hands the platform one description and says, once, what has
// changed since the previous call: a move, a choice, a result, a new screen.
// Nothing is drawn and no record of the game is changed.

// The window has just opened, black.
void describeBlackWindow();

// The welcome picture shows; the setup screen comes with the next message.
void describeWelcome();

// The setup screen with the settings as they stand (each Unset, 1 or 2).
void describeSetupScreen(int16_t humanMark, int16_t difficulty, int16_t turn);

// The game screen with the board, the tally and the side to move. newGame: a
// game has just been set up (Start, Restart or Next game) and is played from
// the next message on.
void describeGameScreen(int16_t humanMark, int16_t turn, bool newGame);

// The game has ended; the window closes next.
void describeEnded();

// Forgets what the previous description held, against which changes are
// told (owned by screen_description.cpp): nothing is described at program
// start.
void forgetDescribedScreen();
