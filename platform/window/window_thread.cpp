// The desktop window backends' start-up: openWindow starts the window thread and waits for its word.
#include "window/window_thread.h"

#include <cstdio>
#include <cstdlib>

#include "platform.h"
#include "window/present_rule.h"

void startWindowThread(std::thread& thread, WindowThreadMain main, int width, int height,
                       const std::string& program) {
    resetPresents(width, height);
    setWorkingTarget(nullptr);
    WindowOpened opened;
    // The future is taken before the promise moves into the thread, which then holds the only
    // means to answer.
    std::future<std::string> result = opened.get_future();
    thread = std::thread(main, width, height, std::move(opened));
    // Blocks until the window thread gives its word; a promise destroyed without one makes get
    // throw.
    const std::string failure = result.get();
    if (failure.empty()) return;
    thread.join();
    cannotOpenWindow(program, failure);
}

void cannotOpenWindow(const std::string& program, const std::string& why) {
    std::fprintf(stderr, "%s: cannot open a window: %s\n", program.c_str(), why.c_str());
    // _Exit runs no static destructors or atexit handlers and may not flush streams.
    std::fflush(stderr);
    std::_Exit(1);
}
