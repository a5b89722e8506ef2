// Shared helpers for the headless tests: messages, a fresh game state, pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board_text.h"
#include "game_state.h"
#include "headless/headless.h"
#include "platform.h"
#include "rules/board.h"
#include "screens/board_view.h"
#include "screens/button.h"
#include "screens/scoreboard.h"
#include "screens/current_message.h"

inline InputMessage mouse(uint16_t kind, int x, int y) {
    InputMessage message;
    message.kind = kind;
    message.x = static_cast<int16_t>(x);
    message.y = static_cast<int16_t>(y);
    return message;
}
inline InputMessage moveTo(int x, int y) { return mouse(WM_MOUSEMOVE, x, y); }
inline InputMessage pressAt(int x, int y) { return mouse(WM_LBUTTONDOWN, x, y); }
inline InputMessage releaseAt(int x, int y) { return mouse(WM_LBUTTONUP, x, y); }
inline InputMessage key(uint16_t kind, uint8_t code) {
    InputMessage message;
    message.kind = kind;
    message.keyCode = code;
    return message;
}

inline uint32_t windowPixel(int x, int y) { return canvasReadPixel(headlessWindow(), x, y); }

inline std::string colorName(uint32_t color) {
    char text[32];
    std::snprintf(text, sizeof text, "(%u, %u, %u)", color & 0xFF, (color >> 8) & 0xFF,
                  (color >> 16) & 0xFF);
    return text;
}

// Every global of the game back to its state at program start, and an open
// 574 x 468 headless window as the working target.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameGlobals();
        openWindow(574, 468, 0);
    }
    void TearDown() override { headlessReset(); }

    // Places marks from a picture of the board: 'O', 'X', or '.' for empty.
    static void setBoard(const char* cells) { setBoardFromText(cells); }
    static std::string boardText() { return boardAsText(); }
};

// The picture at path, as loadImage reads it.
inline std::vector<uint32_t> picturePixels(const char* path) {
    IMAGE picture;
    loadImage(&picture, path, 0, 0);
    return picture.canvas->pixels;
}

// True when every pixel of the window equals the picture at path (a missing
// picture counts as an all-black window).
inline bool windowIsPicture(const char* path) {
    std::vector<uint32_t> picture = picturePixels(path);
    const std::vector<uint32_t>& window = headlessWindow().pixels;
    if (picture.empty()) return window == std::vector<uint32_t>(window.size(), 0);
    return picture == window;
}

inline bool windowIsBlack() {
    const std::vector<uint32_t>& window = headlessWindow().pixels;
    return window == std::vector<uint32_t>(window.size(), 0);
}
