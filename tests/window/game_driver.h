// The game's window as the real-window tests see it: its layout and colours, its board read from a
// screenshot, and a fixture that starts it on a private Xvfb.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "x_harness.h"

constexpr int kStartMs = 10000;  // the program's start under the sanitizers included

// --- Layout and colours -------------------------------------------------------

// Window pixels; all four edges belong to the rectangle.
struct Rect {
    int left, top, right, bottom;
    constexpr int centreX() const { return (left + right) / 2; }
    constexpr int centreY() const { return (top + bottom) / 2; }
    constexpr bool holds(int x, int y) const {
        return left <= x && x <= right && top <= y && y <= bottom;
    }
    constexpr Rect grown(int by) const { return {left - by, top - by, right + by, bottom + by}; }
};

// The setup screen's options and buttons.
constexpr Rect kEasy{184, 123, 284, 172};
constexpr Rect kHard{349, 123, 449, 172};
constexpr Rect kYou{184, 247, 284, 296};
constexpr Rect kComputer{349, 247, 449, 296};
constexpr Rect kCircle{183, 374, 283, 426};
constexpr Rect kCross{348, 374, 448, 426};
constexpr Rect kSetupClose{535, 1, 572, 35};
constexpr Rect kStart{499, 411, 568, 463};

// The game screen's board cells, by cell index, its buttons, and the tally's
// number areas: wins, ties, losses.
constexpr Rect kCells[9] = {{100, 62, 205, 166},  {206, 62, 305, 166},  {306, 62, 411, 166},
                            {100, 166, 205, 270}, {206, 166, 305, 270}, {306, 167, 411, 270},
                            {100, 270, 205, 379}, {206, 270, 305, 379}, {306, 270, 411, 379}};
constexpr Rect kRestart{443, 142, 560, 178};
constexpr Rect kNextGame{443, 213, 560, 249};
constexpr Rect kWins{106, 432, 144, 453};
constexpr Rect kTies{235, 432, 273, 453};
constexpr Rect kLosses{368, 432, 406, 453};

constexpr uint32_t kWhite = rgb(255, 255, 255);
constexpr uint32_t kBrightGreen = rgb(0, 255, 0);  // a hovered button's dashed outline
constexpr uint32_t kGreen = rgb(0, 170, 0);        // circles, selection frames
constexpr uint32_t kRed = rgb(170, 0, 0);          // crosses
constexpr uint32_t kGrey = rgb(224, 224, 224);     // white under the cell highlight
constexpr uint32_t kMaskedGreen = kGreen & kGrey;  // (0, 160, 0): a circle under the highlight
constexpr uint32_t kMaskedRed = kRed & kGrey;      // (160, 0, 0): a cross under the highlight
constexpr uint32_t kMagenta = rgb(170, 0, 170);    // the result banner

// --- Reading the screen -------------------------------------------------------

// The top pixel of a circle in the cell, in full or highlighted colour.
bool circleIn(const Picture& shot, int cell);
// The first pixel of a cross in the cell, in full or highlighted colour.
bool crossIn(const Picture& shot, int cell);
// The marks the screen shows, 'O' (circle), 'X' (cross) or '.' per cell, '?'
// when a cell shows both; "(no window)" for a shot smaller than the window.
std::string readBoard(const Picture& shot);

// Keeps the screenshot where a person can look at it, as noughts-name.png in
// the test's temporary folder; returns where.
std::string keep(const Picture& picture, const std::string& name);

// --- The program on its own display ---------------------------------------------

// What the private display is like: its screen (Xvfb's WIDTHxHEIGHTxDEPTH),
// the X resources a desktop would set, and settings ("NAME=value") for the
// program's environment.
struct Desktop {
    std::string screen = "1024x768x24";
    std::string resources;
    std::vector<std::string> environment;
};

// Starts Xvfb as desktop says and the program at path in directory on it,
// with the pointer parked in the screen's far corner, and finds the program's
// window; window stays 0 when the test is skipped (no Xvfb) or has failed.
void launchOn(const Desktop& desktop, const std::string& path, const std::string& directory,
              XServer& server, Process& program, Window& window);

// The game on a private display with the pointer parked outside where its
// window appears.
class DrivenGame : public ::testing::Test {
protected:
    // Starts Xvfb and the program at path in directory and finds its window;
    // window stays 0 when the test is skipped (no Xvfb) or has failed.
    void launch(const std::string& path, const std::string& directory,
                const Desktop& desktop = {});

    // Fails unless the program ends within timeoutMs with status 0; after
    // names what should have ended it.
    void expectExitWithStatusZero(int timeoutMs, const std::string& after);
    // Fails if the program wakes in 3 s of nothing happening, after 500 ms
    // for pending presents to finish.
    void expectNoContextSwitches();

    XServer server;
    Process program;
    Window window = 0;
};
