// The built game in a real window under Xvfb, measured: presents, latency, a flood of motions, idleness, start-up, memory.
//
// window_bench [PART...] measures the parts named (presents, scale2, flood,
// idle, startup), or all of them. Prints its figures on stdout as KEY=VALUE
// lines (times in the unit that ends the key), for scripts/bench to set
// beside their references; notes on what it saw go to stderr. A figure that
// could not be measured is left out.
//
// Times come from std::chrono::steady_clock (CLOCK_MONOTONIC), the clock the
// trace library (game_trace.cpp, loaded with LD_PRELOAD) writes its times in.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game_steps.h"
#include "layout.h"
#include "x_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kGame = GAME_PROGRAM;
const std::string kBare = BARE_PROGRAM;
const std::string kTraceLibrary = TRACE_LIBRARY;
const std::string kSourceDir = SOURCE_DIR;

constexpr int kStartMs = 10000;
constexpr int kScreenMs = 5000;  // for a screen to show after the input that brings it

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

long long nsOf(Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

// The p-th fraction of the sorted values (0.5: the median); 0 when empty.
double quantile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

double median(const std::vector<double>& values) { return quantile(values, 0.5); }
double worst(const std::vector<double>& values) { return quantile(values, 1.0); }

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// One figure, as KEY=VALUE on a line of its own.
void figure(const char* key, double value, int decimals = 3) {
    std::printf("%s=%s\n", key, fixed(value, decimals).c_str());
    std::fflush(stdout);
}

void note(const std::string& text) { std::fprintf(stderr, "window_bench: %s\n", text.c_str()); }

// --- The trace the game writes when run with the trace library -----------

struct Trace {
    std::vector<std::pair<long long, long long>> presents;  // start, end; whole or some rectangles
    std::vector<std::pair<long long, long long>> partialPresents;  // those of some rectangles
    std::vector<std::pair<long long, long long>> partialAreas;  // their rectangles and pixels
    std::vector<long long> setupReads;
};

Trace readTrace(const std::string& path) {
    Trace trace;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        char kind = 0;
        long long first = 0, second = 0;
        if (!(fields >> kind >> first >> second)) continue;
        if (kind == 'P' || kind == 'Q') trace.presents.emplace_back(first, second);
        if (kind == 'Q') trace.partialPresents.emplace_back(first, second);
        if (kind == 'A') trace.partialAreas.emplace_back(first, second);
        if (kind == 'R') trace.setupReads.push_back(first);
    }
    return trace;
}

// --- One pixel, polled fast -----------------------------------------------

// Polls the pixel back to back until seen(pixel) or timeoutMs; the time of
// the read that saw it, or nothing. polls counts the reads made.
bool pollPixel(XServer& server, Window window, int x, int y, int timeoutMs,
               bool (*seen)(uint32_t, uint32_t), uint32_t than, Clock::time_point& at,
               long& polls) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const uint32_t pixel = server.pixel(window, x, y);
        ++polls;
        at = Clock::now();
        if (seen(pixel, than)) return true;
        if (at >= deadline) return false;
    }
}

bool differs(uint32_t pixel, uint32_t than) { return pixel != ~0u && pixel != than; }
bool equals(uint32_t pixel, uint32_t than) { return pixel == than; }

// --- A program on its own Xvfb ------------------------------------------

// One run of a program (the game or the bare SDL window) on an Xvfb of its
// own, from its start to the end of the object.
class GameRun {
public:
    // Starts Xvfb with the screen given (WIDTHxHEIGHTxDEPTH), then the
    // program in directory with the settings of extra, traced into tracePath
    // when that is not empty; startMs is the time from just before fork and
    // exec to the map of the program's window.
    bool start(const std::string& program, const std::string& title, const std::string& tracePath,
               const std::string& screen = "1024x768x24", const std::vector<std::string>& extra = {}) {
        if (!server.start(screen)) {
            note(server.failure());
            return false;
        }
        server.parkPointer();
        server.watchMaps();
        if (!tracePath.empty()) {
            setenv("LD_PRELOAD", kTraceLibrary.c_str(), 1);
            setenv("NOUGHTS_TRACE", tracePath.c_str(), 1);
        }
        const auto startedAt = Clock::now();
        const bool started = process.start(program, kSourceDir, server.displayName(), extra);
        unsetenv("LD_PRELOAD");
        unsetenv("NOUGHTS_TRACE");
        if (!started) return false;
        window = server.waitForMap(title, kStartMs);
        startMs = msBetween(startedAt, Clock::now());
        if (window == 0) {
            note("no window titled " + title + "; stderr: " + process.errorOutput());
            return false;
        }
        player = std::make_unique<Player>(server, window);
        player->waitMs = kScreenMs;
        return true;
    }

