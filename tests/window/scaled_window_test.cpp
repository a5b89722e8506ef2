// The built game on scaled X11 screens: the window's size for each desktop scale, and every screen
// shown with each pixel as a block, played through at the enlarged positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_driver.h"

namespace {

using namespace layout;

const std::string kProgram = DRIVEN_PROGRAM;
const std::string kSourceDir = SOURCE_DIR;

constexpr int kScreenMs = 3000;  // for a screen to show after the input that brings it

// --- The window's size ---------------------------------------------------------

struct SizeCase {
    const char* name;
    Desktop desktop;
    int scale;
};

class WindowScale : public DrivenGame, public ::testing::WithParamInterface<SizeCase> {
protected:
    void SetUp() override { launch(kProgram, kSourceDir, GetParam().desktop); }
};

TEST_P(WindowScale, MakesTheClientAreaAWholeMultipleOfTheGamesWindow) {
    const int scale = GetParam().scale;
    int width = 0, height = 0;
    server.size(window, width, height);
    EXPECT_EQ(width, kWidth * scale);
    EXPECT_EQ(height, kHeight * scale);
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    ASSERT_TRUE(server.sizeLimits(window, minWidth, minHeight, maxWidth, maxHeight));
    EXPECT_EQ(minWidth, kWidth * scale);
    EXPECT_EQ(maxWidth, kWidth * scale);
    EXPECT_EQ(minHeight, kHeight * scale);
    EXPECT_EQ(maxHeight, kHeight * scale);
}

const std::string kLarge = "1800x1500x24";  // room for three times the window
const std::string kSmall = "1024x768x24";   // room for once only

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowScale,
    ::testing::Values(
        SizeCase{"WithoutResources", {kLarge, "", {}}, 1},
        SizeCase{"At96Dpi", {kLarge, "Xft.dpi: 96\n", {}}, 1},
        SizeCase{"At120DpiRoundsDown", {kLarge, "Xft.dpi: 120\n", {}}, 1},
        SizeCase{"At144DpiRoundsUp", {kLarge, "Xft.dpi: 144\n", {}}, 2},
        SizeCase{"At192Dpi", {kLarge, "Xft.dpi: 192\n", {}}, 2},
        SizeCase{"At288Dpi", {kLarge, "Xft.dpi:\t288.0\n", {}}, 3},
        SizeCase{"At192DpiOnAScreenTooSmall", {kSmall, "Xft.dpi: 192\n", {}}, 1},
        SizeCase{"OverrideBelowTheDesktop", {kLarge, "Xft.dpi: 192\n", {"NOUGHTS_SCALE=1"}}, 1},
        SizeCase{"OverrideAboveTheDesktop", {kLarge, "", {"NOUGHTS_SCALE=3"}}, 3},
        SizeCase{"OverrideNotAWholeNumber", {kLarge, "Xft.dpi: 192\n", {"NOUGHTS_SCALE=1.5"}}, 2},
        SizeCase{"OverrideOutOfRange", {kLarge, "", {"NOUGHTS_SCALE=0"}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Every screen doubled ------------------------------------------------------

// The picture with each scale x scale block as one pixel; false (and the
// first block that is not one colour in where) unless every block is uniform.
bool shrink(const Picture& shot, int scale, Picture& small, std::string& where) {
    small.width = shot.width / scale;
    small.height = shot.height / scale;
    small.pixels.assign(static_cast<size_t>(small.width) * small.height, 0);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x) {
            const uint32_t colour = shot.at(x * scale, y * scale);
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    if (shot.at(x * scale + dx, y * scale + dy) != colour) {
                        where = "block (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                        return false;
                    }
            small.pixels[static_cast<size_t>(y) * small.width + x] = colour;
        }
    return true;
}

// The same game at 96 dpi and at 192 dpi, each on a display of its own, given
// the same input at the same game positions.
class DoubledScreens : public ::testing::Test {
protected:
    void SetUp() override {
        launchOn({}, kProgram, kSourceDir, single.server, single.program, single.window);
        if (IsSkipped() || HasFatalFailure()) return;
        launchOn({kLarge, "Xft.dpi: 192\n", {}}, kProgram, kSourceDir, doubled.server,
                 doubled.program, doubled.window);
    }

    struct Game {
        XServer server;
        Process program;
        Window window = 0;
    };

    // Game positions; the doubled game gets them doubled.
    void move(int x, int y) {
        single.server.movePointer(single.window, x, y);
        doubled.server.movePointer(doubled.window, 2 * x, 2 * y);
    }
    void click(const Rect& where) {
        move(where.centreX(), where.centreY());
        single.server.click(1);
        doubled.server.click(1);
    }

    // Waits for the 1x game to show a picture other than the last one
    // compared, and the 2x game to show that picture doubled; the doubled
    // one's blocks as pixels in shown.
    void expectSameScreen(const std::string& screen, Picture* shown = nullptr) {
        Picture one, two, small;
        std::string fault = "no uniform blocks";
        const bool same = waitUntil(kScreenMs, [&] {
            one = single.server.screenshot(single.window);
            if (one.pixels == last.pixels) return false;
            two = doubled.server.screenshot(doubled.window);
            if (two.width != 2 * kWidth || two.height != 2 * kHeight) return false;
            return shrink(two, 2, small, fault) && small.pixels == one.pixels;
        });
        ASSERT_TRUE(same) << screen << ": " << fault << "; screenshots in " << keep(one, screen + "-1x")
                          << " and " << keep(two, screen + "-2x");
        last = one;
        if (shown != nullptr) *shown = small;
    }

    Game single;
    Game doubled;
    Picture last;  // the 1x picture compared last
};

TEST_F(DoubledScreens, ShowEachPixelAsATwoByTwoBlockAndTakeClicksAtDoubledPositions) {
    last.pixels = {1};  // any first picture differs
    ASSERT_NO_FATAL_FAILURE(expectSameScreen("black"));
    move(100, 100);
    ASSERT_NO_FATAL_FAILURE(expectSameScreen("welcome"));
    // During the welcome's second this motion waits in the queue; the setup
    // screen it brings is what is waited for.
    move(kEasy.centreX(), kEasy.centreY());
    ASSERT_NO_FATAL_FAILURE(expectSameScreen("setup-hover"));
    click(kEasy);
    ASSERT_NO_FATAL_FAILURE(expectSameScreen("setup-easy"));
    click(kYouFirst);
    ASSERT_NO_FATAL_FAILURE(expectSameScreen("setup-you"));
    click(kCircle);
    ASSERT_NO_FATAL_FAILURE(expectSameScreen("setup-circle"));
    click(kStart);
    ASSERT_NO_FATAL_FAILURE(expectSameScreen("game"));
    move(kCells[4].centreX(), kCells[4].centreY());
    ASSERT_NO_FATAL_FAILURE(expectSameScreen("game-highlight"));
    // The computer answers with a move of its own choosing in each game, so
    // from here only the doubled game's own picture is read.
    doubled.server.movePointer(doubled.window, 2 * kCells[4].centreX(), 2 * kCells[4].centreY());
    doubled.server.click(1);
    Picture two, small;
    std::string fault;
    EXPECT_TRUE(waitUntil(kScreenMs, [&] {
        two = doubled.server.screenshot(doubled.window);
        return shrink(two, 2, small, fault) && readBoard(small)[4] == 'O';
    })) << "no circle in the centre cell: " << fault << "; screenshot in " << keep(two, "played-2x");
}

}  // namespace
