// Tests of the canvas pixel primitives and of the drawing services over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/canvas.h"
#include "headless/headless.h"
#include "layout.h"
#include "platform.h"

namespace {

using Point = std::pair<int, int>;

using layout::kBlack;
using layout::kGreen;
using layout::kGrey;
using layout::kMaskedGreen;
using layout::kMaskedRed;
using layout::kRed;
using layout::kWhite;
constexpr uint32_t kBlue = rgb(0, 0, 255);  // one the game does not draw

// Black pixels with the default drawing state, so a test sets only the settings it is about.
Canvas blankCanvas(int width, int height) {
    Canvas canvas;
    canvasResize(canvas, width, height);
    return canvas;
}

// Comparing such sets finds missing and stray pixels in one check. It can't tell whether a pixel
// was drawn twice; the dash tests do that.
std::set<Point> pixelsNot(const Canvas& canvas, uint32_t color) {
    std::set<Point> points;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            if (canvasReadPixel(canvas, x, y) != color) points.insert({x, y});
    return points;
}

int countColor(const Canvas& canvas, uint32_t color) {
    int count = 0;
    for (uint32_t pixel : canvas.pixels) count += pixel == color;
    return count;
}

// Source pixels that name their own position: 1 + x + 100 * y.
Canvas patternCanvas(int width, int height) {
    // Pixel (3, 2) holds 1 + 3 + 200 = 204. Starting at 1 keeps every source pixel different from
    // the 0 of a blank target, and values stay unique while the width is at most 100.
    Canvas canvas = blankCanvas(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) canvas.pixels[y * width + x] = 1 + x + 100 * y;
    return canvas;
}

// set and untouched name the telling pixels; count catches strays that neither list mentions.
struct PixelCase {
    const char* name;
    std::function<void(Canvas&)> draw;
    std::vector<Point> set;
    std::vector<Point> untouched;
    int count;  // pixels set in all, or -1 when not checked
};

// Each case draws in white with the defaults on a black 20 x 20 canvas.
TEST(CanvasPixels, CaseTable) {
    // The counts follow from inclusive edges. Columns 2 to 8 and rows 3 to 7 make 7 by 5 pixels:
    // 35 filled, and 20 in the outline once the four shared corners are taken off. Clipped shapes
    // count what is left: the fill from -5 to 2 keeps 3 by 3 = 9, and the outline from -3 to 3
    // keeps 4 + 4 - 1 = 7 of its right and bottom sides.
    const std::vector<PixelCase> cases = {
        {"outline edges inclusive", [](Canvas& c) { canvasRectangleOutline(c, 2, 3, 8, 7); },
         {{2, 3}, {8, 3}, {2, 7}, {8, 7}, {5, 3}, {2, 5}, {8, 5}, {5, 7}},
         {{3, 4}, {7, 6}, {5, 5}, {1, 3}, {9, 7}, {5, 2}, {5, 8}}, 2 * 7 + 2 * 5 - 4},
        {"outline swapped corners", [](Canvas& c) { canvasRectangleOutline(c, 8, 7, 2, 3); },
         {{2, 3}, {8, 7}, {5, 3}, {2, 5}}, {{5, 5}}, 20},
        {"outline of one row", [](Canvas& c) { canvasRectangleOutline(c, 2, 4, 6, 4); },
         {{2, 4}, {6, 4}}, {{1, 4}, {7, 4}}, 5},
        {"fill edges inclusive", [](Canvas& c) { canvasFillRectangle(c, 2, 3, 8, 7); },
         {{2, 3}, {8, 3}, {2, 7}, {8, 7}, {5, 5}}, {{1, 3}, {9, 7}, {2, 2}, {8, 8}}, 7 * 5},
        {"fill swapped corners", [](Canvas& c) { canvasFillRectangle(c, 8, 7, 2, 3); },
         {{2, 3}, {8, 7}}, {{9, 7}}, 35},
        {"line start set, end not", [](Canvas& c) { canvasLine(c, 1, 1, 10, 1); },
         {{1, 1}, {9, 1}}, {{0, 1}, {10, 1}}, 9},
        {"line (0,0)-(4,1)", [](Canvas& c) { canvasLine(c, 0, 0, 4, 1); },
         {{0, 0}, {1, 0}, {2, 0}, {3, 1}}, {{4, 1}, {2, 1}, {3, 0}}, 4},
        {"steep tie goes left", [](Canvas& c) { canvasLine(c, 0, 0, 1, 4); },
         {{0, 0}, {0, 1}, {0, 2}, {1, 3}}, {{1, 2}, {1, 4}}, 4},
        {"zero-length line", [](Canvas& c) { canvasLine(c, 5, 5, 5, 5); }, {}, {{5, 5}}, 0},
        {"fill of one pixel", [](Canvas& c) { canvasFillRectangle(c, 5, 5, 5, 5); }, {{5, 5}}, {}, 1},
        {"fill clipped top-left", [](Canvas& c) { canvasFillRectangle(c, -5, -5, 2, 2); },
         {{0, 0}, {2, 2}}, {{3, 0}, {0, 3}}, 9},
        {"fill clipped bottom-right", [](Canvas& c) { canvasFillRectangle(c, 17, 17, 30, 30); },
         {{17, 17}, {19, 19}}, {{16, 19}}, 9},
        {"fill far outside", [](Canvas& c) { canvasFillRectangle(c, INT_MIN, INT_MIN, -1, INT_MAX); },
         {}, {}, 0},
        {"outline clipped top-left", [](Canvas& c) { canvasRectangleOutline(c, -3, -3, 3, 3); },
         {{3, 0}, {0, 3}, {3, 3}}, {{0, 0}, {2, 2}}, 7},
        {"outline clipped bottom-right",
         [](Canvas& c) { canvasRectangleOutline(c, 16, 16, 25, 25); },
         {{16, 16}, {19, 16}, {16, 19}}, {{17, 17}, {19, 19}}, 7},
        {"outline round the canvas", [](Canvas& c) { canvasRectangleOutline(c, -1, -1, 20, 20); },
         {}, {}, 0},
        {"line across, left to right", [](Canvas& c) { canvasLine(c, -10, 5, 30, 5); },
         {{0, 5}, {19, 5}}, {}, 20},
        {"line across, bottom to top", [](Canvas& c) { canvasLine(c, 5, 30, 5, -10); },
         {{5, 0}, {5, 19}}, {}, 20},
        {"line from far away", [](Canvas& c) { canvasLine(c, INT_MIN, 3, INT_MAX, 3); },
         {{0, 3}, {19, 3}}, {}, 20},
        {"diagonal from far away",
         [](Canvas& c) { canvasLine(c, -1000000000, -1000000000, 1000000000, 1000000000); },
         {{0, 0}, {7, 7}, {19, 19}}, {{1, 0}}, 20},
        // Steps 1e9..1e9+19 of 2e9 rise by 1.000..., so the row is y = 1.
        {"shallow line from far away",
         [](Canvas& c) { canvasLine(c, -1000000000, 0, 1000000000, 2); },
         {{0, 1}, {19, 1}}, {{0, 0}, {0, 2}}, 20},
        // The first visible step is an exact half: the upper pixel wins either way.
        {"clipped start on a half, rising", [](Canvas& c) { canvasLine(c, -2, 1, 2, 0); },
         {{0, 0}, {1, 0}}, {{0, 1}}, 2},
        {"clipped start on a half, leftwards", [](Canvas& c) { canvasLine(c, 21, 0, 17, 1); },
         {{19, 0}, {18, 1}}, {{19, 1}}, 2},
        {"line outside the canvas", [](Canvas& c) { canvasLine(c, -5, -1, 30, -1); }, {}, {}, 0},
        {"circle radius 0", [](Canvas& c) { canvasCircleOutline(c, 5, 6, 0); }, {{5, 6}}, {}, 1},
        {"circle negative radius", [](Canvas& c) { canvasCircleOutline(c, 5, 6, -1); }, {}, {}, 0},
        {"circle radius 1", [](Canvas& c) { canvasCircleOutline(c, 5, 6, 1); },
         {{4, 6}, {6, 6}, {5, 5}, {5, 7}}, {{5, 6}, {4, 5}}, 4},
        {"circle clipped at the corner", [](Canvas& c) { canvasCircleOutline(c, 0, 0, 10); },
         {{10, 0}, {0, 10}}, {{0, 0}, {9, 0}}, -1},
        {"circle far away", [](Canvas& c) { canvasCircleOutline(c, -1000000, 5, 5); }, {}, {}, 0},
    };
    for (const PixelCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh canvas for each case, as the counts would otherwise include earlier drawing.
        Canvas canvas = blankCanvas(20, 20);
        row.draw(canvas);
        for (const Point& p : row.set)
            EXPECT_EQ(canvasReadPixel(canvas, p.first, p.second), kWhite)
                << "(" << p.first << ", " << p.second << ") should be set";
        for (const Point& p : row.untouched)
            EXPECT_EQ(canvasReadPixel(canvas, p.first, p.second), kBlack)
                << "(" << p.first << ", " << p.second << ") should be untouched";
        if (row.count >= 0) {
            EXPECT_EQ(countColor(canvas, kWhite), row.count);
        }
        // White and black together must fill the canvas, so no third colour was written.
        EXPECT_EQ(countColor(canvas, kWhite) + countColor(canvas, kBlack), 20 * 20);
    }
}

// The rule written out: at step i of n along the major axis the minor offset is
// m*i/n rounded to nearest, an exact half going to the smaller coordinate.
std::set<Point> referenceLine(int x1, int y1, int x2, int y2) {
    std::set<Point> points;
    const int dx = x2 - x1, dy = y2 - y1;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    // Two equal points give n = 0, so the loop and its division never run and the set stays empty,
    // as for a zero-length line.
    const int n = xMajor ? std::abs(dx) : std::abs(dy);
    const int minorDelta = xMajor ? dy : dx;
    for (int i = 0; i < n; ++i) {
        // k is the nearest offset to minorDelta * i / n; on a half, the smaller.
        const int twice = 2 * minorDelta * i;
        // Division truncates towards zero, so k may start on the wrong side for either sign. The
        // two loops bring the remainder into the range above -n and up to n, which leaves an exact
        // half with the smaller k. For (0, 0) to (4, 1), step 2 gives twice = 4 and k stays 0;
        // step 3 gives 6, which exceeds 4, so k becomes 1.
        int k = twice / (2 * n);
        while (twice - 2 * n * k > n) ++k;
        while (twice - 2 * n * k <= -n) --k;
        if (xMajor) {
            points.insert({x1 + (dx > 0 ? i : -i), y1 + k});
        } else {
            points.insert({x1 + k, y1 + (dy > 0 ? i : -i)});
        }
    }
    return points;
}

// Lines run from the centre of a 13 by 13 canvas to each of its 169 pixels, so both axes are major
// in turn, in both directions, and the zero-length line is included.
TEST(CanvasLine, MatchesTheRoundingRuleForEveryDirection) {
    for (int x2 = 0; x2 <= 12; ++x2)
        for (int y2 = 0; y2 <= 12; ++y2) {
            Canvas canvas = blankCanvas(13, 13);
            canvasLine(canvas, 6, 6, x2, y2);
            EXPECT_EQ(pixelsNot(canvas, kBlack), referenceLine(6, 6, x2, y2))
                << "(6, 6) -> (" << x2 << ", " << y2 << ")";
        }
}

// Giving an exact half to the smaller coordinate, not to the side nearer the start, is what makes
// both directions agree: (0, 0) to (4, 1) crosses x = 2 at y = 0 either way.
TEST(CanvasLine, ReverseDirectionCoversTheSamePixels) {
    const std::vector<std::pair<Point, Point>> segments = {
        {{0, 0}, {4, 1}},  {{0, 0}, {1, 4}},  {{3, 7}, {11, 2}}, {{0, 0}, {6, 3}},
        {{10, 0}, {0, 5}}, {{2, 2}, {2, 9}},  {{0, 0}, {8, 8}},  {{15, 1}, {1, 4}},
        {{1, 14}, {4, 0}}, {{0, 9}, {14, 2}},
    };
    for (const auto& [a, b] : segments) {
        Canvas forward = blankCanvas(16, 16);
        canvasLine(forward, a.first, a.second, b.first, b.second);
        // A line leaves out its end point, so each run gets its own added by hand; otherwise the
        // two sets would differ in their ends. 16 is the canvas width.
        forward.pixels[b.second * 16 + b.first] = kWhite;
        Canvas backward = blankCanvas(16, 16);
        canvasLine(backward, b.first, b.second, a.first, a.second);
        backward.pixels[a.second * 16 + a.first] = kWhite;
        EXPECT_EQ(pixelsNot(forward, kBlack), pixelsNot(backward, kBlack))
            << "(" << a.first << ", " << a.second << ") <-> (" << b.first << ", " << b.second
            << ")";
    }
}

// R2_MASKPEN ANDs the colour with what is there, channel by channel.
TEST(CanvasRaster, MaskPenAndsWithThePixelThere) {
    // Each primitive is placed to cross (5, 5), the one pixel examined: the outline has its corner
    // there and the circle around (2, 5) its rightmost point.
    const std::vector<std::pair<const char*, std::function<void(Canvas&)>>> primitives = {
        {"fill", [](Canvas& c) { canvasFillRectangle(c, 0, 0, 10, 10); }},
        {"line", [](Canvas& c) { canvasLine(c, 5, 0, 5, 11); }},
        {"outline", [](Canvas& c) { canvasRectangleOutline(c, 5, 5, 8, 8); }},
        {"circle", [](Canvas& c) { canvasCircleOutline(c, 2, 5, 3); }},
    };
    const std::vector<std::pair<uint32_t, uint32_t>> colors = {
        {kWhite, kGrey}, {kGreen, kMaskedGreen}, {kRed, kMaskedRed}, {kBlack, kBlack}};
    for (const auto& [name, draw] : primitives)
        for (const auto& [before, after] : colors) {
            SCOPED_TRACE(std::string(name) + " over " + std::to_string(before));
            Canvas canvas = blankCanvas(12, 12);
            // Lines and fills take their colour from different fields, so both are grey and one
            // expected value serves all four primitives.
            canvas.state.lineColor = kGrey;
            canvas.state.fillColor = kGrey;
            canvas.state.rasterMode = R2_MASKPEN;
            std::fill(canvas.pixels.begin(), canvas.pixels.end(), before);
            draw(canvas);
            EXPECT_EQ(canvasReadPixel(canvas, 5, 5), after);
            // Drawing again in copy mode stores plain grey whatever was there. Over black this is
            // the telling case, as masking leaves black and copying does not.
            canvas.state.rasterMode = R2_COPYPEN;
            draw(canvas);
            EXPECT_EQ(canvasReadPixel(canvas, 5, 5), kGrey);
        }
}

TEST(CanvasRaster, ImageCopiesIgnoreTheRasterMode) {
    Canvas source = blankCanvas(2, 2);
    std::fill(source.pixels.begin(), source.pixels.end(), kGreen);
    Canvas target = blankCanvas(4, 4);
    target.state.rasterMode = R2_MASKPEN;
    // ANDing green with the black target would leave black, so green proves a plain copy.
    canvasPut(target, 1, 1, source);
    EXPECT_EQ(canvasReadPixel(target, 1, 1), kGreen);

    Canvas image;
    // Here the mode is set on the canvas that receives the grab, the other side of the copy.
    image.state.rasterMode = R2_MASKPEN;
    canvasGrab(image, target, 1, 1, 2, 2);
    EXPECT_EQ(canvasReadPixel(image, 0, 0), kGreen);
}

// Dashes: 18 on, 6 off, from the first pixel of each call, clipped pixels counted.
TEST(CanvasDash, LineIsDashedWithGapsByBackgroundMode) {
    constexpr uint32_t kGap = rgb(10, 20, 30);
    struct DashCase {
        const char* name;
        int backgroundMode;
        int rasterMode;
        int startX;
        uint32_t gapColor;  // what a gap pixel shows afterwards
    };
    // An opaque gap is painted in the background colour and a transparent one leaves the blue.
    // Masked, the gap becomes rgb(10, 20, 30) & blue = rgb(0, 0, 30). In the last case x = 0 is
    // already step 10, so the first dash ends at x = 7 and the gap covers 8 to 13.
    const std::vector<DashCase> cases = {
        {"opaque", OPAQUE, R2_COPYPEN, 0, kGap},
        {"transparent", TRANSPARENT, R2_COPYPEN, 0, kBlue},
        {"opaque masked", OPAQUE, R2_MASKPEN, 0, kGap & kBlue},
        {"opaque, 10 steps clipped", OPAQUE, R2_COPYPEN, -10, kGap},
    };
    for (const DashCase& row : cases) {
        SCOPED_TRACE(row.name);
        Canvas canvas = blankCanvas(80, 3);
        std::fill(canvas.pixels.begin(), canvas.pixels.end(), kBlue);
        canvas.state.lineStyle = PS_DASH;
        canvas.state.lineColor = kWhite;
        canvas.state.backgroundColor = kGap;
        canvas.state.backgroundMode = row.backgroundMode;
        canvas.state.rasterMode = row.rasterMode;
        canvasLine(canvas, row.startX, 1, 79, 1);
        // White masked over blue is blue again, so in that case only the gaps change the row.
        const uint32_t on = row.rasterMode == R2_MASKPEN ? (kWhite & kBlue) : kWhite;
        // Walks the steps of the pattern rather than the pixels, because those left of the canvas
        // still count towards it.
        for (int step = 0; step < 79 - row.startX; ++step) {
            const int x = row.startX + step;
            if (x < 0) continue;
            // Steps 0 to 17 are on and 18 to 23 off; step 24 begins the next dash.
            const bool dash = step % 24 < 18;
            EXPECT_EQ(canvasReadPixel(canvas, x, 1), dash ? on : row.gapColor)
                << "step " << step << " at x = " << x;
        }
        EXPECT_EQ(canvasReadPixel(canvas, 79, 1), kBlue) << "end point";
        EXPECT_EQ(canvasReadPixel(canvas, 20, 0), kBlue) << "row above";
    }
}

// Two lines that meet at x = 10 show that the count is not carried over. If it were, x = 28 would
// be step 28, the fifth pixel of the second dash, and white.
TEST(CanvasDash, PatternRestartsWithEachCall) {
    Canvas canvas = blankCanvas(40, 2);
    canvas.state.lineStyle = PS_DASH;
    canvas.state.backgroundMode = TRANSPARENT;
    canvasLine(canvas, 0, 0, 10, 0);
    canvasLine(canvas, 10, 0, 40, 0);
    EXPECT_EQ(canvasReadPixel(canvas, 27, 0), kWhite);  // step 17 of the second call
    EXPECT_EQ(canvasReadPixel(canvas, 28, 0), kBlack);  // step 18
    EXPECT_EQ(canvasReadPixel(canvas, 34, 0), kWhite);  // step 24
}

// From (r, t) left along the top, down the left, right along the bottom, up the right.
TEST(CanvasDash, RectangleRunsRoundFromTheTopRightCorner) {
    Canvas canvas = blankCanvas(30, 10);
    canvas.state.lineStyle = PS_DASH;
    canvas.state.backgroundMode = TRANSPARENT;
    canvasRectangleOutline(canvas, 0, 0, 29, 9);
    // In steps, (29, 0) is 0, (0, 0) is 29, (0, 9) is 38 and (29, 9) is 67. So (4, 9) is step 42,
    // and 42 % 24 = 18 makes it the first pixel of a gap; going up, (29, 4) is step 72 and starts
    // a dash.
    const std::vector<std::pair<Point, bool>> expected = {
        {{29, 0}, true},  {{12, 0}, true},  {{11, 0}, false}, {{6, 0}, false},
        {{5, 0}, true},   {{0, 0}, true},   {{0, 9}, true},   {{3, 9}, true},
        {{4, 9}, false},  {{9, 9}, false},  {{10, 9}, true},  {{27, 9}, true},
        {{28, 9}, false}, {{29, 9}, false}, {{29, 5}, false}, {{29, 4}, true},
        {{29, 1}, true},
    };
    for (const auto& [p, on] : expected)
        EXPECT_EQ(canvasReadPixel(canvas, p.first, p.second), on ? kWhite : kBlack)
            << "(" << p.first << ", " << p.second << ")";
    // 76 pixels round, each visited once: 18+18+18 on, then 4 of the fourth dash.
    EXPECT_EQ(countColor(canvas, kWhite), 58);
}

// A flat outline visits its pixels once, like a dashed line over the same run.
TEST(CanvasDash, FlatRectangleIsOneRun) {
    const std::vector<std::pair<Point, Point>> cases = {
        {{3, 2}, {60, 2}},  // one row, from (60, 2) leftwards
        {{3, 2}, {3, 60}},  // one column, from (3, 2) downwards
    };
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE("outline (" + std::to_string(from.first) + ", " + std::to_string(from.second) +
                     ") - (" + std::to_string(to.first) + ", " + std::to_string(to.second) + ")");
        Canvas outline = blankCanvas(64, 64);
        outline.state.lineStyle = PS_DASH;
        outline.state.backgroundColor = kBlue;
        // Copied after the dash settings are made, so both canvases draw with the same state.
        Canvas line = outline;
        canvasRectangleOutline(outline, from.first, from.second, to.first, to.second);
        // The comparison line must start where the outline starts and run the same way. As a line
        // omits its end point, the end is moved one pixel further: to x = 2 for the row, to y = 61
        // for the column.
        if (from.second == to.second) {
            canvasLine(line, to.first, to.second, from.first - 1, from.second);
        } else {
            canvasLine(line, from.first, from.second, to.first, to.second + 1);
        }
        // Gaps are painted blue, so whole images are compared, gaps as well as dashes. A second
        // pass over the run would put dashes over some gaps.
        EXPECT_EQ(outline.pixels, line.pixels);
    }
}