    void moveTo(int x, int y) { player->moveTo(x, y); }
    uint32_t pixel(int x, int y) { return server.pixel(window, x, y); }

    // A step of the game that must reach its screen; notes which did not.
    bool reached(bool step) {
        if (!step) note(player->failure() + " did not show");
        return step;
    }

    XServer server;
    Process process;
    Window window = 0;
    std::unique_ptr<Player> player;  // once the window is found
    double startMs = 0;
};

// Each step of the tour: the setup screen, a game of Easy with the player
// first and the circle, its end.
bool toSetupScreen(GameRun& run, const ScreenPictures& pictures) {
    return run.reached(reachSetupScreen(*run.player, pictures));
}
bool toGameScreen(GameRun& run, const ScreenPictures& pictures) {
    return run.reached(startGame(*run.player, pictures,
                                     {layout::kEasy, layout::kYouFirst, layout::kCircle}));
}
bool toGameOver(GameRun& run) { return run.reached(playToGameOver(*run.player)); }

std::string tracePath(const char* name) {
    const char* directory = std::getenv("TMPDIR");
    return std::string(directory != nullptr && *directory != 0 ? directory : "/tmp") +
           "/noughts-window-bench-" + name + "-" + std::to_string(getpid()) + ".log";
}

// --- The measurements ---------------------------------------------------

// The presents traced between from and to, in milliseconds.
std::vector<double> presentsBetween(const std::vector<std::pair<long long, long long>>& presents,
                                    Clock::time_point from, Clock::time_point to) {
    std::vector<double> durations;
    for (auto [start, end] : presents)
        if (start >= nsOf(from) && end <= nsOf(to)) durations.push_back(static_cast<double>(end - start) / 1e6);
    return durations;
}

// 100 motions 25 ms apart from the centre of one cell to the next of the
// game screen, in window pixels at that scale: each present shows one cell's
// highlight gone and the next one's come (and the outlines and the tally the
// game draws again with every message). The sweep's start and end.
std::pair<Clock::time_point, Clock::time_point> highlightSweep(GameRun& run, int scale) {
    sleepFor(200);
    const auto start = Clock::now();
    for (int i = 0; i < 100; ++i) {
        const layout::Rect& cell = layout::kCells[i % 9];
        run.moveTo(cell.centreX() * scale, cell.centreY() * scale);
        sleepFor(25);
    }
    const auto end = Clock::now();
    run.moveTo(layout::kRest.x * scale, layout::kRest.y * scale);  // off the board again
    sleepFor(100);
    return {start, end};
}

// The figures of the highlight's presents under prefix: all of them, and how
// many copied only some rectangles.
void highlightFigures(const std::string& prefix, const Trace& trace,
                      std::pair<Clock::time_point, Clock::time_point> sweep) {
    const std::vector<double> all = presentsBetween(trace.presents, sweep.first, sweep.second);
    const std::vector<double> partial = presentsBetween(trace.partialPresents, sweep.first, sweep.second);
    std::vector<double> rects, pixels;
    for (size_t i = 0; i < trace.partialPresents.size() && i < trace.partialAreas.size(); ++i) {
        const auto [start, end] = trace.partialPresents[i];
        if (start < nsOf(sweep.first) || end > nsOf(sweep.second)) continue;
        rects.push_back(static_cast<double>(trace.partialAreas[i].first));
        pixels.push_back(static_cast<double>(trace.partialAreas[i].second));
    }
    if (all.empty()) {
        note("no presents were traced over the cells (" + prefix + ")");
        return;
    }
    note(prefix + ": " + std::to_string(all.size()) + " presents, " + std::to_string(partial.size()) +
         " of some rectangles, median " + fixed(median(all), 3) + " ms");
    figure((prefix + "_frames").c_str(), static_cast<double>(all.size()), 0);
    figure((prefix + "_partial_frames").c_str(), static_cast<double>(partial.size()), 0);
    figure((prefix + "_median_ms").c_str(), median(all));
    figure((prefix + "_p95_ms").c_str(), quantile(all, 0.95));
    if (!rects.empty()) {
        figure((prefix + "_rects").c_str(), median(rects), 0);
        figure((prefix + "_pixels").c_str(), median(pixels), 0);
    }
}

