// The result banner and the tally of wins, losses and ties.
#pragma once

#include <cstdint>

#include "rules/board.h"

// The run's tally, zero at start. showResultAndScores adds 1 per decided
// game; the game screen takes it back on a restart after a decided game and
// zeroes it on the way back to the setup screen. 16-bit: wraps past 32767.
// Put back by resetGameGlobals (tests/game_state.h).
struct ScoreBoard {
    int16_t wins;
    int16_t losses;
    int16_t ties;
};
extern ScoreBoard scoreBoard;

// The counter a decided game counts in for the player of humanMark: ties for a
// tie, wins for the player's line, losses for the computer's; nullptr while
// the game is open.
int16_t* counterFor(Outcome outcome, Mark humanMark);

// On a decided board draws "You Win!", "You Lose..." or "Tie" across the
// window and counts the game; on every call redraws the three numbers in one
// batch. Leaves the window's text black, 20 x 10 "宋体", transparent, and its
// fill colour white.
void showResultAndScores(Mark humanMark);
