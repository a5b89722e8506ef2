// The desktop windows' one keyboard focus and its ring, under one lock for the game, window and accessibility threads.
#include "access/desktop_focus.h"

#include <mutex>

namespace {

// Guards focus, ringShown and pressedWithoutMouse together. It is not recursive, so code already
// holding it must not call a function here that locks it.
std::mutex focusMutex;
KeyboardFocus focus;
bool ringShown = false;
// The last press came from a key or a screen reader, not from the mouse.
bool pressedWithoutMouse = false;

FocusNotices notices;

// The caller must hold focusMutex, so that serial and index belong to the same screen.
FocusPlace placeNow() { return {focus.serial(), focus.focused()}; }

}  // namespace

FollowResult followDescription(const ScreenDescription& description) {
    std::lock_guard<std::mutex> lock(focusMutex);
    FollowResult result;
    result.moved = focus.follow(description);
    result.place = placeNow();
    // The press stays remembered across descriptions until a computer move is due, then is cleared
    // so that one press gives one nudge.
    if (description.computerMoveDue && pressedWithoutMouse) {
        result.nudge = true;
        pressedWithoutMouse = false;
    }
    return result;
}

void startKeyboardLayer(FocusNotices given) {
    notices = given;
}

int focusKeyTaken(const InputMessage& key, InputMessage* after) {
    if (key.kind != WM_KEYDOWN || key.ctrl) return 0;
    FocusKeyResult result;
    FocusPlace place;
    {
        std::lock_guard<std::mutex> lock(focusMutex);
        // A held Enter or Space would otherwise click again at each repeat; Tab and the arrows may
        // repeat.
        if (key.previousDown && (key.keyCode == kKeyReturn || key.keyCode == kKeySpace)) return 0;
        result = focus.keyDown(key.keyCode, key.shift);
        if (!result.moved && !result.pressed) return 0;
        ringShown = true;
        if (result.pressed) pressedWithoutMouse = true;
        place = placeNow();
    }
    // The notices run after the lock is released, so one that calls focusPlace or focusRing does
    // not deadlock.
    if (result.moved && notices.keyboardMoved != nullptr) notices.keyboardMoved(place);
    if (notices.ringChanged != nullptr) notices.ringChanged();
    if (!result.pressed) return 0;
    InputMessage click = key;
    // The click keeps the key's other fields, such as shift. after needs room for three messages.
    click.keyCode = click.scanCode = 0;
    click.extended = click.previousDown = false;
    // The centre from keyDown, halves dropped: edges 100 and 141 give 120.
    click.x = result.x;
    click.y = result.y;
    click.kind = WM_MOUSEMOVE;
    after[0] = click;
    click.kind = WM_LBUTTONDOWN;
    click.leftButton = true;
    after[1] = click;
    click.kind = WM_LBUTTONUP;
    click.leftButton = false;
    after[2] = click;
    return 3;
}

bool focusFromScreenReader(unsigned serial, int index) {
    std::lock_guard<std::mutex> lock(focusMutex);
    return focus.focusOn(serial, index);
}

bool focusScreenIs(unsigned serial) {
    std::lock_guard<std::mutex> lock(focusMutex);
    return focus.serial() == serial;
}

void focusPressedByScreenReader() {
    std::lock_guard<std::mutex> lock(focusMutex);
    pressedWithoutMouse = true;
}

FocusPlace focusPlace() {
    std::lock_guard<std::mutex> lock(focusMutex);
    return placeNow();
}

FocusRing focusRing() {
    std::lock_guard<std::mutex> lock(focusMutex);
    FocusRing ring;
    const int index = focus.focused();
    // ringShown can stay true on a screen without focus, so the index is checked too before it is
    // used.
    if (!ringShown || index < 0) return ring;
    const FocusControl& control = focus.controls()[static_cast<size_t>(index)];
    ring.shown = true;
    ring.left = control.left;
    ring.top = control.top;
    ring.right = control.right;
    ring.bottom = control.bottom;
    return ring;
}

bool focusMouseUsed() {
    std::lock_guard<std::mutex> lock(focusMutex);
    // Read before the flag is cleared, or the result would be false every time.
    const bool wasShown = ringShown && focus.focused() >= 0;
    ringShown = false;
    pressedWithoutMouse = false;
    return wasShown;
}