// Each outline pixel is one step of the pattern: of N pixels, the first 18 of
// every 24 are on. A pixel visited twice shifts the count for some radius.
TEST(CanvasDash, CircleVisitsEachPixelOnce) {
    for (int radius = 1; radius <= 60; ++radius) {
        SCOPED_TRACE("radius " + std::to_string(radius));
        // Radius 60 around (60, 60) reaches from 0 to 120, so no circle in the loop is clipped and
        // every step can be counted.
        Canvas solid = blankCanvas(121, 121);
        canvasCircleOutline(solid, 60, 60, radius);
        const int pixels = countColor(solid, kWhite);
        // Full periods give 18 each and the rest at most 18. For 228 pixels that is 9 * 18 + 12 =
        // 174 on, which leaves 54 for the gaps.
        const int on = pixels / 24 * 18 + std::min(pixels % 24, 18);
        Canvas dashed = blankCanvas(121, 121);
        dashed.state.lineStyle = PS_DASH;
        dashed.state.backgroundColor = kBlue;
        canvasCircleOutline(dashed, 60, 60, radius);
        EXPECT_EQ(countColor(dashed, kWhite), on);
        // The gaps are counted too: a revisited pixel would use up a step without adding to either
        // colour's total.
        EXPECT_EQ(countColor(dashed, kBlue), pixels - on);
        if (radius == 40) {
            EXPECT_EQ(pixels, 228);
        }
    }
}

