// The game's window as the real-window tests see it: a fixture that starts it on a private Xvfb,
// and screenshots kept for people. The layout is in layout.h, the player's steps in game_steps.h.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game_steps.h"

constexpr int kStartMs = 10000;  // the program's start under the sanitizers included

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
// serverOptions are more of Xvfb's arguments.
void launchOn(const Desktop& desktop, const std::string& path, const std::string& directory,
              XServer& server, Process& program, Window& window,
              const std::vector<std::string>& serverOptions = {});

// The game on a private display with the pointer parked outside where its
// window appears.
class DrivenGame : public ::testing::Test {
protected:
    // Starts Xvfb and the program at path in directory and finds its window;
    // window stays 0 and player empty when the test is skipped (no Xvfb) or
    // has failed.
    void launch(const std::string& path, const std::string& directory,
                const Desktop& desktop = {}, const std::vector<std::string>& serverOptions = {});

    // Fails unless the program ends within timeoutMs with status 0; after
    // names what should have ended it.
    void expectExitWithStatusZero(int timeoutMs, const std::string& after);
    // Fails if the program wakes in 3 s of nothing happening, after 500 ms
    // for pending presents to finish.
    void expectNoContextSwitches();

    // Fails unless the step reached its screen, naming what did not show and
    // keeping the screenshot.
    void expectReached(bool step);

    XServer server;
    Process program;
    Window window = 0;
    std::unique_ptr<Player> player;  // plays the window once it is found
};
