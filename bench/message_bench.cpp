// What one input message costs on each screen, beside one full-window picture copy.
#include <benchmark/benchmark.h>

#include "headless/headless.h"
#include "layout.h"
#include "platform.h"
#include "rules/board.h"
#include "screens/game_screen.h"
#include "screens/current_message.h"
#include "screens/setup_screen.h"

namespace {

InputMessage moveTo(int x, int y) {
    InputMessage message;
    message.kind = WM_MOUSEMOVE;
    message.x = static_cast<int16_t>(x);
    message.y = static_cast<int16_t>(y);
    return message;
}

void freshWindow() {
    headlessReset();
    openWindow(574, 468, 0);
}

// The reference: a 574 x 468 picture put on the window.
void fullWindowCopy(benchmark::State& state) {
    freshWindow();
    IMAGE picture;
    loadImage(&picture, ".\\source\\main_page.png", 0, 0);
    if (picture.canvas->width == 0) state.SkipWithError("run from the repository root");
    for (auto _ : state) {
        putImage(0, 0, &picture, SRCCOPY);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(fullWindowCopy);

// One setup-screen message: read the picture file, draw it, eight outlines,
// three frames; the pointer sweeps across the options.
void setupScreenMessage(benchmark::State& state) {
    freshWindow();
    GameSettings settings = {1, 2, 1};
    int step = 0;
    for (auto _ : state) {
        currentMessage = moveTo(150 + (step * 7) % 350, 100 + (step * 13) % 350);
        ++step;
        benchmark::DoNotOptimize(runSetupScreen(&settings.humanMark, &settings.difficulty, &settings.turn));
    }
}
BENCHMARK(setupScreenMessage);

// One play message on the game screen: the pointer moves within and between
// cells (highlight, three outlines, tally). The game screen is entered once
// per batch of messages; that entry is not counted.
void gameScreenMessage(benchmark::State& state) {
    constexpr int kBatch = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        freshWindow();
        clearBoard();
        for (int i = 0; i < kBatch; ++i) {
            const int cell = (i / 5) % 9;
            const layout::Rect& r = layout::kCells[cell];
            headlessQueue(moveTo(r.left + 20 + (i % 5) * 12, r.top + 20 + (i % 5) * 10));
        }
        GameSettings settings = {MarkCircle, DifficultyHard, TurnHuman};
        // Entering draws the picture; leave that out of the count.
        IMAGE warm;
        loadImage(&warm, ".\\source\\main_page.png", 0, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(runGameScreen(&settings.humanMark, &settings.difficulty, &settings.turn));
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(gameScreenMessage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
