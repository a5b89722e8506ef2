// What every backend's input messages share: the clamp to their 16-bit fields and waitForMessage's filter.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform.h"

// A position or wheel amount in a message's 16 bits, clamped.
inline int16_t toInt16(int value) {
    return static_cast<int16_t>(std::clamp(value, INT16_MIN, static_cast<int>(INT16_MAX)));
}

// Whether waitForMessage(filter) hands the message out: key messages for
// kMessageKey, every other kind for kMessageMouse.
inline bool passes(const InputMessage& message, int filter) {
    const bool isKey = message.kind == WM_KEYDOWN || message.kind == WM_KEYUP;
    return (filter & (isKey ? kMessageKey : kMessageMouse)) != 0;
}