TEST(CanvasCircle, Radius40IsSymmetricWithItsExtremes) {
    Canvas canvas = blankCanvas(101, 101);
    canvasCircleOutline(canvas, 50, 50, 40);
    for (const Point& p : std::vector<Point>{{90, 50}, {10, 50}, {50, 90}, {50, 10}})
        EXPECT_EQ(canvasReadPixel(canvas, p.first, p.second), kWhite)
            << "(" << p.first << ", " << p.second << ")";
    // These lie one pixel inside and one outside the extremes, plus the centre, so the outline is
    // one pixel thick there and not filled.
    for (const Point& p :
         std::vector<Point>{{50, 50}, {89, 50}, {11, 50}, {50, 89}, {50, 11}, {91, 50}, {50, 9}})
        EXPECT_EQ(canvasReadPixel(canvas, p.first, p.second), kBlack)
            << "(" << p.first << ", " << p.second << ")";
    const std::set<Point> points = pixelsNot(canvas, kBlack);
    EXPECT_EQ(points.size(), 228u);
    for (const Point& p : points) {
        // 100 - x mirrors about the centre column 50, and swapping x and y mirrors about the
        // diagonal. Together the three checks tie the eight octants to one another.
        EXPECT_TRUE(points.count({100 - p.first, p.second})) << p.first << ", " << p.second;
        EXPECT_TRUE(points.count({p.first, 100 - p.second})) << p.first << ", " << p.second;
        EXPECT_TRUE(points.count({p.second, p.first})) << p.first << ", " << p.second;
        const int dx = p.first - 50, dy = p.second - 50;
        // 1600 is the radius squared. A pixel one whole unit too far out would give 41 * 41 =
        // 1681, a difference of 81, so the limit keeps pixels within about one unit of the true
        // circle.
        EXPECT_LE(std::abs(dx * dx + dy * dy - 1600), 80) << p.first << ", " << p.second;
    }
    // 8-connected and closed: every pixel has exactly two neighbours on the outline.
    for (const Point& p : points) {
        // A break in the ring would leave a pixel with one neighbour, and a doubled corner would
        // give one three or more.
        int neighbours = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx || dy) && points.count({p.first + dx, p.second + dy})) ++neighbours;
        EXPECT_EQ(neighbours, 2) << p.first << ", " << p.second;
    }
}

