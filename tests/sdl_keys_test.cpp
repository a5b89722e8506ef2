// The SDL2 backend's keys against Windows' codes: a key's position and what the layout makes it type.
#include <gtest/gtest.h>

#include "linux/sdl_keys.h"

namespace {

// Runs a table of keys through keyCodesOf, which takes a key's physical position and the symbol
// the layout gives it, and compares the virtual key, the scan code and the extended flag with the
// expected Windows codes. Rows whose position and symbol belong to different keys show which input
// decides which output. The row's name is attached to each expectation, and a failing row does not
// stop the loop, so one run reports the whole table.
struct KeyCase {
    const char* name;
    // Decides the scan code whatever the key types: position Q gives 0x10 both when it types a and
    // when it types an apostrophe.
    SDL_Scancode position;
    SDL_Keycode sym;  // what the layout makes the key type
    // Follows the symbol where that has a code of its own, else the position: sharp s on the minus
    // key falls back to 0xBD. It is 0 for a key with no code.
    uint8_t virtualKey;
    uint8_t scanCode;
    // Tells apart keys that otherwise give the same codes as another key. The right Shift needs no
    // flag, since its scan code is its own.
    bool extended;
};

// Codes as Windows' own layouts give them for the same keys.
const KeyCase kCases[] = {
    {"a letter on a US keyboard", SDL_SCANCODE_A, SDLK_a, 'A', 0x1E, false},
    {"A on AZERTY's Q key: the letter's code, the key's scan code", SDL_SCANCODE_Q, SDLK_a, 'A', 0x10, false},
    {"Z on QWERTZ's Y key", SDL_SCANCODE_Y, SDLK_z, 'Z', 0x15, false},
    {"a digit of the number row", SDL_SCANCODE_1, SDLK_1, '1', 0x02, false},
    {"zero, last of the row", SDL_SCANCODE_0, SDLK_0, '0', 0x0B, false},
    {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0x1B, 0x01, false},
    {"caps:escape: Caps Lock that means Escape", SDL_SCANCODE_CAPSLOCK, SDLK_ESCAPE, 0x1B, 0x3A, false},
    {"a layout's Enter on the space bar", SDL_SCANCODE_SPACE, SDLK_RETURN, 0x0D, 0x39, false},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0x09, 0x0F, false},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0x08, 0x0E, false},
    {"Delete, an extended key", SDL_SCANCODE_DELETE, SDLK_DELETE, 0x2E, 0x53, true},
    {"an arrow, extended", SDL_SCANCODE_LEFT, SDLK_LEFT, 0x25, 0x4B, true},
    {"the right Ctrl: the left's code, extended", SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0x11, 0x1D, true},
    {"the right Shift is not extended", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0x10, 0x36, false},
    {"the keypad's Enter: Enter's code, extended", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0x0D, 0x1C, true},
    {"a keypad digit", SDL_SCANCODE_KP_7, SDLK_KP_7, 0x67, 0x47, false},
    {"a function key", SDL_SCANCODE_F12, SDLK_F12, 0x7B, 0x58, false},
    {"US punctuation where it stands", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0xBA, 0x27, false},
    {"US punctuation by what it types: German minus", SDL_SCANCODE_SLASH, SDLK_MINUS, 0xBD, 0x35, false},
    {"Dvorak's apostrophe on the Q key", SDL_SCANCODE_Q, SDLK_QUOTE, 0xDE, 0x10, false},
    {"another character by position: German sharp s", SDL_SCANCODE_MINUS, 0xDF, 0xBD, 0x0C, false},
    {"the hash key of ISO keyboards", SDL_SCANCODE_NONUSHASH, SDLK_HASH, 0xDC, 0x2B, false},
    {"the extra key of ISO keyboards", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, 0xE2, 0x56, false},
    {"a key Windows' keyboards lack", SDL_SCANCODE_F13, SDLK_F13, 0, 0, false},
    {"a key without a meaning or a position", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0, 0, false},
};

TEST(SdlKeys, CodesAsWindowsLayoutsGiveThem) {
    for (const KeyCase& c : kCases) {
        const KeyCodes codes = keyCodesOf(c.position, c.sym);
        EXPECT_EQ(codes.virtualKey, c.virtualKey) << c.name;
        EXPECT_EQ(codes.scanCode, c.scanCode) << c.name;
        EXPECT_EQ(codes.extended, c.extended) << c.name;
    }
}

}  // namespace