// Presents: 100 motions 25 ms apart over the setup screen, one present each.
// Latency: 20 moves from off the board onto a cell of the game screen, each
// a further millisecond after the last frame, so that they meet the
// 16 ms present interval at every phase.
void presentsAndLatency() {
    ScreenPictures pictures;
    if (!pictures.read(kSourceDir)) {
        note("cannot read the pictures in " + kSourceDir + "/source");
        return;
    }
    const std::string path = tracePath("presents");
    GameRun run;
    if (!run.start(kGame, "noughts", path) || !toSetupScreen(run, pictures)) {
        note("the setup screen did not show");
        return;
    }
    sleepFor(200);
    const auto sweepStart = Clock::now();
    for (int i = 0; i < 100; ++i) {
        run.moveTo(300 + 2 * (i % 2), 200);
        sleepFor(25);
    }
    const auto sweepEnd = Clock::now();

    if (!toGameScreen(run, pictures)) {
        note("the game screen did not show");
        return;
    }
    const auto cellSweep = highlightSweep(run, 1);
    const int probeX = layout::highlightOf(0).left + 1, probeY = layout::highlightOf(0).top + 1;
    const uint32_t plain = run.pixel(probeX, probeY);
    std::vector<double> latencies, behindPresent;
    long polls = 0;
    double pollingMs = 0;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> moves;  // sent, seen
    for (int i = 0; i < 20; ++i) {
        run.moveTo(layout::kRest.x, layout::kRest.y);  // off the board: the cell is restored
        Clock::time_point at;
        long restorePolls = 0;
        if (!pollPixel(run.server, run.window, probeX, probeY, 1000, equals, plain, at,
                       restorePolls)) {
            note("the cell was not restored");
            return;
        }
        sleepFor(i);
        const auto sent = Clock::now();
        run.moveTo(layout::kCells[0].centreX(), layout::kCells[0].centreY());
        long movePolls = 0;
        if (!pollPixel(run.server, run.window, probeX, probeY, 1000, differs, plain, at,
                       movePolls)) {
            note("the highlight did not show");
            return;
        }
        latencies.push_back(msBetween(sent, at));
        polls += movePolls;
        pollingMs += msBetween(sent, at);
        moves.emplace_back(sent, at);
    }
    const double pollMs = pollingMs / static_cast<double>(polls);

    run.server.tap(0xff1b);  // Escape: the game ends and the trace is complete
    run.process.waitForExit(2000);
    const Trace trace = readTrace(path);
    std::remove(path.c_str());

    std::vector<double> durations;
    for (auto [start, end] : trace.presents)
        if (start >= nsOf(sweepStart) && end <= nsOf(sweepEnd))
            durations.push_back(static_cast<double>(end - start) / 1e6);
    // The last present that ended before the highlight was seen showed it.
    for (auto [sent, seen] : moves) {
        long long shownAt = 0;
        for (auto [start, end] : trace.presents)
            if (end <= nsOf(seen) && end > shownAt) shownAt = end;
        if (shownAt > nsOf(sent))
            behindPresent.push_back(static_cast<double>(nsOf(seen) - shownAt) / 1e6);
    }
    if (durations.empty()) {
        note("no presents were traced (is " + kTraceLibrary + " loadable?)");
        return;
    }
    const double present = median(durations);
    note("presents: " + std::to_string(durations.size()) + " traced, median " +
         fixed(present, 3) + " ms, 95th percentile " + fixed(quantile(durations, 0.95), 3) +
         " ms, worst " + fixed(worst(durations), 3) + " ms");
    figure("present_frames", static_cast<double>(durations.size()), 0);
    figure("present_median_ms", present);
    figure("present_p95_ms", quantile(durations, 0.95));
    figure("present_worst_ms", worst(durations));
    highlightFigures("highlight", trace, cellSweep);

    note("latency: median " + fixed(median(latencies), 2) + " ms, worst " + fixed(worst(latencies), 2) +
         " ms; the screen was polled every " + fixed(pollMs * 1000, 0) +
         " us; the frame was seen a median " + fixed(median(behindPresent), 3) +
         " ms after its present had ended (Xvfb and polling)");
    figure("latency_moves", static_cast<double>(latencies.size()), 0);
    figure("latency_median_ms", median(latencies));
    figure("latency_worst_ms", worst(latencies));
    figure("latency_poll_ms", pollMs, 4);
}