// Every target pixel is the source pixel over it, or untouched (0); a source as
// wide as the target takes the whole-rows path.
TEST(CanvasCopy, PutClipsAtEveryEdge) {
    // For the 4 by 3 source, (-4, 0), (10, 0), (0, -3) and (0, 8) lie just past the four edges and
    // must change nothing; the INT_MIN and INT_MAX positions reach the limits of int.
    const std::vector<Point> positions = {{0, 0}, {3, 2},  {-2, -1}, {8, 6},   {-3, 5},
                                          {7, -2}, {10, 0}, {-4, 0}, {0, 8},   {0, -3},
                                          {0, 6}, {0, -1}, {INT_MIN, INT_MIN}, {INT_MAX, 0}};
    for (const Point& size : std::vector<Point>{{4, 3}, {10, 3}}) {
        const Canvas source = patternCanvas(size.first, size.second);
        for (const Point& at : positions) {
            Canvas target = blankCanvas(10, 8);
            // Masking over black would leave black everywhere, so the expected values also show
            // that the copy ignores this mode.
            target.state.rasterMode = R2_MASKPEN;
            canvasPut(target, at.first, at.second, source);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 10; ++x) {
                    // Computed in 64 bits, since 0 - INT_MIN doesn't fit an int.
                    const long long sx = static_cast<long long>(x) - at.first;
                    const long long sy = static_cast<long long>(y) - at.second;
                    const bool inside = sx >= 0 && sy >= 0 && sx < size.first && sy < size.second;
                    // Put at (3, 2), target pixel (4, 3) lies over source pixel (1, 1) and must
                    // read 1 + 1 + 100 = 102.
                    const uint32_t want = inside ? 1 + sx + 100 * sy : 0;
                    // Stops at the first wrong pixel, as one misplaced copy would otherwise report
                    // dozens.
                    ASSERT_EQ(canvasReadPixel(target, x, y), want)
                        << size.first << " x " << size.second << " put at (" << at.first << ", "
                        << at.second << "), pixel (" << x << ", " << y << ")";
                }
        }
    }
    Canvas target = blankCanvas(3, 3);
    // Putting an empty canvas is allowed and leaves the target as it was.
    canvasPut(target, 0, 0, Canvas());
    EXPECT_EQ(countColor(target, 0), 9);
}

