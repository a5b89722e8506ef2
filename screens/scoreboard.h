// The result banner and the tally of wins, losses and ties.
#pragma once

#include <cstdint>

#include "rules/board.h"

// The run's tally, zero at start. showResultAndScores adds 1 per decided
// game; the game screen takes it back on a restart after a decided game and
// zeroes it on the way back to the setup screen. 16-bit: wraps past 32767.
struct ScoreBoard {
    int16_t wins;
    int16_t losses;
    int16_t ties;
};
extern ScoreBoard scoreBoard;

// A game's result for the player of humanMark, the one place an outcome gets
// its words: the banner as drawn and as said ("You Win!", "You Lose...",
// "Tie"), and the counter the game counts in (ties for a tie, wins for the
// player's line, losses for the computer's). While the game is open: empty
// words and no counter.
struct GameResult {
    const wchar_t* banner;
    const char* words;
    int16_t* counter;  // in scoreBoard, or nullptr
};
GameResult resultFor(Outcome outcome, Mark humanMark);

// On a decided board draws "You Win!", "You Lose..." or "Tie" across the
// window and counts the game; on every call redraws the three numbers in one
// batch. Leaves the window's text black, 20 x 10 "宋体", transparent, and its
// fill colour white.
void showResultAndScores(Mark humanMark);
