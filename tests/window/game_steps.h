// A player's steps through the game's real window, shared by the window tests and the window benchmark.
//
// Reach the setup screen, start a game, play it out, read the board: each step
// sends X input as a player would and waits for the screen to show its effect.
// No GoogleTest here; a step returns false, saying in Player::failure() what
// did not show, and the last screenshot it took is in Player::shot.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "layout.h"
#include "x_harness.h"

// --- Reading the screen -------------------------------------------------------

// The top pixel of a circle in the cell, in full or highlighted colour.
bool circleIn(const Picture& shot, int cell);
// The first pixel of a cross in the cell, in full or highlighted colour.
bool crossIn(const Picture& shot, int cell);
// The marks the screen shows, 'O' (circle), 'X' (cross) or '.' per cell, '?'
// when a cell shows both; "(no window)" for a shot smaller than the window.
std::string readBoard(const Picture& shot);
// The result banner's magenta somewhere in the band across the window's middle.
bool showsBanner(const Picture& shot);

// The setup and game pictures as source/ holds them; false if one cannot be read.
struct ScreenPictures {
    Picture setup, game;
    bool read(const std::string& sourceDir);
};

// --- The rules, for the player's side -----------------------------------------

// 'O' or 'X' for a line of three, 'T' for a full board without one, '.' while open.
char outcomeOf(const std::string& board);
char otherMark(char mark);
// The first empty cell where mark would complete a line; -1 if none.
int completingCell(const std::string& board, char mark);
// The player's choice of cell on an open board.
using Strategy = int (*)(const std::string& board, char human);
// Takes a win, else blocks, else the centre, the corners, the edges.
int soundMove(const std::string& board, char human);
// The lowest empty cell that neither completes the player's line nor blocks
// the computer's; the lowest empty cell when every cell does one of them.
int carelessMove(const std::string& board, char human);
int marksOn(const std::string& board);

// --- Playing ------------------------------------------------------------------

// The game's window on its server, played through XTest. Positions are in
// the window's client area; the window does not move while it is played.
class Player {
public:
    Player(XServer& server, Window window);

    // One motion, synced: the server has delivered it on return.
    void moveTo(int x, int y);
    // A motion, then a press and a release of the left button.
    void clickAt(int x, int y);
    // Screenshots every 10 ms until one passes, at most waitMs; the last in shot.
    template <typename Passes>
    bool waitFor(const Passes& passes) {
        return waitUntil(waitMs, [&] {
            shot = server.screenshot(window);
            return passes(shot);
        });
    }

    // What the last step that returned false was waiting for.
    const std::string& failure() const { return missing; }
    bool fail(const std::string& what) {
        missing = what;
        return false;
    }

    XServer& server;
    const Window window;
    int waitMs = 5000;  // for a screen to show what the input brings
    Picture shot;

private:
    int rootX = 0, rootY = 0;  // the client area's top-left corner on the root window
    std::string missing;
};

// The first motion brings the welcome picture; the next one, handled after
// its one-second pause, the setup screen.
bool reachSetupScreen(Player& player, const ScreenPictures& pictures);

// From the setup screen, a click on each option (difficulty, first mover,
// mark) and on Start; the pointer then rests off the board, at layout::kRest,
// and the game picture shows.
bool startGame(Player& player, const ScreenPictures& pictures,
               std::initializer_list<layout::Rect> options);

// A click on every cell in turn ends any game: each cell is either taken
// already or takes the player's mark, and the computer answers each move.
// Then the pointer rests off the board and the banner shows.
bool playToGameOver(Player& player);