TEST(CanvasCopy, GrabTakesTheRegionWithBlackOutside) {
    const Canvas source = patternCanvas(10, 8);
    struct Region {
        int x, y, w, h;
    };
    // Regions that lie inside, hang over one or two edges, span more than the source, miss it
    // altogether, have no area, or sit at the limits of int.
    const std::vector<Region> regions = {
        {0, 0, 10, 8}, {2, 3, 4, 2},   {-2, -3, 5, 5},  {8, 6, 4, 4},     {-5, 2, 20, 3},
        {10, 0, 3, 3}, {0, -4, 2, 4}, {3, 3, 0, 5},    {3, 3, 5, -1},     {INT_MIN, 0, 2, 2},
        {INT_MAX, INT_MAX, 2, 2},
    };
    for (const Region& r : regions) {
        Canvas image;
        // Set beforehand to show that a grab replaces the image's size and pixels but keeps its
        // settings.
        image.state.lineColor = kRed;
        canvasGrab(image, source, r.x, r.y, r.w, r.h);
        // A zero or negative side gives a 0 by 0 image, with neither side kept.
        const bool empty = r.w <= 0 || r.h <= 0;
        EXPECT_EQ(image.width, empty ? 0 : r.w);
        EXPECT_EQ(image.height, empty ? 0 : r.h);
        EXPECT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height);
        EXPECT_EQ(image.state.lineColor, kRed);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const long long sx = static_cast<long long>(r.x) + x;
                const long long sy = static_cast<long long>(r.y) + y;
                const bool inside = sx >= 0 && sy >= 0 && sx < 10 && sy < 8;
                // The image keeps the size asked for even where the source ends. Region (8, 6, 4,
                // 4) has source pixels in its first 2 by 2 only, and the other twelve are black.
                ASSERT_EQ(canvasReadPixel(image, x, y), inside ? 1 + sx + 100 * sy : 0)
                    << "grab (" << r.x << ", " << r.y << ", " << r.w << ", " << r.h
                    << "), pixel (" << x << ", " << y << ")";
            }
    }
}

