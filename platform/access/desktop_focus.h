// The desktop windows' one keyboard focus (keyboard_focus.h), shared by the game thread, the window thread and the accessibility thread, and its ring.
//
// The ring shows from the first key that moves the focus or presses a
// control until the next mouse movement or button, so a player who only uses
// the mouse never sees it. Every call takes the record's own lock.
#pragma once

#include <cstdint>

#include "access/keyboard_focus.h"
#include "platform.h"

// Where the focus is: the screen's serial and the control's index in its
// description (kNoFocus for none).
struct FocusPlace {
    unsigned serial = 0;
    int index = kNoFocus;
};

struct FollowResult {
    FocusPlace place;
    bool moved = false;  // the focus or the screen changed
    // The computer is to open a game that a key or a screen reader started:
    // the backend queues one motion where the game's pointer is
    // (window/input_queue.h: queueNudge), so that the computer's move comes
    // at once instead of at the player's next input.
    bool nudge = false;
};

// Game thread, for each description passed on.
FollowResult followDescription(const ScreenDescription& description);

// The backend's notices, each called from the thread that made the change:
// the keyboard moved the focus (the screen readers follow), and the ring may
// have moved or gone (a present is due).
struct FocusNotices {
    void (*keyboardMoved)(FocusPlace place) = nullptr;
    void (*ringChanged)() = nullptr;
};
// Game thread, in openWindow: the notices. The backend also puts
// focusKeyTaken on its input queue (window/input_queue.h: setKeyTaken).
void startKeyboardLayer(FocusNotices notices);

// Game thread, as waitForMessage takes a key message: a key down moves the
// focus, or presses the focused control: then after holds a motion to its
// centre, the left button down and up there, and 3 is returned. A key with
// Ctrl held, and an auto-repeated Enter or Space, do nothing.
int focusKeyTaken(const InputMessage& key, InputMessage* after);

// Accessibility thread: a screen reader puts the focus on control index of
// the screen serial; false when that screen has gone.
bool focusFromScreenReader(unsigned serial, int index);

// Whether serial is still the screen shown (an action on an older one's
// control does nothing).
bool focusScreenIs(unsigned serial);

// Window thread: the screen reader's click is made now: the computer's
// opening move is to follow at once (see FollowResult::nudge).
void focusPressedByScreenReader();

FocusPlace focusPlace();

// The ring's rectangle (the focused control's, in window pixels, edges
// inclusive) when it shows.
struct FocusRing {
    bool shown = false;
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const FocusRing& other) const {
        return shown == other.shown && (!shown || (left == other.left && top == other.top &&
                                                   right == other.right && bottom == other.bottom));
    }
    bool operator!=(const FocusRing& other) const { return !(*this == other); }
};
FocusRing focusRing();

// Window thread: the mouse moved or a button was used; the ring goes. True
// when it showed until now.
bool focusMouseUsed();

// The ring's band around the control, from kRingInside to kRingOutside
// pixels outside its edge: clear of the hover outline on the edge and of the
// selection frame one pixel out.
constexpr int kRingInside = 2;
constexpr int kRingOutside = 6;

// The ring drawn over a picture of width x height pixels: pixel(x, y, colour)
// for each of its pixels, in the same order every time, scale pixels per
// window pixel, clipped to the picture. Yellow, three window pixels wide, on
// a black edge inside and out, around the control and clear of its hover
// outline and selection frame.
template <typename SetPixel>
void forEachRingPixel(const FocusRing& ring, int width, int height, int scale, SetPixel pixel) {
    if (!ring.shown) return;
    for (int grow = kRingInside; grow <= kRingOutside; ++grow) {
        const uint32_t colour = grow == kRingInside || grow == kRingOutside ? rgb(0, 0, 0) : rgb(255, 255, 0);
        const int left = ring.left - grow, top = ring.top - grow;
        const int right = ring.right + grow, bottom = ring.bottom + grow;
        for (int wy = top; wy <= bottom; ++wy)
            for (int wx = left; wx <= right; ++wx) {
                if (wy != top && wy != bottom && wx != left && wx != right) {
                    wx = right - 1;
                    continue;
                }
                for (int sy = wy * scale; sy < (wy + 1) * scale; ++sy)
                    for (int sx = wx * scale; sx < (wx + 1) * scale; ++sx)
                        if (sx >= 0 && sy >= 0 && sx < width && sy < height) pixel(sx, sy, colour);
            }
    }
}