// 3,000 synced XTest motions over the setup screen, then a press and release
// on Easy: its frame must show. Three runs.
void flood() {
    ScreenPictures pictures;
    if (!pictures.read(kSourceDir)) return;
    constexpr int kMotions = 3000;
    constexpr int kRuns = 3;
    int kept = 0;
    std::vector<double> drains, sendRates, handled, busyGaps;
    for (int round = 0; round < kRuns; ++round) {
        const std::string path = tracePath("flood");
        GameRun run;
        if (!run.start(kGame, "noughts", path) || !toSetupScreen(run, pictures)) {
            note("the setup screen did not show");
            return;
        }
        sleepFor(300);
        const auto first = Clock::now();
        for (int i = 0; i < kMotions; ++i) run.moveTo(100 + i % 2, 200);
        const auto last = Clock::now();
        run.moveTo(layout::kEasy.centreX(), layout::kEasy.centreY());
        run.server.button(1, true);
        run.server.button(1, false);
        Clock::time_point at;
        long polls = 0;
        const layout::Rect frame = layout::frameOf(layout::kEasy);
        const bool shown = pollPixel(run.server, run.window, frame.centreX(), frame.top, 10000,
                                     equals, layout::kGreen, at, polls);
        if (shown) {
            ++kept;
            drains.push_back(msBetween(last, at));
        }
        run.server.tap(0xff1b);
        run.process.waitForExit(2000);
        const Trace trace = readTrace(path);
        std::remove(path.c_str());
        std::vector<long long> during;
        for (long long read : trace.setupReads)
            if (read >= nsOf(first) && read <= nsOf(last)) during.push_back(read);
        const double sendMs = msBetween(first, last);
        sendRates.push_back(kMotions / sendMs * 1000);
        handled.push_back(static_cast<double>(during.size()));
        std::vector<double> gaps;
        for (size_t i = 1; i < during.size(); ++i)
            gaps.push_back(static_cast<double>(during[i] - during[i - 1]) / 1e3);
        busyGaps.push_back(median(gaps));
        note("flood run " + std::to_string(round + 1) + ": " + std::to_string(kMotions) +
             " motions in " + fixed(sendMs, 1) + " ms, " + std::to_string(during.size()) +
             " handled meanwhile (median " + fixed(median(gaps), 1) +
             " us apart); the click " +
             (shown ? "showed its frame " + fixed(msBetween(last, at), 1) + " ms after the last motion"
                    : "was lost"));
    }
    figure("flood_runs", kRuns, 0);
    figure("flood_motions", kMotions, 0);
    figure("flood_clicks_kept", kept, 0);
    if (!drains.empty()) figure("flood_drain_worst_ms", worst(drains), 1);
    figure("flood_sent_per_s", median(sendRates), 0);
    figure("flood_handled_while_sent", median(handled), 0);
    // Back to back while the queue is full: the median gap between two
    // setup messages is what one costs in the real program.
    figure("flood_message_gap_us", median(busyGaps), 1);
}

// Context switches over 3 s with nothing happening, after 500 ms for the
// last present to finish.
long idleSwitches(Process& process) {
    sleepFor(500);
    const long before = process.contextSwitches();
    sleepFor(3000);
    return process.contextSwitches() - before;
}

// The game's context switches on each of its three waits, beside the bare
// SDL program's.
void idle() {
    ScreenPictures pictures;
    if (!pictures.read(kSourceDir)) return;
    long bareSwitches = -1;
    {
        GameRun bare;
        if (bare.start(kBare, "bare_sdl", "")) bareSwitches = idleSwitches(bare.process);
    }
    GameRun run;
    if (!run.start(kGame, "noughts", "")) return;
    auto over3s = [&] { return idleSwitches(run.process); };
    long setup = -1, game = -1, over = -1;
    if (toSetupScreen(run, pictures)) setup = over3s();
    if (toGameScreen(run, pictures)) {
        run.moveTo(layout::kCells[0].centreX(), layout::kCells[0].centreY());
        game = over3s();
        if (toGameOver(run)) over = over3s();
    }
    // -1: that wait was not reached.
    figure("idle_bare_switches", static_cast<double>(bareSwitches), 0);
    figure("idle_setup_switches", static_cast<double>(setup), 0);
    figure("idle_game_switches", static_cast<double>(game), 0);
    figure("idle_game_over_switches", static_cast<double>(over), 0);
}