TEST(CanvasCopy, GrabThenPutRestoresThePixels) {
    Canvas canvas = patternCanvas(30, 20);
    const Canvas original = canvas;
    Canvas saved;
    canvasGrab(saved, canvas, 5, 4, 12, 9);
    // Overwrites the whole canvas, the saved part included, so whatever matches the original
    // afterwards came from the put.
    canvasFillRectangle(canvas, 0, 0, 29, 19);
    canvasPut(canvas, 5, 4, saved);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            // 12 by 9 pixels from (5, 4) are columns 5 to 16 and rows 4 to 12.
            const bool inRegion = x >= 5 && x < 17 && y >= 4 && y < 13;
            ASSERT_EQ(canvasReadPixel(canvas, x, y),
                      inRegion ? canvasReadPixel(original, x, y) : kWhite)
                << x << ", " << y;
        }
    // Source and destination are one canvas here, so the pixels must be taken before its own are
    // replaced. The region lies within the part just restored, which is why it can be compared
    // with the original.
    canvasGrab(canvas, canvas, 6, 5, 3, 3);  // an image grabbed from itself
    EXPECT_EQ(canvas.width, 3);
    EXPECT_EQ(canvasReadPixel(canvas, 0, 0), canvasReadPixel(original, 6, 5));
    EXPECT_EQ(canvasReadPixel(canvas, 2, 2), canvasReadPixel(original, 8, 7));
}

