// Text on a canvas: placement, clipping, colour blending, background modes and faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "layout.h"
#include "platform.h"
#include "core/text.h"

namespace {

constexpr unsigned kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr int kCanvasWidth = layout::kWidth;
constexpr int kCanvasHeight = layout::kHeight;
const wchar_t* const kSong = L"\u5b8b\u4f53";

// A text rectangle, as drawTextInRect takes it: right and bottom exclusive.
using layout::Rect;
constexpr Rect kWindow{0, 0, kCanvasWidth, kCanvasHeight};
using layout::kWins;  // the tally's left number area

struct Style {
    int height;
    int width;
    uint32_t color;
    int mode = TRANSPARENT;
    uint32_t background = rgb(0, 0, 0);
    std::wstring face = kSong;
};

// A canvas whose every pixel differs from its neighbours, so a pixel left
// alone is told from one painted any single colour.
Canvas patternedCanvas() {
    Canvas canvas;
    canvasResize(canvas, kCanvasWidth, kCanvasHeight);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            canvas.pixels[static_cast<size_t>(y) * canvas.width + x] =
                rgb(40 + x % 150, 60 + y % 130, 80 + (x + y) % 170);
    return canvas;
}

Canvas plainCanvas(uint32_t color) {
    Canvas canvas;
    canvasResize(canvas, kCanvasWidth, kCanvasHeight);
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), color);
    return canvas;
}

Canvas drawn(Canvas canvas, const std::wstring& text, const Style& style, const Rect& r,
             unsigned format = kCentred) {
    canvas.state.textHeight = style.height;
    canvas.state.textWidth = style.width;
    canvas.state.textFace = style.face;
    canvas.state.textColor = style.color;
    canvas.state.backgroundMode = style.mode;
    canvas.state.backgroundColor = style.background;
    canvasDrawText(canvas, text.c_str(), r.left, r.top, r.right, r.bottom, format);
    return canvas;
}

uint32_t at(const Canvas& canvas, int x, int y) {
    return canvas.pixels[static_cast<size_t>(y) * canvas.width + x];
}

// Bounding box (exclusive right and bottom) of the pixels that differ
// between two canvases, or of those equal to colour; empty: right <= left.
struct Box {
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -(1 << 30);
    int bottom = -(1 << 30);
    bool empty() const { return right <= left; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    void add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
    }
};

Box changedBox(const Canvas& before, const Canvas& after) {
    Box box;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x)
            if (at(before, x, y) != at(after, x, y)) box.add(x, y);
    return box;
}

int channelDistance(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8)
        sum += std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
    return sum;
}

// GDI's antialiased text: the brightness of each of its 17 coverage levels
// for white text on black, and its blend of a level of text over a pixel,
// channel by channel, towards the text by the ramp from the ground's side.
constexpr int kRamp[17] = {0, 77, 104, 124, 140, 154, 167, 178, 189, 199, 208, 217, 225, 233, 240, 248, 255};

