// The desktop window backends' start-up: openWindow starts the window thread and waits for its word.
#pragma once

#include <future>
#include <string>
#include <thread>

// The window thread's word, given once: "" once its window is shown (black:
// the canvas as resetPresents made it), otherwise why it cannot be, and the
// thread then returns at once.
using WindowOpened = std::promise<std::string>;
using WindowThreadMain = void (*)(int width, int height, WindowOpened opened);

// Game thread, in openWindow: a black canvas of width x height with nothing
// waiting to be shown (resetPresents), the window as the working target, then
// thread running main(width, height, ...), and returns once it has its word
// that the window is shown. Otherwise joins the thread, writes
// "<program>: cannot open a window: <why>" on stderr and ends the program at
// once with exit status 1.
void startWindowThread(std::thread& thread, WindowThreadMain main, int width, int height,
                       const std::string& program);

// "<program>: cannot open a window: <why>" on stderr, and the program ends at
// once with exit status 1.
[[noreturn]] void cannotOpenWindow(const std::string& program, const std::string& why);
