// The keyboard's way over a described screen: Tab stops, the board's arrows, the press, where the focus goes on a new screen.
#include "access/keyboard_focus.h"

#include "access/screen_description.h"

std::vector<FocusControl> focusControlsOf(const ScreenDescription& description) {
    std::vector<FocusControl> controls;
    for (int k = 0; k < describedCount(description); ++k) {
        const DescribedControl& c = description.controls[k];
        FocusControl control;
        control.kind = c.kind;
        control.left = c.left;
        control.top = c.top;
        control.right = c.right;
        control.bottom = c.bottom;
        control.enabled = c.enabled;
        if (c.kind == ControlCell)
            control.cell = static_cast<int16_t>((c.row - 1) * 3 + (c.column - 1));
        else
            control.name = c.name != nullptr ? c.name : "";
        controls.push_back(std::move(control));
    }
    return controls;
}

namespace {

bool sameControl(const FocusControl& a, const FocusControl& b) {
    return a.kind == b.kind && a.cell == b.cell && a.name == b.name;
}

bool sameSet(const std::vector<FocusControl>& a, const std::vector<FocusControl>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (!sameControl(a[k], b[k])) return false;
    return true;
}

}  // namespace

int KeyboardFocus::cellIndex(int cell) const {
    for (size_t k = 0; k < controls_.size(); ++k)
        if (controls_[k].kind == ControlCell && controls_[k].cell == cell) return static_cast<int>(k);
    return kNoFocus;
}

int KeyboardFocus::emptyCell() const {
    const int centre = cellIndex(4);
    if (centre != kNoFocus && controls_[static_cast<size_t>(centre)].enabled) return centre;
    for (size_t k = 0; k < controls_.size(); ++k)
        if (controls_[k].kind == ControlCell && controls_[k].enabled) return static_cast<int>(k);
    return kNoFocus;
}

int KeyboardFocus::placeOnNewScreen(const std::vector<FocusControl>& before, int wasFocused,
                                    bool newGame) const {
    // Until a key or a screen reader gives a control the focus, none has it,
    // whatever the screen: a player of the mouse alone never has one.
    if (controls_.empty() || wasFocused == kNoFocus) return kNoFocus;
    const int board = cellIndex(boardCell_);
    if (newGame) {
        const int empty = emptyCell();
        if (empty != kNoFocus) return empty;
        if (board != kNoFocus) return board;
    }
    if (wasFocused >= 0 && wasFocused < static_cast<int>(before.size()))
        for (size_t k = 0; k < controls_.size(); ++k)
            if (controls_[k].enabled && sameControl(controls_[k], before[static_cast<size_t>(wasFocused)]))
                return static_cast<int>(k);
    if (board != kNoFocus) return board;
    for (int16_t kind : {ControlChoice, ControlButton, ControlCell})
        for (size_t k = 0; k < controls_.size(); ++k)
            if (controls_[k].kind == kind && controls_[k].enabled) return static_cast<int>(k);
    return 0;
}

void KeyboardFocus::setFocus(int index) {
    focused_ = index;
    if (index >= 0 && controls_[static_cast<size_t>(index)].kind == ControlCell)
        boardCell_ = controls_[static_cast<size_t>(index)].cell;
}

bool KeyboardFocus::follow(const ScreenDescription& description) {
    std::vector<FocusControl> now = focusControlsOf(description);
    const bool sameScreen = description.screen == screen_ && !description.newGame && sameSet(now, controls_);
    if (sameScreen) {
        controls_ = std::move(now);  // places and states may change; the set does not
        const int was = focused_;
        // The computer's opening took the cell that the new game put the
        // focus on: the focus goes to an empty one, as the player has not
        // moved it yet.
        if (placedAtNewGame_ && focused_ >= 0 && !controls_[static_cast<size_t>(focused_)].enabled) {
            const int empty = emptyCell();
            if (empty != kNoFocus) setFocus(empty);
        }
        placedAtNewGame_ = placedAtNewGame_ && description.computerMoveDue;
        return focused_ != was;
    }
    std::vector<FocusControl> before = std::move(controls_);
    controls_ = std::move(now);
    screen_ = description.screen;
    ++serial_;
    if (description.newGame) boardCell_ = 4;
    setFocus(placeOnNewScreen(before, focused_, description.newGame));
    placedAtNewGame_ = description.newGame && description.computerMoveDue && focused_ >= 0 &&
                       controls_[static_cast<size_t>(focused_)].kind == ControlCell;
    return true;
}

int KeyboardFocus::nextStop(bool forward) const {
    const int count = static_cast<int>(controls_.size());
    if (count == 0) return kNoFocus;
    // The stops: every control but the cells, and the board once, where its first cell is.
    const auto stopOf = [&](int k) {
        if (controls_[static_cast<size_t>(k)].kind != ControlCell) return k;
        return cellIndex(boardCell_) != kNoFocus ? cellIndex(boardCell_) : k;
    };
    const auto isStop = [&](int k) {
        return controls_[static_cast<size_t>(k)].kind != ControlCell || k == 0 ||
               controls_[static_cast<size_t>(k - 1)].kind != ControlCell;
    };
    // Where the focus is, as a position in reading order; before the first
    // control when there is none.
    int from = focused_;
    if (from >= 0 && controls_[static_cast<size_t>(from)].kind == ControlCell)
        while (from > 0 && controls_[static_cast<size_t>(from - 1)].kind == ControlCell) --from;
    int k = from;
    for (int step = 0; step < count; ++step) {
        if (k < 0) k = forward ? 0 : count - 1;
        else k = (k + (forward ? 1 : count - 1)) % count;
        if (isStop(k)) return stopOf(k);
    }
    return focused_;
}

FocusKeyResult KeyboardFocus::keyDown(uint8_t virtualKey, bool shift) {
    FocusKeyResult result;
    if (controls_.empty()) return result;
    const int was = focused_;
    if (virtualKey == kKeyTab) {
        setFocus(nextStop(!shift));
    } else if (virtualKey == kKeyReturn || virtualKey == kKeySpace) {
        if (focused_ < 0) return result;
        const FocusControl& control = controls_[static_cast<size_t>(focused_)];
        if (!control.enabled) return result;
        result.pressed = true;
        result.x = static_cast<int16_t>((control.left + control.right) / 2);
        result.y = static_cast<int16_t>((control.top + control.bottom) / 2);
        return result;
    } else if (focused_ >= 0 && controls_[static_cast<size_t>(focused_)].kind == ControlCell) {
        const int cell = controls_[static_cast<size_t>(focused_)].cell;
        int row = cell / 3, column = cell % 3;
        switch (virtualKey) {
            case kKeyLeft: column = column > 0 ? column - 1 : 0; break;
            case kKeyRight: column = column < 2 ? column + 1 : 2; break;
            case kKeyUp: row = row > 0 ? row - 1 : 0; break;
            case kKeyDown: row = row < 2 ? row + 1 : 2; break;
            case kKeyHome: column = 0; break;
            case kKeyEnd: column = 2; break;
            default: return result;
        }
        const int target = cellIndex(row * 3 + column);
        if (target != kNoFocus) setFocus(target);
    }
    result.moved = focused_ != was;
    if (result.moved) placedAtNewGame_ = false;
    return result;
}

bool KeyboardFocus::focusOn(unsigned screenSerial, int index) {
    if (screenSerial != serial_ || index < 0 || index >= static_cast<int>(controls_.size())) return false;
    // Focus put again where it is (the page's element taking the focus the
    // rules gave it) is no move of the player's.
    if (index != focused_) placedAtNewGame_ = false;
    setFocus(index);
    return true;
}