uint32_t gdiBlend(uint32_t text, uint32_t under, int level) {
    if (level <= 1) return under;
    if (level >= 16) return text;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int t = static_cast<int>(text >> shift & 0xFF);
        const int u = static_cast<int>(under >> shift & 0xFF);
        int v = u;
        if (u > t) v = t + (u - t) * (kRamp[16 - level] + (255 - kRamp[16 - level]) * t / 255 - t) / (255 - t);
        if (u < t) v = t - (t - u) * (t - kRamp[level] * t / 255) / t;
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

// The level of a pixel of white text drawn on black; -1 when no level gives it.
int levelOf(uint32_t whiteOnBlack) {
    for (int level = 0; level < 17; ++level)
        if (static_cast<uint32_t>(kRamp[level]) == (whiteOnBlack & 0xFF)) return level;
    return -1;
}

// The text for a failure message, non-ASCII characters escaped.
std::string name(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return out;
}

struct PlacedCase {
    std::wstring text;
    Style style;
    Rect rect;
    bool symmetric;       // ink centred in its advance: checked for horizontal centring
    int verticalSlack;    // how far the ink's centre may sit from the cell's
    int darkestLevel;     // the fullest coverage some pixel reaches, of GDI's 16
};

// Ink lies well inside the rectangle, is the text colour itself where it is darkest (the
// tally's thin figures too, as on Windows) and sits
// centred: within a pixel or two across for symmetric strings, and down by no
// more than the font's own offset of capitals and figures within the cell.
TEST(TextTest, DrawsInsideItsRectangleInItsColourCentred) {
    const uint32_t magenta = rgb(255, 0, 255);
    const std::vector<PlacedCase> cases = {
        {L"You Win!", {64, 40, magenta}, kWindow, false, 3, 16},
        {L"You Lose...", {64, 40, magenta}, kWindow, false, 3, 16},
        {L"Tie", {64, 40, rgb(255, 128, 0)}, kWindow, false, 3, 16},
        {L"0", {20, 10, rgb(0, 0, 0)}, kWins, true, 2, 16},
        {L"8", {20, 10, rgb(0, 90, 200)}, {17, 3, 55, 24}, true, 2, 15},
        {L"00", {20, 10, rgb(0, 0, 0)}, {251, 100, 289, 121}, true, 2, 16},
        {L"12", {20, 10, rgb(0, 0, 0)}, kWins, false, 2, 16},
    };
    for (const PlacedCase& c : cases) {
        SCOPED_TRACE(name(c.text));
        const Canvas before = plainCanvas(rgb(255, 255, 255));
        const Canvas after = drawn(before, c.text, c.style, c.rect);
        const Box ink = changedBox(before, after);
        ASSERT_FALSE(ink.empty());
        // Clear of the edges: nothing of these texts is cut off by the clip.
        EXPECT_GT(ink.left, c.rect.left);
        EXPECT_GT(ink.top, c.rect.top);
        EXPECT_LT(ink.right, c.rect.right);
        EXPECT_LT(ink.bottom, c.rect.bottom);

        uint32_t darkest = rgb(255, 255, 255);
        for (uint32_t pixel : after.pixels)
            if (channelDistance(pixel, rgb(255, 255, 255)) >
                channelDistance(darkest, rgb(255, 255, 255)))
                darkest = pixel;
        int level = 16;
        while (level >= c.darkestLevel && gdiBlend(c.style.color, rgb(255, 255, 255), level) != darkest)
            --level;
        EXPECT_GE(level, c.darkestLevel) << "darkest pixel " << std::hex << darkest;

        // Twice the centres, to stay in whole numbers.
        const int rectCentreX = c.rect.left + c.rect.right;
        const int rectCentreY = c.rect.top + c.rect.bottom;
        if (c.symmetric) {
            EXPECT_NEAR(ink.left + ink.right, rectCentreX, 4);
        }
        EXPECT_NEAR(ink.top + ink.bottom, rectCentreY, 2 * c.verticalSlack);
    }
}

struct LayoutCase {
    std::wstring text;
    int height;
    int width;
    Rect rect;
    unsigned format;
    Rect box;  // where the opaque box lands, right and bottom exclusive
};

// The opaque box is the text's own box: as tall as the cell, as wide as the
// advances, centred across and down with each half truncated; without the
// centring flags, at the rectangle's top-left corner. Each box below is
// worked out by hand: "12" at 10 wide is 20 wide, so in 107..144 its left is
// (107 + 144 - 20) / 2 = 115 (115.5 truncated); a 20 high cell in 431..453
// goes 22 / 2 - 20 / 2 = 1 down, to 432. At 64 x 40 the Song face's advances
// make "Tie" 118 wide and "You Win!" 319: (575 - 319) / 2 = 128.
TEST(TextTest, PlacesItsBoxByTheCentringRule) {
    const std::vector<LayoutCase> cases = {
        {L"0", 20, 10, kWins, kCentred, {120, 432, 130, 452}},
        {L"12", 20, 10, {107, 431, 144, 453}, kCentred, {115, 432, 135, 452}},
        {L"7", 21, 11, {10, 10, 50, 32}, kCentred, {24, 11, 35, 32}},
        {L"Tie", 64, 40, kWindow, kCentred, {228, 202, 346, 266}},
        {L"You Win!", 64, 40, {1, 3, 574, 466}, kCentred, {128, 202, 447, 266}},
        {L"Tie", 64, 40, {30, 40, 400, 300}, DT_SINGLELINE, {30, 40, 148, 104}},
        {L"12", 20, 10, {30, 40, 100, 300}, DT_CENTER | DT_SINGLELINE, {55, 40, 75, 60}},
        {L"12", 20, 10, {30, 40, 100, 301}, DT_VCENTER | DT_SINGLELINE, {30, 160, 50, 180}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(name(c.text) + " format " + std::to_string(c.format) + " top " +
                     std::to_string(c.rect.top));
        const Canvas before = plainCanvas(rgb(255, 255, 255));
        const Style style{c.height, c.width, rgb(0, 0, 0), OPAQUE, rgb(0, 0, 255)};
        const Canvas after = drawn(before, c.text, style, c.rect, c.format);
        const Box box = changedBox(before, after);
        ASSERT_FALSE(box.empty());
        EXPECT_EQ(box.left, c.box.left);
        EXPECT_EQ(box.top, c.box.top);
        EXPECT_EQ(box.right, c.box.right);
        EXPECT_EQ(box.bottom, c.box.bottom);
        // The box's corners are background, not ink, in this font.
        EXPECT_EQ(at(after, box.left, box.top), rgb(0, 0, 255));
        EXPECT_EQ(at(after, box.right - 1, box.bottom - 1), rgb(0, 0, 255));
    }
}

struct ModeCase {
    const char* label;
    int mode;
};

// Every pixel is GDI's blend of the text over what lies under it at the
// glyph's level (read from white text drawn on black): the canvas in
// transparent mode, the background colour inside the box in opaque mode.
// Transparent mode leaves the canvas between the letters.
TEST(TextTest, BlendsByCoverageOverWhatTheModeLeavesUnder) {
    const Rect rect{20, 30, 560, 200};
    const std::wstring text = L"You Win!";
    const uint32_t textColor = rgb(200, 30, 120);
    const uint32_t backgroundColor = rgb(10, 220, 90);
    const Canvas coverage =
        drawn(plainCanvas(rgb(0, 0, 0)), text, {64, 40, rgb(255, 255, 255)}, rect);
    const Canvas opaqueBox = drawn(plainCanvas(rgb(0, 0, 0)), text,
                                   {64, 40, rgb(0, 0, 0), OPAQUE, rgb(255, 255, 255)}, rect);
    const Box box = changedBox(plainCanvas(rgb(0, 0, 0)), opaqueBox);
    ASSERT_FALSE(box.empty());

    for (const ModeCase& c : {ModeCase{"transparent", TRANSPARENT}, ModeCase{"opaque", OPAQUE}}) {
        SCOPED_TRACE(c.label);
        const Canvas before = patternedCanvas();
        const Canvas after =
            drawn(before, text, {64, 40, textColor, c.mode, backgroundColor}, rect);
        int bare = 0;
        int partial = 0;
        for (int y = 0; y < before.height; ++y) {
            for (int x = 0; x < before.width; ++x) {
                const int level = levelOf(at(coverage, x, y));
                ASSERT_GE(level, 0) << "at " << x << "," << y;
                const bool inBox = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                const uint32_t under =
                    c.mode == OPAQUE && inBox ? backgroundColor : at(before, x, y);
                ASSERT_EQ(at(after, x, y), gdiBlend(textColor, under, level))
                    << "at " << x << "," << y;
                if (inBox && level == 0) ++bare;
                if (level > 1 && level < 16) ++partial;
            }
        }
        EXPECT_GT(bare, box.width() * box.height() / 2);
        EXPECT_GT(partial, 0);
    }
}

struct ClipCase {
    std::wstring text;
    int height;
    int width;
    Rect rect;
};

// Text wider or taller than its rectangle, or partly or wholly off the
// canvas, changes only pixels inside both; in opaque mode its box fills the
// rectangle across.
TEST(TextTest, ClipsToTheRectangleAndTheCanvas) {
    const std::vector<ClipCase> cases = {
        {L"-32768", 20, 10, kWins}, {L"You Lose...", 64, 40, {200, 200, 260, 230}},
        {L"You Win!", 64, 40, {-50, -10, 40, 15}}, {L"You Win!", 64, 40, {540, 420, 700, 480}},
        {L"Tie", 64, 40, {600, 10, 700, 100}},     {L"Tie", 64, 40, {300, 100, 200, 50}},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(name(c.text) + " left " + std::to_string(c.rect.left));
        const Canvas before = plainCanvas(rgb(255, 255, 255));
        const Canvas after = drawn(
            before, c.text, {c.height, c.width, rgb(0, 0, 0), OPAQUE, rgb(0, 255, 0)}, c.rect);
        const Box visible{std::max(c.rect.left, 0), std::max(c.rect.top, 0),
                          std::min(c.rect.right, kCanvasWidth),
                          std::min(c.rect.bottom, kCanvasHeight)};
        const Box changed = changedBox(before, after);
        if (visible.empty()) {
            EXPECT_TRUE(changed.empty());
            continue;
        }
        ASSERT_FALSE(changed.empty());
        EXPECT_EQ(changed.left, visible.left);
        EXPECT_EQ(changed.right, visible.right);
        EXPECT_GE(changed.top, visible.top);
        EXPECT_LE(changed.bottom, visible.bottom);
    }
}

// Every Song name draws in the one Song face, which is not the serif face an
// unknown name falls back to; an unknown or empty name still draws.
TEST(TextTest, FindsAFaceForEveryName) {
    const Rect rect = kWindow;
    const Canvas before = plainCanvas(rgb(255, 255, 255));
    const Canvas song = drawn(before, L"You Win!", {64, 40, rgb(0, 0, 0)}, rect);
    for (const wchar_t* face : {L"SimSun", L"simsun", L"NSimSun", L"\u65b0\u5b8b\u4f53"}) {
        SCOPED_TRACE(name(face));
        Style style{64, 40, rgb(0, 0, 0)};
        style.face = face;
        EXPECT_TRUE(drawn(before, L"You Win!", style, rect).pixels == song.pixels);
    }
    for (const wchar_t* face : {L"No Such Face At All", L"", L"DejaVu Sans"}) {
        SCOPED_TRACE(name(face));
        Style style{64, 40, rgb(0, 0, 0)};
        style.face = face;
        const Canvas fallback = drawn(before, L"You Win!", style, rect);
        const Box ink = changedBox(before, fallback);
        ASSERT_FALSE(ink.empty());
        EXPECT_GT(ink.width(), 200);
        EXPECT_FALSE(fallback.pixels == song.pixels);
    }
}

// The width is the average character width: twice the width, twice the
// advances and about twice the ink, at the same height.
TEST(TextTest, StretchesToTheAverageWidth) {
    const Rect rect = kWindow;
    const Canvas before = plainCanvas(rgb(255, 255, 255));
    auto boxes = [&](int width) {
        const Box box = changedBox(
            before,
            drawn(before, L"You Win!", {64, width, rgb(0, 0, 0), OPAQUE, rgb(0, 0, 255)}, rect));
        const Box ink =
            changedBox(before, drawn(before, L"You Win!", {64, width, rgb(0, 0, 0)}, rect));
        return std::make_pair(box, ink);
    };
    const auto [wideBox, wideInk] = boxes(40);
    const auto [narrowBox, narrowInk] = boxes(20);
    EXPECT_NEAR(wideBox.width(), 2 * narrowBox.width(), 8);
    EXPECT_NEAR(wideBox.width(), 8 * 40, 8);
    EXPECT_NEAR(wideInk.width(), 2 * narrowInk.width(), narrowInk.width() / 10);
    EXPECT_EQ(wideBox.height(), 64);
    EXPECT_EQ(narrowBox.height(), 64);
    EXPECT_NEAR(wideInk.height(), narrowInk.height(), 1);
}

// A minus sign before a digit shows inside a score box, left of the digit.
TEST(TextTest, ShowsTheMinusSignOfANegativeNumber) {
    const Rect rect = kWins;
    const Style style{20, 10, rgb(0, 0, 0)};
    const Canvas before = plainCanvas(rgb(255, 255, 255));
    const Canvas negative = drawn(before, L"-5", style, rect);
    const Box ink = changedBox(before, negative);
    const Box digit = changedBox(before, drawn(before, L"5", style, rect));
    ASSERT_FALSE(ink.empty());
    ASSERT_FALSE(digit.empty());
    EXPECT_GE(ink.left, rect.left);
    EXPECT_LE(ink.right, rect.right);
    EXPECT_GE(ink.width(), digit.width() + 5);
    // The leftmost column holds the minus: a thin stroke, not the digit.
    Box minus;
    for (int y = rect.top; y < rect.bottom; ++y)
        if (at(negative, ink.left, y) != at(before, ink.left, y)) minus.add(ink.left, y);
    EXPECT_LE(minus.height(), 3);
}

// Empty text draws nothing; text drawn again after other styles and faces,
// more of them than the caches keep, is the same as the first time.
TEST(TextTest, DrawsTheSameAfterOtherStylesAndNothingForEmptyText) {
    const Rect rect = kWindow;
    const Canvas before = plainCanvas(rgb(255, 255, 255));
    EXPECT_TRUE(changedBox(before, drawn(before, L"", {64, 40, rgb(0, 0, 0)}, rect)).empty());
    Canvas nullText = before;
    canvasDrawText(nullText, nullptr, rect.left, rect.top, rect.right, rect.bottom, kCentred);
    EXPECT_TRUE(nullText.pixels == before.pixels);

    const Canvas first = drawn(before, L"You Win!", {64, 40, rgb(0, 0, 0)}, rect);
    Style other{64, 20, rgb(0, 0, 0)};
    drawn(before, L"You Win!", other, rect);
    drawn(before, L"You Win!", {20, 10, rgb(0, 0, 0)}, rect);
    other.face = L"DejaVu Sans";
    drawn(before, L"You Win!", other, rect);
    for (int width = 1; width <= 40; ++width) drawn(before, L"Tie", {width + 20, width, rgb(0, 0, 0)}, rect);
    EXPECT_TRUE(drawn(before, L"You Win!", {64, 40, rgb(0, 0, 0)}, rect).pixels == first.pixels);
}

}  // namespace
