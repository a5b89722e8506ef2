// A program on the SDL backend that echoes every input message and draws on command keys.
//
// One line per message: "kind x y keyCode scanCode ctrl shift left middle right extended
// previousDown wheel" (kind in hex). Key-downs of these keys also act, each
// answered by a line naming what was done:
//   Escape  closes the window and ends with status 0 ("closed");
//   S       sleeps 1500 ms on the game thread ("awake");
//   F       fills the window red outside a batch ("filled");
//   B       fills it green inside a batch, then sleeps 700 ms in the batch
//           ("batch" before the sleep, "ended" after endBatch);
//   D       fills it blue in one batch, then at once begins another that fills
//           the top half yellow and sleeps 700 ms in it ("second" before the
//           sleep, "ended" after endBatch).
#include <cstdio>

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

void fillWindow(uint32_t color, int bottom) {
    setFillColor(color);
    fillRectangle(0, 0, 573, bottom);
}

}  // namespace

int main() {
    openWindow(574, 468, 0);
    say("open");
    for (;;) {
        const InputMessage message = waitForMessage(kMessageMouse | kMessageKey);
        print(message);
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
                sleepMilliseconds(700);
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
                sleepMilliseconds(700);
                endBatch();
                say("ended");
                break;
            default: break;
        }
    }
}
