// A program on the SDL backend that echoes every input message and draws on command keys.
//
// One line per message: "kind x y keyCode scanCode ctrl shift left middle right extended
// previousDown wheel" (kind in hex). Key-downs of these keys also act, each
// answered by a line naming what was done:
//   Escape  closes the window and ends with status 0 ("closed");
//   S       sleeps 1500 ms on the game thread ("awake");
//   F       fills the window red outside a batch ("filled");
//   B       fills it green inside a batch and holds the batch open, echoing
//           messages, until E is pressed ("batch" once filled, "ended" after
//           endBatch);
//   D       fills it blue in one batch, then at once begins another that fills
//           the top half yellow and holds it open until E is pressed
//           ("second" once filled, "ended" after endBatch).
// A batch is held for as long as the test needs to look, however slow the
// machine, and ends when the test says so.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"

namespace {

void say(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

void print(const InputMessage& m) {
    std::printf("%x %d %d %d %d %d %d %d %d %d %d %d %d\n", m.kind, m.x, m.y, m.keyCode, m.scanCode,
                m.ctrl, m.shift, m.leftButton, m.middleButton, m.rightButton, m.extended,
                m.previousDown, m.wheel);
    std::fflush(stdout);
}

// The probe's screen: the choices "Easy" (chosen at first) and "Hard" of the
// row "Difficulty", the button "Start", and the nine cells of a board.
struct ProbeScreen {
    bool hard = false;
    int16_t cells[9] = {};
    int presses = 0;  // of Start
};
ProbeScreen probeScreen;

constexpr int16_t kCellLeft = 300, kCellTop = 60, kCellSize = 60;

bool inside(const DescribedControl& control, int x, int y) {
    return x >= control.left && x <= control.right && y >= control.top && y <= control.bottom;
}

// The description of probeScreen; a release at (x, y) acts on it first.
void describeProbeScreen(int x, int y, bool released) {
    ScreenDescription d;
    d.screen = DescribedSetup;
    auto add = [&d](int16_t kind, int left, int top, int right, int bottom, const char* name) {
        DescribedControl& c = d.controls[d.controlCount++];
        c.kind = kind;
        c.left = static_cast<int16_t>(left);
        c.top = static_cast<int16_t>(top);
        c.right = static_cast<int16_t>(right);
        c.bottom = static_cast<int16_t>(bottom);
        c.name = name;
        return &c;
    };
    DescribedControl* easy = add(ControlChoice, 40, 60, 139, 99, "Easy");
    DescribedControl* hard = add(ControlChoice, 40, 110, 139, 149, "Hard");
    easy->group = hard->group = "Difficulty";
    DescribedControl* start = add(ControlButton, 400, 400, 499, 439, "Start");
    DescribedControl* cells[9];
    for (int k = 0; k < 9; ++k) {
        const int left = kCellLeft + k % 3 * kCellSize, top = kCellTop + k / 3 * kCellSize;
        cells[k] = add(ControlCell, left, top, left + kCellSize - 2, top + kCellSize - 2, "");
        cells[k]->row = static_cast<int16_t>(k / 3 + 1);
        cells[k]->column = static_cast<int16_t>(k % 3 + 1);
    }
    if (released) {
        if (inside(*easy, x, y) && probeScreen.hard) {
            probeScreen.hard = false;
            std::snprintf(d.announcement, sizeof d.announcement, "Easy chosen");
        } else if (inside(*hard, x, y) && !probeScreen.hard) {
            probeScreen.hard = true;
            std::snprintf(d.announcement, sizeof d.announcement, "Hard chosen");
        } else if (inside(*start, x, y)) {
            std::snprintf(d.announcement, sizeof d.announcement, "Start pressed %d",
                          ++probeScreen.presses);
        }
        for (int k = 0; k < 9; ++k)
            if (inside(*cells[k], x, y) && probeScreen.cells[k] == CellEmpty) {
                probeScreen.cells[k] = CellNought;
                std::snprintf(d.announcement, sizeof d.announcement, "Nought at row %d, column %d",
                              k / 3 + 1, k % 3 + 1);
            }
    }
    easy->chosen = !probeScreen.hard;
    hard->chosen = probeScreen.hard;
    for (int k = 0; k < 9; ++k) cells[k]->content = probeScreen.cells[k];
    d.toMove = "Your move";
    d.tallyShown = true;
    d.wins = 1;
    d.ties = 2;
    d.losses = 3;
    std::snprintf(d.tallyWords, sizeof d.tallyWords, "Wins 1, ties 2, losses 3");
    describeScreen(&d);
}

// Echoes messages until E is pressed: the open batch ends only when the test
// has seen what it needs.
void holdUntilE() {
    for (;;) {
        const InputMessage message = waitForMessage(kMessageMouse | kMessageKey);
        print(message);
        if (message.kind == WM_KEYDOWN && !message.previousDown && message.keyCode == 'E') return;
    }
}

void fillWindow(uint32_t color, int bottom) {
    setFillColor(color);
    fillRectangle(0, 0, 573, bottom);
}

}  // namespace

int main() {
    openWindow(574, 468, 0);
    // The backend's own tests read every message a key makes: without a
    // described screen no key moves a focus or presses a control.
    const char* undescribed = std::getenv("PROBE_UNDESCRIBED");
    const bool describes = undescribed == nullptr || std::strcmp(undescribed, "1") != 0;
    if (describes) describeProbeScreen(0, 0, false);
    say("open");
    for (;;) {
        const InputMessage message = waitForMessage(kMessageMouse | kMessageKey);
        print(message);
        if (describes && message.kind == WM_LBUTTONUP) describeProbeScreen(message.x, message.y, true);
        if (message.kind != WM_KEYDOWN || message.previousDown) continue;
        switch (message.keyCode) {
            case VK_ESCAPE:
                closeWindow();
                say("closed");
                return 0;
            case 'S':
                sleepMilliseconds(1500);
                say("awake");
                break;
            case 'F':
                fillWindow(rgb(170, 0, 0), 467);
                say("filled");
                break;
            case 'B':
                beginBatch();
                fillWindow(rgb(0, 170, 0), 467);
                say("batch");
                holdUntilE();
                endBatch();
                say("ended");
                break;
            case 'D':
                beginBatch();
                fillWindow(rgb(0, 0, 170), 467);
                endBatch();
                beginBatch();
                fillWindow(rgb(255, 255, 0), 233);
                say("second");
                holdUntilE();
                endBatch();
                say("ended");
                break;
            default: break;
        }
    }
}
