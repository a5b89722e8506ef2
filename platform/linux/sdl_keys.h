// The SDL2 backend's keys as Windows numbers them: virtual-key code, scan code and extended flag.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

// What a key message carries of one key.
struct KeyCodes {
    uint8_t virtualKey = 0;  // 0: the key means nothing Windows has a code for
    uint8_t scanCode = 0;    // set 1; 0 for a key Windows' keyboards lack
    bool extended = false;
};

// The codes of the physical key at position that types sym (what SDL reads
// from the current layout for the key without modifiers). The scan code and
// the extended flag are the position's, as a US keyboard has them. The
// virtual-key code is what the key means, as Windows' layouts give it: a
// letter's or digit's code to the key that types it, wherever the layout puts
// it; a key the layout makes Escape, Tab, an arrow or any other key that types
// no character gets that key's code (the Caps Lock key of "caps:escape" is
// VK_ESCAPE); US punctuation by what it types; everything else (other
// characters, keys without a meaning) by position. SDL keeps the number row's
// keys digits on every layout, as Windows' layouts do.
KeyCodes keyCodesOf(SDL_Scancode position, SDL_Keycode sym);
