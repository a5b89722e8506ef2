// The window backends' present rule on its own: scripts of drawing and batches against what the window thread is told and shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "backend.h"
#include "core/canvas.h"
#include "platform.h"
#include "window/present_rule.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 3;
constexpr int kHeight = 2;

// What the window thread has been told and shown, one character per step.
std::string transcript;

// Fills the whole window canvas with colour, as a drawing call does, under the window lock.
void drawAll(uint32_t colour) {
    lockWindow();
    windowCanvas().state.backgroundColor = colour;
    canvasClear(windowCanvas());
    windowChanged();
    unlockWindow();
}

char dueLetter(int milliseconds) { return milliseconds == 0 ? 'n' : milliseconds > 0 ? 'w' : '.'; }

char pictureLetter(const Picture& picture) {
    if (picture.pixels == nullptr) return '.';
    EXPECT_EQ(picture.width, kWidth);
    EXPECT_EQ(picture.height, kHeight);
    const uint32_t first = picture.pixels[0];
    EXPECT_TRUE(std::all_of(picture.pixels, picture.pixels + kWidth * kHeight,
                            [&](uint32_t p) { return p == first; }))
        << "a picture taken halfway through a drawing";
    switch (first) {
    case 0x0000FF: return 'r';
    case 0x00FF00: return 'g';
    case 0xFF0000: return 'b';
    case 0: return 'k';
    default: return '?';
    }
}

// Runs a script on a fresh rule and returns what each step gave, spaces kept.
//   R G B   the game draws the canvas red, green or blue
//   [ ]     beginBatch, endBatch
//   x       the window thread drops what waits (a window that cannot show)
//     each of those gives '*' when it woke the window thread, '.' when not;
//   ?       millisecondsToPresent, the last present long ago
//   !       millisecondsToPresent, the last present just made
//     each gives 'n' (present now), 'w' (wait, then present) or '.' (nothing pending);
//   t       takePicture: the colour of the picture (r, g, b, k for black), '.' for none.
std::string run(const std::string& script) {
    resetPresents(kWidth, kHeight);
    transcript.clear();
    for (char step : script) {
        const size_t before = transcript.size();
        switch (step) {
        case ' ': transcript += ' '; continue;
        case 'R': drawAll(0x0000FF); break;
        case 'G': drawAll(0x00FF00); break;
        case 'B': drawAll(0xFF0000); break;
        case '[': beginBatch(); break;
        case ']': endBatch(); break;
        case 'x':
            lockWindow();
            dropPicture();
            unlockWindow();
            break;
        case '?': transcript += dueLetter(millisecondsToPresent(Clock::time_point())); continue;
        case '!': transcript += dueLetter(millisecondsToPresent(Clock::now() + std::chrono::hours(1))); continue;
        case 't':
            lockWindow();
            transcript += pictureLetter(takePicture());
            unlockWindow();
            continue;
        default: ADD_FAILURE() << "no step " << step; continue;
        }
        if (transcript.size() == before) transcript += '.';
        EXPECT_LE(transcript.size(), before + 1) << "step " << step << " woke the window thread twice";
    }
    return transcript;
}

struct Script {
    const char* name;
    const char* steps;
    const char* expected;
};

void PrintTo(const Script& script, std::ostream* out) { *out << script.steps; }

class PresentRule : public ::testing::TestWithParam<Script> {};

TEST_P(PresentRule, TellsAndShowsTheWindowThread) {
    EXPECT_EQ(run(GetParam().steps), GetParam().expected) << "script " << GetParam().steps;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PresentRule,
    ::testing::Values(
        // A fresh window has nothing pending; outside a batch the canvas is always there to take.
        Script{"FreshWindow", "? ! t", ". . k"},
        // A change wakes the window thread once and is shown the interval after the last present.
        Script{"ChangeOutsideABatch", "R ? ! t ? !", "* n w r . ."},
        Script{"SecondChangeBeforeThePresent", "R G ! t", "* . w g"},
        Script{"ChangeAfterAPresent", "R t G ! t", "* r * w g"},
        // Inside a batch nothing is due and nothing shows; its end wakes and is due at once.
        Script{"Batch", "[ R G ? ! t ] ? ! t ?", ". . . . . . * n n g ."},
        Script{"EmptyBatch", "[ ] ! t", ". * n k"},
        Script{"SecondEndBeforeThePresent", "[ R ] ] ! t", ". . * . n r"},
        Script{"ChangeAfterABatchBeforeItsPresent", "[ R ] G ! t", ". . * . n g"},
        // A batch begun before the last one was shown keeps that one to show, once.
        Script{"BatchRightAfterABatch", "[ R ] [ G ? ! t t ? ] t", ". . * . . n n r . . * g"},
        Script{"ThreeBatchesBeforeAPresent", "[ R ] [ G ] [ B t ] t", ". . * . . * . . g * b"},
        Script{"BatchAfterTheLastWasShown", "[ R ] t [ G ? t ] t", ". . * r . . . . * g"},
        // A window that cannot show forgets what waits, the kept picture too.
        Script{"DropAChange", "R x ? ! R", "* . . . *"},
        Script{"DropABatchsEnd", "[ R ] x ? !", ". . * . . ."},
        Script{"DropTheKeptPicture", "[ R ] [ G x ? t ] t", ". . * . . . . . * g"}),
    [](const ::testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

// Drawn outside a batch, the picture waits until kPresentInterval after the last present.
TEST(PresentWait, WaitsTheIntervalFromTheLastPresent) {
    run("R");
    const auto interval = std::chrono::duration_cast<std::chrono::milliseconds>(kPresentInterval).count();
    EXPECT_EQ(millisecondsToPresent(Clock::now() - kPresentInterval), 0);
    // The wait counts from the given present, not from now: an hour ahead it is an hour and the interval.
    const int wait = millisecondsToPresent(Clock::now() + std::chrono::hours(1));
    EXPECT_GT(wait, 3600 * 1000);
    EXPECT_LE(wait, 3600 * 1000 + interval);
}

}  // namespace

// The rule wakes the window thread through its backend; here the wake is written down.
void wakeWindowThread() { transcript += '*'; }
