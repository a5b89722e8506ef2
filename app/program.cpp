// The entry function and the screen loop: welcome picture, setup screen, game screen, the way out.
#include "app/program.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "platform.h"
#include "screens/game_screen.h"
#include "screens/current_message.h"
#include "screens/setup_screen.h"

namespace {

// The welcome picture for one second, its image released after the pause.
void showWelcome() {
    IMAGE welcome;
    loadImage(&welcome, ".\\source\\wel.png", 0, 0);
    putImage(0, 0, &welcome, SRCCOPY);
    sleepMilliseconds(1000);
}

bool isEscape(const InputMessage& message) {
    return (message.kind == WM_KEYDOWN || message.kind == WM_KEYUP) &&
           message.keyCode == VK_ESCAPE;
}

}  // namespace

int runProgram() {
    std::srand(static_cast<uint32_t>(std::time(nullptr)));
    openWindow(574, 468, 0);

    GameSettings settings;  // all three Unset until the setup screen fills them
    Screen screen = ScreenWelcome;

    // One turn per message: wait, copy, the Escape test, the quit test, then
    // the screen. A screen's result takes effect at the next message.
    for (;;) {
        currentMessage = waitForMessage(kMessageMouse | kMessageKey);
        if (isEscape(currentMessage)) break;
        if (screen == ScreenQuit) break;
        if (screen == ScreenWelcome) {
            showWelcome();
            screen = ScreenSetup;
        } else if (screen == ScreenSetup) {
            screen = runSetupScreen(&settings.humanMark, &settings.difficulty, &settings.turn);
        } else if (screen == ScreenGame) {
            screen = runGameScreen(&settings.humanMark, &settings.difficulty, &settings.turn);
        }
    }

    closeWindow();
    return 0;
}
