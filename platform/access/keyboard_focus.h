// The keyboard's way over a described screen: one set of rules for the desktop windows and the page.
//
// Tab and Shift+Tab go through the controls in reading order, the board being
// one stop (on the cell last focused there); the arrow keys, Home and End move
// within the board; Enter, keypad Enter and Space press the focused control,
// which the backend then sends as a left click at its centre: a motion
// there, the left button down, the left button up. Nothing here touches the
// window: the backends draw the focus ring, send the click and tell the
// screen readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"

// Windows' virtual-key codes of the keys the rules read (VK_TAB, ...),
// named apart from <windows.h>'s macros.
constexpr uint8_t kKeyTab = 9;
constexpr uint8_t kKeyReturn = 13;  // keypad Enter too, with the extended flag
constexpr uint8_t kKeySpace = 32;
constexpr uint8_t kKeyEnd = 35;
constexpr uint8_t kKeyHome = 36;
constexpr uint8_t kKeyLeft = 37;
constexpr uint8_t kKeyUp = 38;
constexpr uint8_t kKeyRight = 39;
constexpr uint8_t kKeyDown = 40;

constexpr int kNoFocus = -1;  // no control has the focus: the window itself

// A control as the focus rules keep it, strings copied.
struct FocusControl {
    int16_t kind = ControlButton;
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    std::string name;  // buttons and choices; "" for cells
    bool enabled = true;
    int16_t cell = -1;  // cells: 0 to 8, row by row
};

// What a key did.
struct FocusKeyResult {
    bool moved = false;    // the focus went to another control
    bool pressed = false;  // the focused control is to be clicked at (x, y)
    int16_t x = 0, y = 0;  // its centre, in window pixels
};

class KeyboardFocus {
public:
    // A new description. On the same screen with the same controls the focus
    // stays where it is, but for the computer's opening move: when it takes
    // the cell a new game put the focus on before the player has moved the
    // focus, the focus goes to an empty cell (the centre if empty, else the
    // first empty one in reading order). A new screen, or a new game on the
    // game screen, counts as a screen of its own (serial changes): after
    // Start, Restart and Next game the focus goes to the board, on an empty
    // cell chosen so; otherwise to the same control
    // when the new screen has it and it is available, else to the board, else
    // to the first available choice, else the first available control; none
    // where the screen has no controls (the black window, the welcome), and
    // none while no control has had it (a player of the mouse alone). True
    // when the focused control or the screen changed.
    bool follow(const ScreenDescription& description);

    // A key pressed (not released) with the focus on the screen now; shift is
    // whether Shift is held. Keys other than the layer's do nothing.
    FocusKeyResult keyDown(uint8_t virtualKey, bool shift);

    // A screen reader puts the focus on control index of the screen with that
    // serial; false (nothing changes) when that screen has gone or there is
    // no such control.
    bool focusOn(unsigned screenSerial, int index);

    // The focused control's index in the description, kNoFocus for none.
    int focused() const { return focused_; }
    // Counts the screens described; the controls of an older one have gone.
    unsigned serial() const { return serial_; }
    const std::vector<FocusControl>& controls() const { return controls_; }
    int16_t screen() const { return screen_; }
    // The board cell (0 to 8) that the board's Tab stop lands on.
    int boardCell() const { return boardCell_; }

    // The index of the next (forward) or previous Tab stop from the focus;
    // kNoFocus without controls.
    int nextStop(bool forward) const;

private:
    int cellIndex(int cell) const;  // the control of board cell 0 to 8; kNoFocus if none
    // The centre's control if it is enabled, else the first enabled cell's; kNoFocus for none.
    int emptyCell() const;
    int placeOnNewScreen(const std::vector<FocusControl>& before, int wasFocused, bool newGame) const;
    void setFocus(int index);

    int16_t screen_ = -1;
    std::vector<FocusControl> controls_;
    int focused_ = kNoFocus;
    int boardCell_ = 4;  // where the board's stop lands: the cell last focused there
    unsigned serial_ = 0;
    // The focus is on the cell a new game put it on, the computer is to open,
    // and the player has not moved the focus since.
    bool placedAtNewGame_ = false;
};

// The description's controls as the focus rules keep them.
std::vector<FocusControl> focusControlsOf(const ScreenDescription& description);