TEST(CanvasSize, ResizeAndClearKeepTheSettings) {
    Canvas canvas = patternCanvas(5, 4);
    canvas.state.lineColor = kGreen;
    canvas.state.backgroundColor = kBlue;
    // The background is blue at this point, yet the resized canvas must be black; only canvasClear
    // uses the background colour.
    canvasResize(canvas, 7, 3);
    EXPECT_EQ(canvas.width, 7);
    EXPECT_EQ(canvas.height, 3);
    EXPECT_EQ(countColor(canvas, kBlack), 21);
    EXPECT_EQ(canvas.state.lineColor, kGreen);
    canvasClear(canvas);
    EXPECT_EQ(countColor(canvas, kBlue), 21);
    // One side without extent is enough to leave no pixels at all, and reading such a canvas still
    // gives black.
    for (const Point& size : std::vector<Point>{{0, 5}, {5, 0}, {-1, 4}, {4, -1}}) {
        canvasResize(canvas, size.first, size.second);
        EXPECT_EQ(canvas.width * canvas.height, 0) << size.first << " x " << size.second;
        EXPECT_TRUE(canvas.pixels.empty());
        EXPECT_EQ(canvasReadPixel(canvas, 0, 0), kBlack);
    }
}

TEST(CanvasReadPixel, OutsideIsBlack) {
    Canvas canvas = blankCanvas(3, 3);
    // With white everywhere inside, black can only come from the range check. Taken as a plain
    // index, (3, 0) would be 3, the first pixel of the next row, and white.
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), kWhite);
    for (const Point& p : std::vector<Point>{{-1, 0}, {0, -1}, {3, 0}, {0, 3}, {INT_MIN, INT_MAX}})
        EXPECT_EQ(canvasReadPixel(canvas, p.first, p.second), kBlack)
            << p.first << ", " << p.second;
}

