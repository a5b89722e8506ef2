// The game's window as the real-window tests see it: its colours, its board read from a
// screenshot, and a fixture that starts it on a private Xvfb. The layout is in layout.h.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "layout.h"
#include "x_harness.h"

constexpr int kStartMs = 10000;  // the program's start under the sanitizers included

// --- Colours -------------------------------------------------------------------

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

// The game on a private display with the pointer parked outside where its
// window appears.
class DrivenGame : public ::testing::Test {
protected:
    // Starts Xvfb and the program at path in directory and finds its window;
    // window stays 0 when the test is skipped (no Xvfb) or has failed.
    void launch(const std::string& path, const std::string& directory);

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