// Start-up: exec to the map of the window, 21 runs of each program in
// turn, each on a fresh Xvfb. Peak memory (VmHWM): three runs of each; the
// game's is read after it has shown every screen and drawn a mark and the
// tally, the bare window's 500 ms after its map.
void startupAndMemory() {
    ScreenPictures pictures;
    if (!pictures.read(kSourceDir)) return;
    constexpr int kStarts = 21;
    constexpr int kTours = 3;
    std::vector<double> bareStart, gameStart, bareMemory, gameMemory;
    for (int run = 0; run < kStarts; ++run) {
        GameRun bare;
        if (!bare.start(kBare, "bare_sdl", "")) return;
        bareStart.push_back(bare.startMs);
        GameRun game;
        if (!game.start(kGame, "noughts", "")) return;
        gameStart.push_back(game.startMs);
    }
    for (int run = 0; run < kTours; ++run) {
        GameRun bare;
        if (!bare.start(kBare, "bare_sdl", "")) return;
        sleepFor(500);
        bareMemory.push_back(static_cast<double>(bare.process.peakMemoryKb()));
        GameRun game;
        if (!game.start(kGame, "noughts", "")) return;
        if (!toSetupScreen(game, pictures) || !toGameScreen(game, pictures)) {
            note("the game screen did not show");
            return;
        }
        game.player->clickAt(layout::kCells[4].centreX(), layout::kCells[4].centreY());
        sleepFor(300);
        gameMemory.push_back(static_cast<double>(game.process.peakMemoryKb()));
    }
    const double bare = median(bareStart), ours = median(gameStart);
    note("start-up, bare SDL window: " + fixed(quantile(bareStart, 0), 1) + " to " +
         fixed(worst(bareStart), 1) + " ms; the game: " + fixed(quantile(gameStart, 0), 1) + " to " +
         fixed(worst(gameStart), 1) + " ms");
    figure("start_runs", kStarts, 0);
    figure("start_game_ms", ours, 2);
    figure("start_bare_ms", bare, 2);
    figure("memory_runs", kTours, 0);
    figure("memory_game_mib", median(gameMemory) / 1024, 2);
    figure("memory_bare_mib", median(bareMemory) / 1024, 2);
}

// Presents at scale 2 (NOUGHTS_SCALE=2, a window of 1148 x 936): 100 motions
// 25 ms apart over the setup screen, one present each.
void presentsAtScaleTwo() {
    const std::string path = tracePath("presents-2x");
    GameRun run;
    if (!run.start(kGame, "noughts", path, "1600x1200x24", {"NOUGHTS_SCALE=2"})) return;
    run.moveTo(200, 200);
    sleepFor(1200);  // the welcome picture's pause
    run.moveTo(204, 200);
    sleepFor(300);
    const auto sweepStart = Clock::now();
    for (int i = 0; i < 100; ++i) {
        run.moveTo(600 + 4 * (i % 2), 400);
        sleepFor(25);
    }
    const auto sweepEnd = Clock::now();
    // On to the game screen: Easy, You first, the circle, Start, at twice
    // their places.
    for (const layout::Rect* choice : {&layout::kEasy, &layout::kYouFirst, &layout::kCircle, &layout::kStart}) {
        run.player->clickAt(choice->centreX() * 2, choice->centreY() * 2);
        sleepFor(300);
    }
    const auto cellSweep = highlightSweep(run, 2);
    run.server.tap(0xff1b);  // Escape: the game ends and the trace is complete
    run.process.waitForExit(2000);
    const Trace trace = readTrace(path);
    std::remove(path.c_str());
    const std::vector<double> durations = presentsBetween(trace.presents, sweepStart, sweepEnd);
    if (durations.empty()) {
        note("no presents were traced at scale 2");
        return;
    }
    highlightFigures("highlight_2x", trace, cellSweep);
    const double present = median(durations);
    figure("present_2x_frames", static_cast<double>(durations.size()), 0);
    figure("present_2x_median_ms", present);
    figure("present_2x_p95_ms", quantile(durations, 0.95));
    figure("present_2x_worst_ms", worst(durations));
}

}  // namespace

// window_bench [PART...]: the parts named (presents, scale2, flood, idle,
// startup), all of them without a name.
int main(int argc, char** argv) {
    const struct {
        const char* name;
        void (*measure)();
    } parts[] = {{"presents", presentsAndLatency}, {"scale2", presentsAtScaleTwo}, {"flood", flood},
                 {"idle", idle}, {"startup", startupAndMemory}};
    for (const auto& part : parts)
        if (argc < 2 || std::find_if(argv + 1, argv + argc, [&](const char* name) {
                            return std::string(name) == part.name;
                        }) != argv + argc)
            part.measure();
    return 0;
}
