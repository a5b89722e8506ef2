// libFuzzer target: a stream of input messages through the whole program on the headless backend.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sanitizer/lsan_interface.h>

#include "app/program.h"
#include "headless/headless.h"
#include "platform.h"
#include "rules/board.h"
#include "screens/board_view.h"
#include "screens/button.h"
#include "screens/scoreboard.h"
#include "screens/current_message.h"
#include "tests/game_state.h"
#include "core/text.h"

// The input is a sequence of 9-byte records, one message each; a short tail
// is ignored, and so is everything past kMaxMessages records:
//   0     kind: kKinds[byte % 18]
//   1-2   x, little-endian v: odd v is the int16 v itself (anywhere, negative
//         included); even v is (v >> 1) % 620 - 23, in and around the window
//   3-4   y, the same with (v >> 1) % 512 - 22
//   5     keyCode; 27 (Escape) only when byte 6 is 1, Escape's scan code,
//         otherwise it stands for 91, so that Escape stays rare
//   6     scanCode
//   7     flags, bit 0 up: ctrl, shift, leftButton, middleButton,
//         rightButton, extended, previousDown
//   8     wheel: the signed byte times 15
// The program runs the messages and ends with the Escape presses of a script
// that has run out.

namespace {

constexpr size_t kRecordBytes = 9;
constexpr size_t kMaxMessages = 200;  // the setup screen reads its picture for every message

// Every message kind of platform.h, motion and left presses three times, and
// numbers the window never sends.
constexpr uint16_t kKinds[18] = {
    WM_MOUSEMOVE,   WM_MOUSEMOVE,  WM_MOUSEMOVE,   WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDOWN,
    WM_LBUTTONUP,   WM_RBUTTONDOWN, WM_RBUTTONUP,  WM_MBUTTONDOWN, WM_MBUTTONUP,   WM_MOUSEWHEEL,
    WM_KEYDOWN,     WM_KEYUP,      0x0203,         0x0104,         0x0000,         0xFFFF};

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "messages_fuzzer: %s\n", what);
    std::abort();
}

int16_t position(const uint8_t* bytes, int span, int offset) {
    const uint16_t v = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    if (v & 1) return static_cast<int16_t>(v);
    return static_cast<int16_t>((v >> 1) % span - offset);
}

InputMessage decode(const uint8_t* r) {
    InputMessage m;
    m.kind = kKinds[r[0] % 18];
    m.x = position(r + 1, 620, 23);
    m.y = position(r + 3, 512, 22);
    m.scanCode = r[6];
    m.keyCode = r[5] == VK_ESCAPE && m.scanCode != 1 ? 91 : r[5];
    m.ctrl = r[7] & 1;
    m.shift = r[7] & 2;
    m.leftButton = r[7] & 4;
    m.middleButton = r[7] & 8;
    m.rightButton = r[7] & 16;
    m.extended = r[7] & 32;
    m.previousDown = r[7] & 64;
    m.wheel = static_cast<int16_t>(static_cast<int8_t>(r[8]) * 15);
    return m;
}

// The board holds only marks, and no counter of the tally is below zero
// (a game is taken off only after it was counted).
void checkState() {
    for (int i = 0; i < 9; ++i) {
        const Mark mark = cellAt(i);
        require(mark == MarkNone || mark == MarkCircle || mark == MarkCross,
                "the board holds a value that is no mark");
    }
    require(scoreBoard.wins >= 0 && scoreBoard.losses >= 0 && scoreBoard.ties >= 0,
            "a counter of the tally is negative");
}

}  // namespace

// fontconfig (2.14.1) loses a few hundred bytes once per process while it
// parses its configuration, on the first text drawn: that text is drawn here,
// with its allocations exempt from leak checks, before any input runs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    __lsan_disable();
    Canvas scratch;
    canvasResize(scratch, 40, 20);
    scratch.state.textFace = L"\u5b8b\u4f53";
    canvasDrawText(scratch, L"0", 0, 0, 40, 20, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    __lsan_enable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    resetGameGlobals();
    size_t messages = 0;
    for (size_t at = 0; at + kRecordBytes <= size && messages < kMaxMessages; at += kRecordBytes) {
        headlessQueue(decode(data + at));
        ++messages;
    }

    // The program seeds rand from the clock; the first wait comes after that
    // and before any draw, so the run is reseeded there from the input.
    uint32_t seed = 2166136261u;
    for (size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 16777619u;
    headlessOnWait([seed] {
        if (headlessCounters().waits == 1) std::srand(seed);
        checkState();
    });

    require(runProgram() == 0, "the program returned non-zero");
    checkState();
    const HeadlessCounters& counters = headlessCounters();
    require(counters.windowsOpened == 1 && counters.windowsClosed == 1,
            "the window was not opened and closed once");
    require(counters.batchesBegun == counters.batchesEnded, "a batch was left open");
    require(headlessRunOut() <= 2, "the program went on past the end of its script");
    require(headlessWindow().width == 574 && headlessWindow().height == 468,
            "the window changed its size");
    resetGameGlobals();
    return 0;
}