// Runs the drawing services on a headless window. They draw on the current working target, so the
// state is reset before and after each test and no target or setting passes to the next.
class CanvasServices : public ::testing::Test {
protected:
    void SetUp() override {
        headlessReset();
        openWindow(574, 468, 0);
    }
    void TearDown() override { headlessReset(); }
};

TEST_F(CanvasServices, NewTargetsDrawWhiteSolidAndClearBlack) {
    line(10, 10, 60, 10);
    EXPECT_EQ(readPixel(10, 10), kWhite);
    EXPECT_EQ(readPixel(40, 10), kWhite);  // solid, past the first dash
    fillRectangle(100, 100, 110, 110);
    EXPECT_EQ(readPixel(105, 105), kWhite);
    rectangleOutline(200, 200, 210, 210);
    circleOutline(300, 300, 20);
    EXPECT_EQ(readPixel(320, 300), kWhite);
    clearScreen();
    // Checks every pixel, so the line, the fill and both outlines above must all be gone.
    EXPECT_EQ(countColor(headlessWindow(), kBlack), 574 * 468);

    IMAGE image;
    // Grabbed after the clear, so the image starts out black.
    grabImage(&image, 0, 0, 40, 40);
    setWorkingTarget(&image);
    line(0, 5, 40, 5);
    EXPECT_EQ(readPixel(30, 5), kWhite);
    EXPECT_EQ(readPixel(0, 6), kBlack);
    setWorkingTarget(nullptr);
}

TEST_F(CanvasServices, EachTargetKeepsItsOwnSettings) {
    IMAGE image;
    grabImage(&image, 0, 0, 20, 20);
    setWorkingTarget(&image);
    // These settings go to the image, the current target. The window was never given any and must
    // still draw white, solid and unmasked below.
    setLineColor(kRed);
    setLineStyle(PS_DASH, 1);
    setRasterMode(R2_MASKPEN);
    setFillColor(kGreen);
    line(0, 0, 20, 0);
    setWorkingTarget(nullptr);

    line(0, 0, 40, 0);
    fillRectangle(0, 5, 3, 6);
    EXPECT_EQ(readPixel(0, 0), kWhite);
    EXPECT_EQ(readPixel(30, 0), kWhite);  // solid where a dash would leave a gap
    EXPECT_EQ(readPixel(0, 5), kWhite);   // copied, not masked with black

    // Choosing the image again brings its settings back without setting them anew: from here only
    // the raster mode and the line style are changed, while red and green come from the first
    // visit.
    setWorkingTarget(&image);
    EXPECT_EQ(readPixel(0, 0), kBlack);  // red masked over black
    setRasterMode(R2_COPYPEN);
    line(0, 1, 20, 1);
    // Step 17 is the last pixel of the first dash and step 18 opens the gap.
    EXPECT_EQ(readPixel(17, 1), kRed);
    EXPECT_EQ(readPixel(18, 1), kBlack);  // dash gap in the black background
    setLineStyle(PS_SOLID, 1);
    fillRectangle(0, 10, 3, 12);
    rectangleOutline(5, 10, 8, 12);
    circleOutline(14, 14, 3);
    EXPECT_EQ(readPixel(2, 11), kGreen);
    EXPECT_EQ(readPixel(5, 11), kRed);
    EXPECT_EQ(readPixel(17, 14), kRed);
    setWorkingTarget(nullptr);

    // The target is the window again. Image pixel (0, 1), the start of the red dashed line, lands
    // at (100, 101).
    putImage(100, 100, &image, SRCCOPY);
    EXPECT_EQ(readPixel(100, 101), kRed);
}

}  // namespace
