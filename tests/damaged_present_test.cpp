// Presents that copy only what changed show the same pixels as whole copies: random drawing through the drawing services, batches and presents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "backend.h"
#include "core/canvas.h"
#include "platform.h"
#include "window/present_rule.h"

namespace {

constexpr int kWidth = 574;
constexpr int kHeight = 468;

// The window thread's screen: only the changed rectangles of each picture
// are copied onto it, as the backends copy them.
struct Screen {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight, 0xDEADBEu);
    int presents = 0;
    int64_t copied = 0;  // pixels copied, over all presents
};

// One present: the picture's changed rectangles onto the screen, which must
// then hold the whole picture. Inside a batch a picture is the canvas as the
// batch began (batchStart).
void present(Screen& screen, const std::string& when, const std::vector<uint32_t>* batchStart) {
    lockWindow();
    const Picture picture = takePicture();
    if (picture.pixels != nullptr && batchStart != nullptr &&
        !std::equal(batchStart->begin(), batchStart->end(), picture.pixels)) {
        unlockWindow();
        FAIL() << when << ": the picture shown inside a batch is not the canvas as the batch began";
    }
    if (picture.pixels != nullptr) {
        ASSERT_EQ(picture.width, kWidth);
        ASSERT_EQ(picture.height, kHeight);
        ASSERT_LE(picture.changed.count, kMaxChangedRects);
        for (int i = 0; i < picture.changed.count; ++i) {
            const CanvasRect& r = picture.changed.rects[i];
            ASSERT_TRUE(0 <= r.left && r.left < r.right && r.right <= kWidth && 0 <= r.top && r.top < r.bottom &&
                        r.bottom <= kHeight)
                << when << ": rectangle " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    screen.pixels[static_cast<size_t>(y) * kWidth + x] = picture.pixels[static_cast<size_t>(y) * kWidth + x];
            screen.copied += static_cast<int64_t>(r.right - r.left) * (r.bottom - r.top);
        }
        ++screen.presents;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const size_t at = static_cast<size_t>(y) * kWidth + x;
                if (screen.pixels[at] != picture.pixels[at]) {
                    unlockWindow();
                    FAIL() << when << ": pixel (" << x << ", " << y << ") is " << std::hex << screen.pixels[at]
                           << " on the screen, " << picture.pixels[at] << " in the picture";
                }
            }
        }
    }
    unlockWindow();
}

// A coordinate mostly on the canvas, sometimes off it.
int coordinate(std::mt19937& random, int size) {
    return std::uniform_int_distribution<int>(-size / 4, size + size / 4)(random);
}

uint32_t colour(std::mt19937& random) {
    static const uint32_t kColours[] = {rgb(255, 255, 255), rgb(0, 0, 0), rgb(255, 0, 0), rgb(0, 128, 0),
                                        rgb(0, 0, 255), rgb(255, 0, 255), rgb(90, 200, 30)};
    return kColours[std::uniform_int_distribution<size_t>(0, std::size(kColours) - 1)(random)];
}

// One drawing call or setting, chosen at random.
std::string drawSomething(std::mt19937& random, IMAGE& image) {
    const int x1 = coordinate(random, kWidth), y1 = coordinate(random, kHeight);
    const int x2 = coordinate(random, kWidth), y2 = coordinate(random, kHeight);
    // Small figures, such as a cell or a button, are the usual ones.
    const int near = std::uniform_int_distribution<int>(0, 1)(random);
    const int x3 = near ? x1 + std::uniform_int_distribution<int>(-40, 40)(random) : x2;
    const int y3 = near ? y1 + std::uniform_int_distribution<int>(-40, 40)(random) : y2;
    switch (std::uniform_int_distribution<int>(0, 11)(random)) {
    case 0: setLineColor(colour(random)); setFillColor(colour(random)); setTextColor(colour(random)); return "colours";
    case 1: setLineStyle(std::uniform_int_distribution<int>(0, 1)(random) ? PS_DASH : PS_SOLID, 1); return "line style";
    case 2: setRasterMode(std::uniform_int_distribution<int>(0, 1)(random) ? R2_MASKPEN : R2_COPYPEN); return "raster mode";
    case 3: setBackgroundMode(std::uniform_int_distribution<int>(0, 1)(random) ? TRANSPARENT : OPAQUE); return "background";
    case 4: rectangleOutline(x1, y1, x3, y3); return "outline";
    case 5: fillRectangle(x1, y1, x3, y3); return "fill";
    case 6: line(x1, y1, x3, y3); return "line";
    case 7: circleOutline(x1, y1, std::uniform_int_distribution<int>(0, 60)(random)); return "circle";
    case 8: {
        static const wchar_t* const kTexts[] = {L"You Win!", L"0", L"12", L"Tie", L"W"};
        setTextStyle(std::uniform_int_distribution<int>(-40, 40)(random), 0, L"SimSun");
        drawTextInRect(kTexts[std::uniform_int_distribution<size_t>(0, std::size(kTexts) - 1)(random)], x1, y1,
                       x3 + 60, y3 + 40, std::uniform_int_distribution<unsigned>(0, 1)(random) ? DT_CENTER | DT_VCENTER : 0);
        return "text";
    }
    case 9: grabImage(&image, x1, y1, std::uniform_int_distribution<int>(1, 120)(random),
                      std::uniform_int_distribution<int>(1, 120)(random));
        return "grab";
    case 10: putImage(x1, y1, &image, SRCCOPY); return "put";
    default:
        if (std::uniform_int_distribution<int>(0, 20)(random) == 0) {
            clearScreen();
            return "clear";
        }
        fillRectangle(x1, y1, x1, y1);
        return "one pixel";
    }
}

