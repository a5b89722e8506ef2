// The desktop windows' scale rule on its own: dots per inch and room to a scale, window pixels back to game pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "window/window_scale.h"

namespace {

constexpr int kGameWidth = 574;
constexpr int kGameHeight = 468;

struct DpiCase {
    double dpi;
    int roomWidth, roomHeight;  // 0: not known
    int scale;
};

TEST(ScaleRule, FromDotsPerInchAndTheRoomOnTheDesktop) {
    const DpiCase cases[] = {
        // Without a dpi the window is at its own size.
        {0, 0, 0, 1},
        {-96, 0, 0, 1},
        {std::nan(""), 0, 0, 1},
        // 96 dpi per unit, halves up.
        {48, 0, 0, 1},
        {96, 0, 0, 1},
        {120, 0, 0, 1},
        {143.9, 0, 0, 1},
        {144, 0, 0, 2},
        {192, 0, 0, 2},
        {239.9, 0, 0, 2},
        {240, 0, 0, 3},
        {288, 0, 0, 3},
        {720, 0, 0, 8},
        {768, 0, 0, 8},
        {960, 0, 0, 8},
        {100000, 0, 0, 8},
        // Lowered until the window fits the room, never below 1.
        {192, 1148, 936, 2},
        {192, 1147, 936, 1},
        {192, 1148, 935, 1},
        {192, 4000, 900, 1},
        {192, 100, 100, 1},
        {96, 100, 100, 1},
        {384, 1800, 1500, 3},
        {384, 1800, 5000, 3},
        {384, 2296, 1872, 4},
        {768, 3000, 3000, 5},
        // A room with either side unknown does not count.
        {192, 4000, 0, 2},
        {192, 0, 100, 2},
        {288, -1, -1, 3},
    };
    for (const DpiCase& c : cases)
        EXPECT_EQ(scaleForDpi(c.dpi, kGameWidth, kGameHeight, c.roomWidth, c.roomHeight), c.scale)
            << c.dpi << " dpi in " << c.roomWidth << " x " << c.roomHeight;
}

// Each game pixel is a scale x scale block; positions left of and above the window
// belong to the blocks of negative game pixels.
TEST(ScaleRule, WindowPixelsToTheGamePixelWhoseBlockHoldsThem) {
    const struct {
        int position, scale, gamePixel;
    } cases[] = {
        {0, 1, 0},     {573, 1, 573}, {-1, 1, -1},    {-40, 1, -40},
        {0, 2, 0},     {1, 2, 0},     {2, 2, 1},      {1147, 2, 573}, {1148, 2, 574},
        {-1, 2, -1},   {-2, 2, -1},   {-3, 2, -2},
        {2, 3, 0},     {3, 3, 1},     {-1, 3, -1},    {-3, 3, -1},    {-4, 3, -2},
        {4591, 8, 573}, {-8, 8, -1},  {-9, 8, -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toGamePixels(c.position, c.scale), c.gamePixel) << c.position << " at scale " << c.scale;
}

// NOUGHTS_SCALE chooses the scale when it is a whole number in range; anything else is no choice.
TEST(ScaleRule, OverrideFromTheEnvironment) {
    const struct {
        const char* value;  // null: unset
        int scale;
    } cases[] = {
        {nullptr, 0}, {"1", 1}, {"3", 3},   {"8", 8},   {"9", 0},    {"0", 0},
        {"-2", 0},    {"", 0},  {"1.5", 0}, {"2x", 0},  {"two", 0},  {"99999999999999999999", 0},
    };
    const char* saved = std::getenv("NOUGHTS_SCALE");
    const std::string kept = saved ? saved : "";
    for (const auto& c : cases) {
        if (c.value)
            setenv("NOUGHTS_SCALE", c.value, 1);
        else
            unsetenv("NOUGHTS_SCALE");
        EXPECT_EQ(scaleOverride(), c.scale) << "NOUGHTS_SCALE=" << (c.value ? c.value : "(unset)");
    }
    if (saved)
        setenv("NOUGHTS_SCALE", kept.c_str(), 1);
    else
        unsetenv("NOUGHTS_SCALE");
}

}  // namespace
