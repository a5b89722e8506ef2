// The entry function and the screen loop: welcome picture, setup screen, game screen, the way out.
#include "app/program.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "platform.h"
#include "screens/game_screen.h"
#include "screens/current_message.h"
#include "screens/screen_description.h"
#include "screens/setup_screen.h"

namespace {

// The welcome picture for one second, its image released after the pause.
// Its words are told as it shows, before the pause: a key's release kept
// during the pause brings the setup screen right after it.
void showWelcome() {
    IMAGE welcome;
    loadImage(&welcome, ".\\source\\wel.png", 0, 0);
    putImage(0, 0, &welcome, SRCCOPY);
    describeWelcome();
    sleepMilliseconds(1000);
}

bool isEscape(const InputMessage& message) {
    return (message.kind == WM_KEYDOWN || message.kind == WM_KEYUP) &&
           message.keyCode == VK_ESCAPE;
}

// Tells the platform what the next message will act on, once a screen has
// handled this one: shown ran, next is what it returned.
void describeNext(Screen shown, Screen next, const GameSettings& settings) {
    if (next == ScreenGame) {
        describeGameScreen(settings.humanMark, settings.turn, true);
    } else if (next == ScreenSetup || shown == ScreenSetup) {
        describeSetupScreen(settings.humanMark, settings.difficulty, settings.turn);
    } else {
        describeGameScreen(settings.humanMark, settings.turn, false);  // quitting: nothing new
    }
}

}  // namespace

int runProgram() {
    std::srand(static_cast<uint32_t>(std::time(nullptr)));
    openWindow(574, 468, 0);
    describeBlackWindow();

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
            describeNext(ScreenSetup, screen, settings);
        } else if (screen == ScreenGame) {
            screen = runGameScreen(&settings.humanMark, &settings.difficulty, &settings.turn);
            describeNext(ScreenGame, screen, settings);
        }
    }

    describeEnded();
    closeWindow();
    return 0;
}