// Random drawing in and out of batches, presents now and then as the window
// thread makes them (inside a batch the kept picture, if any), and areas a
// backend marks: after every present the screen, made only of the changed
// rectangles, equals the whole picture.
// Both with and without small figures settled (Canvas::settles).
class DamagedPresents : public testing::TestWithParam<bool> {};

TEST_P(DamagedPresents, ShowWhatAWholeCopyShows) {
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    resetPresents(kWidth, kHeight);
    windowCanvas().settles = GetParam();
    setWorkingTarget(nullptr);
    Screen screen;
    IMAGE image;
    bool inBatch = false;
    std::vector<uint32_t> batchStart;
    std::string last;
    for (int step = 0; step < 4000; ++step) {
        const int what = std::uniform_int_distribution<int>(0, 19)(random);
        if (what == 0) {
            if (!inBatch) {
                lockWindow();
                batchStart = windowCanvas().pixels;
                unlockWindow();
            }
            inBatch ? endBatch() : beginBatch();
            inBatch = !inBatch;
            last = inBatch ? "batch begun" : "batch ended";
        } else if (what <= 3) {
            present(screen, "step " + std::to_string(step) + " after " + last, inBatch ? &batchStart : nullptr);
            if (testing::Test::HasFatalFailure()) return;
        } else if (what == 4) {
            markForPresent({coordinate(random, kWidth), coordinate(random, kHeight), coordinate(random, kWidth),
                            coordinate(random, kHeight)});
            last = "a marked area";
        } else {
            last = drawSomething(random, image);
        }
    }
    if (inBatch) endBatch();
    present(screen, "the end", nullptr);
    EXPECT_GT(screen.presents, 100);
    // Far fewer pixels than a whole copy each time.
    EXPECT_LT(screen.copied, static_cast<int64_t>(screen.presents) * kWidth * kHeight / 2);
}

