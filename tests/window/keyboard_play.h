// Whole games by the keyboard alone, for the window tests on X11 and on Wayland: the keys sent
// through the test's X server to whichever window has the keyboard, the game's pixels read from
// whatever shows them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game_steps.h"

// The setup screen's Tab stops in reading order.
enum SetupStop { kCloseStop, kEasyStop, kHardStop, kYouStop, kComputerStop, kNoughtStop, kCrossStop, kStartStop };

struct KeyboardCase {
    const char* name;
    SetupStop difficulty, firstMove, mark;
    Strategy strategy;
    char wanted;  // 'W', 'L' or 'T'
};

// A win against Easy, a loss against Hard with the computer first, a tie against Hard.
extern const KeyboardCase kKeyboardCases[3];

// Whether the focus ring's yellow shows anywhere in the picture.
bool anyYellow(const Picture& shot);

class KeyboardPlayer {
public:
    // shot: the game's picture as the screen shows it now, kWidth x kHeight
    // game pixels; any other size while it cannot be read.
    KeyboardPlayer(XServer& server, std::function<Picture()> shot, const ScreenPictures& pictures)
        : server(server), shot(std::move(shot)), pictures(pictures) {}

    void tap(unsigned long keysym, int times = 1);
    // Waits until the screen shows a picture for which done is true; last,
    // when given, is the last picture read.
    ::testing::AssertionResult await(const std::string& what,
                                     const std::function<bool(const Picture&)>& done,
                                     Picture* last = nullptr);

    // From the black window, by keys alone: the case's choices and Start,
    // games (each restarted by Restart) until one ends in the case's result,
    // then Next game: its board on screen with the ring on its centre cell
    // (its top left one when the computer's first mark took the centre).
    void playToResultAndNextGame(const KeyboardCase& c);

private:
    void arrowsTo(int cell);
    void awaitNewGame(char human, bool computerBegins);
    std::string playToEnd(char human, Strategy strategy, std::string& log);

    XServer& server;
    std::function<Picture()> shot;
    const ScreenPictures& pictures;
    int focusCell = 4;
};
