// What the backends that show the screen description share: which descriptions to pass on, and the words for a cell and the status line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"

// Keeps the last description handed on. Most messages are motions that
// change nothing described and say nothing: passes is false for those, so a
// backend copies and shows only what changed.
class DescriptionFilter {
public:
    // True for the first description, one with an announcement, and one that
    // differs from the last that passed; it becomes the last.
    bool passes(const ScreenDescription& description);

private:
    ScreenDescription last_;
    bool described_ = false;
};

// How many of the description's controls are valid: controlCount within
// 0 to kMaxDescribedControls.
int describedCount(const ScreenDescription& description);

// A control's accessible name: a cell's place and content ("top middle,
// nought", in the words its moves are said in), any other control's own
// name. A cell without a place is named by its row and column.
std::string controlName(const DescribedControl& control);

// A cell's accessible name alone.
std::string cellLabel(const DescribedControl& cell);

// What the status reads: the result, whose move it is and the tally, each
// that is shown, as sentences ("You Win! Wins 1, ties 0, losses 0.").
std::string statusWords(const ScreenDescription& description);

// A description with its strings copied, for a screen-reader tree built on
// another thread than the game's: each control's name (controlName) and group,
// the status line's words (statusWords), all in UTF-8.
struct ControlCopy {
    DescribedControl control;  // its strings are not kept
    std::string name;
    std::string group;
};

struct DescriptionCopy {
    int16_t screen = DescribedBlack;
    unsigned serial = 0;  // the keyboard focus's count of screens (desktop_focus.h), where kept
    int focus = -1;       // the focused control's index, -1 for none
    std::vector<ControlCopy> controls;
    std::string status;
};

// The copy of description; serial and focus are left for the backend to set.
DescriptionCopy copyOf(const ScreenDescription& description);

// Whether a and b show the same screen (the same serial: a new game is a new
// screen) with the same kinds of controls in the same order: a tree then
// updates its controls in place rather than being built anew.
bool sameControls(const DescriptionCopy& a, const DescriptionCopy& b);
