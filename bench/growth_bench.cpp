// Whether a message costs more late in a long run: 100,000 messages of whole games, first and last 10,000 timed.
//
// Prints its figures on stdout as KEY=VALUE lines, for scripts/bench.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/program.h"
#include "headless/headless.h"
#include "layout.h"
#include "platform.h"

namespace {

InputMessage mouse(uint16_t kind, int x, int y) {
    InputMessage message;
    message.kind = kind;
    message.x = static_cast<int16_t>(x);
    message.y = static_cast<int16_t>(y);
    return message;
}

// Choose Easy, You first, the circle, Start; then games of cell presses with
// moves between them, next game after each result.
void queueRun(int messages, unsigned seed) {
    std::srand(seed);
    headlessQueue(mouse(WM_MOUSEMOVE, 10, 10));
    for (const layout::Rect& r : {layout::kEasy, layout::kYouFirst, layout::kCircle, layout::kStart}) {
        const int x = r.centreX(), y = r.centreY();
        headlessQueue(mouse(WM_LBUTTONDOWN, x, y));
        headlessQueue(mouse(WM_LBUTTONUP, x, y));
    }
    for (int i = 0; i < messages; ++i) {
        if (i % 6 == 5) {
            const layout::Rect& next = layout::kNextGame;  // once decided
            headlessQueue(mouse(WM_LBUTTONDOWN, next.centreX(), next.centreY()));
        } else if (i % 3 == 0) {
            const layout::Rect& cell = layout::kCells[std::rand() % 9];
            headlessQueue(mouse(WM_LBUTTONDOWN, cell.centreX(), cell.centreY()));
        } else {
            headlessQueue(mouse(WM_MOUSEMOVE, 100 + std::rand() % 320, 60 + std::rand() % 330));
        }
    }
}

}  // namespace

int main() {
    constexpr int kMessages = 100000;
    constexpr int kWindow = 10000;
    headlessReset();
    queueRun(kMessages, 42);
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> at;
    at.reserve(kMessages + 32);
    headlessOnWait([&] { at.push_back(Clock::now()); });
    runProgram();
    const size_t n = at.size();
    if (n < 2 * kWindow + 10) {
        std::fprintf(stderr, "growth_bench: only %zu messages were handled\n", n);
        return 1;
    }
    const double first = std::chrono::duration<double, std::micro>(at[10 + kWindow] - at[10]).count() / kWindow;
    const double last = std::chrono::duration<double, std::micro>(at[n - 1] - at[n - 1 - kWindow]).count() / kWindow;
    std::printf("growth_messages=%d\ngrowth_timed=%d\ngrowth_first_us=%.3f\ngrowth_last_us=%.3f\n", kMessages,
                kWindow, first, last);
    return 0;
}