INSTANTIATE_TEST_SUITE_P(Settling, DamagedPresents, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Settled" : "AsTouched"; });

// The box around everything a picture says changed; empty when nothing did.
CanvasRect changedBox(const Picture& picture) {
    CanvasRect box{0, 0, 0, 0};
    for (int i = 0; i < picture.changed.count; ++i) {
        const CanvasRect& r = picture.changed.rects[i];
        box = box.right == 0 ? r
                             : CanvasRect{std::min(box.left, r.left), std::min(box.top, r.top),
                                          std::max(box.right, r.right), std::max(box.bottom, r.bottom)};
    }
    return box;
}

// A tally as the game screen draws it: its box erased, then its figure.
void drawTally() {
    setFillColor(rgb(0, 0, 0));
    fillRectangle(100, 100, 140, 120);
    setTextColor(rgb(255, 255, 255));
    setBackgroundMode(TRANSPARENT);
    setTextStyle(16, 0, L"SimSun");
    drawTextInRect(L"3", 100, 100, 141, 121, DT_CENTER | DT_VCENTER);
}

// A small figure drawn again as it was changes nothing on the window, even
// when a batch first erases it; one that changes adds the box of the pixels
// it changed, not of all it touched.
TEST(SettledChanges, SmallFiguresDrawnAgainAsTheyWereChangeNothing) {
    struct Case {
        const char* name;
        void (*before)();
        void (*again)();
        bool inBatch;
        CanvasRect changed;  // {0, 0, 0, 0}: nothing
    };
    static const Case kCases[] = {
        {"an outline in its own colour", [] { setLineColor(rgb(255, 0, 0)); rectangleOutline(10, 10, 60, 40); },
         [] { rectangleOutline(10, 10, 60, 40); }, false, {0, 0, 0, 0}},
        {"an outline in a new colour", [] { setLineColor(rgb(255, 0, 0)); rectangleOutline(10, 10, 60, 40); },
         [] { setLineColor(rgb(0, 0, 255)); rectangleOutline(10, 10, 60, 40); }, false, {10, 10, 61, 41}},
        {"a tally erased and written again in one batch", drawTally, drawTally, true,
         {0, 0, 0, 0}},
        {"a fill of which only a corner differs",
         [] { setFillColor(rgb(0, 128, 0)); fillRectangle(200, 200, 239, 239); setFillColor(rgb(9, 9, 9));
              fillRectangle(230, 230, 239, 239); },
         [] { setFillColor(rgb(0, 128, 0)); fillRectangle(200, 200, 239, 239); }, false, {230, 230, 240, 240}},
    };
    setWorkingTarget(nullptr);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        resetPresents(kWidth, kHeight);
        windowCanvas().settles = true;
        c.before();
        lockWindow();
        (void)takePicture();  // the screen shows what was drawn before
        unlockWindow();
        if (c.inBatch) beginBatch();
        c.again();
        if (c.inBatch) endBatch();
        lockWindow();
        const Picture picture = takePicture();
        unlockWindow();
        const CanvasRect box = changedBox(picture);
        EXPECT_EQ(box.left, c.changed.left);
        EXPECT_EQ(box.top, c.changed.top);
        EXPECT_EQ(box.right, c.changed.right);
        EXPECT_EQ(box.bottom, c.changed.bottom);
    }
}

// What the changed area keeps: every pixel added, within the rectangle cap;
// a whole-canvas change as one rectangle; nearby rectangles as one.
TEST(ChangedArea, CoversEveryChangeWithinItsCap) {
    constexpr int kAreaWidth = 200;
    constexpr int kAreaHeight = 150;
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 100; ++round) {
        ChangedArea area;
        std::vector<bool> added(static_cast<size_t>(kAreaWidth) * kAreaHeight, false);
        const int count = std::uniform_int_distribution<int>(1, 30)(random);
        for (int i = 0; i < count; ++i) {
            const int left = std::uniform_int_distribution<int>(0, kAreaWidth - 1)(random);
            const int top = std::uniform_int_distribution<int>(0, kAreaHeight - 1)(random);
            const CanvasRect r{left, top, std::min(kAreaWidth, left + std::uniform_int_distribution<int>(1, 40)(random)),
                               std::min(kAreaHeight, top + std::uniform_int_distribution<int>(1, 40)(random))};
            addChange(area, r);
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) added[static_cast<size_t>(y) * kAreaWidth + x] = true;
        }
        ASSERT_LE(area.count, kMaxChangedRects);
        std::vector<bool> covered(added.size(), false);
        for (int i = 0; i < area.count; ++i) {
            const CanvasRect& r = area.rects[i];
            ASSERT_LT(r.left, r.right);
            ASSERT_LT(r.top, r.bottom);
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) covered[static_cast<size_t>(y) * kAreaWidth + x] = true;
        }
        for (size_t at = 0; at < added.size(); ++at)
            ASSERT_TRUE(!added[at] || covered[at]) << "pixel " << at % kAreaWidth << "," << at / kAreaWidth << " lost";
    }

    ChangedArea area;
    addChange(area, {10, 10, 20, 20});
    addChange(area, {300, 300, 310, 310});
    EXPECT_EQ(area.count, 2) << "far apart, two rectangles";
    addChange(area, {22, 10, 30, 20});
    EXPECT_EQ(area.count, 2) << "close by, one";
    addChange(area, {0, 0, kWidth, kHeight});
    ASSERT_EQ(area.count, 1);
    EXPECT_EQ(area.rects[0].right, kWidth);
    EXPECT_EQ(area.rects[0].bottom, kHeight);
    addChange(area, {5, 5, 5, 9});
    EXPECT_EQ(area.count, 1) << "an empty rectangle adds nothing";
}

}  // namespace

// The present rule wakes the window thread through its backend; here nothing runs there.
void wakeWindowThread() {}
