// The board view: which cell the pointer is in, the highlight, the player's move and the marks.
#include <string>
#include <vector>

#include "layout.h"
#include "screens/board_view.h"
#include "support.h"

namespace {

using layout::kCells;
using layout::kGreen;
using layout::kMaskedGreen;
using layout::kMaskedRed;
using layout::kRed;
using layout::kWidth;

// A point inside the cell, away from its mark.
layout::Point inside(int cell) { return {kCells[cell].left + 20, kCells[cell].bottom - 20}; }

// The board view on a patterned window, so that restores and masks show.
class BoardViewTest : public GameTest {
protected:
    // Paints a window whose green changes from column to column and whose blue changes from row to
    // row, so a restore that is off by one pixel shows. At x = 100 the green is 700 & 0xFF = 188.
    // The copy in art is taken before anything is drawn and is what later checks compare with.
    void SetUp() override {
        GameTest::SetUp();
        Canvas& window = headlessWindow();
        for (int y = 0; y < window.height; ++y)
            for (int x = 0; x < window.width; ++x)
                window.pixels[y * window.width + x] = rgb(255, (x * 7) & 0xFF, (y * 5) & 0xFF);
        art = window.pixels;
    }
    // Stores the move in currentMessage as the screen loop does, then tracks it. hovered carries
    // the highlighted cell from one call to the next, so the order of hovers in a test matters.
    int16_t hover(int x, int y) {
        currentMessage = moveTo(x, y);
        return trackCellHover(currentMessage, &hovered);
    }
    int16_t hover(layout::Point p) { return hover(p.x, p.y); }
    uint32_t artAt(int x, int y) const { return art[y * kWidth + x]; }
    // The window's pixels in the cell's highlight area compared with the art:
    // all masked, all untouched, or a mix.
    enum class Look { Plain, Highlighted, Mixed };
    // Compares every pixel of the highlight area, edges included, with the art and with the art
    // ANDed with grey. A single pixel that fits neither count makes the result Mixed.
    Look look(int cell) {
        const layout::Rect area = layout::highlightOf(cell);
        int plain = 0, masked = 0, total = 0;
        for (int y = area.top; y <= area.bottom; ++y)
            for (int x = area.left; x <= area.right; ++x) {
                const uint32_t now = windowPixel(x, y);
                const uint32_t was = artAt(x, y);
                plain += now == was;
                masked += now == (was & layout::kGrey);
                ++total;
            }
        if (plain == total) return Look::Plain;
        if (masked == total) return Look::Highlighted;
        return Look::Mixed;
    }
    // Takes in the whole window, so stray drawing outside the cell under test fails too.
    bool windowIsArt() { return headlessWindow().pixels == art; }
    std::vector<uint32_t> art;
    int16_t hovered = NoCell;
    int16_t turn = TurnHuman;
};

// The pixels on and next to each cell's four edges, and some far outside,
// against the hit areas as layout.h has them. Cell 5's top is a row below
// its neighbours': (350, 167) is on its edge, (250, 167) inside cell 4.
TEST_F(BoardViewTest, HitAreasExcludeEveryEdge) {
    // Besides the edge cases this holds points far outside the board, among them the 16-bit limits
    // -32768 and 32767.
    std::vector<layout::Point> points = {{-5, -5}, {30000, 100}, {100, -1}, {-32768, 32767},
                                         {350, 167}, {350, 168}, {250, 167}};
    for (const layout::Rect& c : kCells)
        for (int d : {-1, 0, 1}) {
            points.push_back({c.left + d, c.centreY()});
            points.push_back({c.right + d, c.centreY()});
            points.push_back({c.centreX(), c.top + d});
            points.push_back({c.centreX(), c.bottom + d});
        }
    for (layout::Point p : points) {
        const int16_t expected = static_cast<int16_t>(layout::cellUnder(p.x, p.y));
        // Makes each point an entry from outside, independent of the point before it.
        hovered = NoCell;
        EXPECT_EQ(hover(p), expected) << p.x << ", " << p.y;
        EXPECT_EQ(hovered, expected) << p.x << ", " << p.y;
        // Leaving takes the highlight off the window; resetting hovered alone would forget a
        // highlight that is still drawn.
        if (expected != NoCell) hover(0, 0);  // leave again
    }
}

TEST_F(BoardViewTest, HighlightMasksTheCellAndMovesWithThePointer) {
    EXPECT_EQ(hover(inside(0)), 0);
    EXPECT_EQ(look(0), Look::Highlighted);
    // This column lies inside the cell but just left of the highlight, so it must still show the
    // art.
    const int edgeX = layout::highlightOf(0).left - 1, y = inside(0).y;
    EXPECT_EQ(windowPixel(edgeX, y), artAt(edgeX, y)) << "the highlight starts 7 pixels in";
    // The saved copy covers the whole cell, right - left by bottom - top, which is more than the
    // masked area.
    EXPECT_EQ(cellBackup.canvas->width, kCells[0].right - kCells[0].left);
    EXPECT_EQ(cellBackup.canvas->height, kCells[0].bottom - kCells[0].top);

    // One call has to restore the old cell and mask the new one, with no move outside between
    // them.
    EXPECT_EQ(hover(inside(1)), 1);  // straight into the next cell
    EXPECT_EQ(look(0), Look::Plain);
    EXPECT_EQ(look(1), Look::Highlighted);

    EXPECT_EQ(hover(kCells[1].right, inside(1).y), NoCell);  // onto the grid line
    EXPECT_TRUE(windowIsArt());
    EXPECT_EQ(hover(layout::kRest), NoCell);  // off the board: nothing more drawn
    EXPECT_TRUE(windowIsArt());
    EXPECT_EQ(hovered, NoCell);
}

TEST_F(BoardViewTest, StayingInACellMasksWhatWasDrawnSince) {
    hover(inside(0));
    const layout::Rect& c = kCells[0];
    drawMark(c.left, c.top, c.right, c.bottom, MarkCircle);  // drawn over the highlight
    const layout::Point top = layout::circleTop(0);
    EXPECT_EQ(windowPixel(top.x, top.y), kGreen);
    // A second move within the same cell masks again. Pixels already masked stay as they are,
    // since ANDing twice with the same grey changes nothing, while the fresh green turns into its
    // masked shade.
    hover(inside(0).x + 1, inside(0).y + 1);
    EXPECT_EQ(windowPixel(top.x, top.y), kMaskedGreen);
    // Left in the masking mode, later drawing in the window would be ANDed with what is there.
    EXPECT_EQ(headlessWindow().state.rasterMode, R2_COPYPEN);
}

struct MarkCase {
    const char* name;
    Mark mark;
    layout::Point p;  // a pixel of the mark in cell 4
    uint32_t full, masked;
};

class PlayerMark : public BoardViewTest, public ::testing::WithParamInterface<MarkCase> {};

// Follows one mark through its three looks: full colour when placed, masked on the next move
// inside the cell, full again once the pointer has left.
TEST_P(PlayerMark, ShowsAtOnceAndInFullColourOnceLeft) {
    const MarkCase& c = GetParam();
    const layout::Point in = inside(4);
    hover(in);
    // currentMessage must hold the press before the two calls below, because the player's move
    // reads it as well as the cell it is given.
    currentMessage = pressAt(in.x, in.y);
    const int16_t cell = trackCellHover(currentMessage, &hovered);
    placeHumanMark(cell, &turn, c.mark);
    EXPECT_EQ(cellAt(4), c.mark);
    EXPECT_EQ(turn, TurnComputer);
    EXPECT_EQ(windowPixel(c.p.x, c.p.y), c.full);
    hover(in.x + 1, in.y + 1);
    EXPECT_EQ(windowPixel(c.p.x, c.p.y), c.masked);
    hover(0, 0);
    // Putting back the copy saved before the press would wipe out the mark, so this pixel shows
    // that the restored cell includes it.
    EXPECT_EQ(windowPixel(c.p.x, c.p.y), c.full);
    EXPECT_EQ(windowPixel(in.x, in.y), artAt(in.x, in.y)) << "highlight left behind";
}

// The last argument supplies the names, giving tests that end in /Circle and /Cross rather than in
// an index.
INSTANTIATE_TEST_SUITE_P(Marks, PlayerMark,
                         ::testing::Values(MarkCase{"Circle", MarkCircle, layout::circleTop(4), kGreen, kMaskedGreen},
                                           MarkCase{"Cross", MarkCross, layout::crossStart(4), kRed, kMaskedRed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardViewTest, PressesThatPlaceNothing) {
    const layout::Point in = inside(0);
    struct Case {
        const char* name;
        InputMessage message;
        const char* board;
    } const cases[] = {
        {"occupied cell", pressAt(in.x, in.y), "X........"},
        {"grid line", pressAt(kCells[0].right, in.y), "........."},
        {"outside the board", pressAt(layout::kRest.x, layout::kRest.y), "........."},
        {"release", releaseAt(in.x, in.y), "........."},
        {"right-button press", mouse(WM_RBUTTONDOWN, in.x, in.y), "........."},
        {"key", key(WM_KEYDOWN, 'A'), "........."},
    };
    for (const Case& c : cases) {
        setBoard(c.board);
        turn = TurnHuman;
        // Every case starts with the pointer over cell 0, so the message alone decides that
        // nothing is placed.
        hover(in);
        currentMessage = c.message;
        // With the pointer position in the cell, the key's kind is the only thing left to refuse
        // it.
        if (c.message.kind == WM_KEYDOWN) {
            currentMessage.x = static_cast<int16_t>(in.x);  // a key carries the last pointer position
            currentMessage.y = static_cast<int16_t>(in.y);
        }
        const int16_t cell = trackCellHover(currentMessage, &hovered);
        placeHumanMark(cell, &turn, MarkCircle);
        EXPECT_EQ(boardText(), c.board) << c.name;
        EXPECT_EQ(turn, TurnHuman) << c.name;
    }
}

// Draws on an image of its own, away from the window, so the expected pixels follow from the
// rectangle passed in: 52 - 40 = 12 and 52 + 40 = 92 are the circle's extremes.
TEST(DrawMark, CircleAndCrossPixels) {
    IMAGE image;
    canvasResize(*image.canvas, 120, 120);
    setWorkingTarget(&image);
    setLineStyle(PS_DASH, 1);  // drawMark sets its own solid line
    drawMark(0, 0, 105, 104, MarkCircle);  // centre (52, 52), radius 40
    const Canvas& c = *image.canvas;
    for (auto [x, y] : {std::pair{12, 52}, {92, 52}, {52, 12}, {52, 92}})
        EXPECT_EQ(canvasReadPixel(c, x, y), kGreen) << x << ", " << y;
    // The centre, and the pixels directly inside and outside the ring, which is one pixel thick.
    for (auto [x, y] : {std::pair{52, 52}, {13, 52}, {11, 52}, {52, 13}, {93, 52}})
        EXPECT_EQ(canvasReadPixel(c, x, y), 0u) << x << ", " << y;
    int solidRun = 0;
    for (int y = 40; y <= 64; ++y) solidRun += canvasReadPixel(c, 12, y) == kGreen;
    EXPECT_GE(solidRun, 3) << "the circle's side must be solid";

    // Resizing also blanks the image, so no green is left under the cross.
    canvasResize(*image.canvas, 120, 120);
    drawMark(0, 0, 105, 104, MarkCross);  // lines (10,10)-(95,94) and (10,94)-(95,10)
    EXPECT_EQ(canvasReadPixel(c, 10, 10), kRed);
    EXPECT_EQ(canvasReadPixel(c, 10, 94), kRed);
    EXPECT_EQ(canvasReadPixel(c, 95, 94), 0u) << "a line's end point is not set";
    EXPECT_EQ(canvasReadPixel(c, 95, 10), 0u) << "a line's end point is not set";
    // The dashed style set at the start must have been replaced by drawMark.
    EXPECT_EQ(image.canvas->state.lineStyle, PS_SOLID);
    // The image is local, so drawing goes back to the window before it is destroyed.
    setWorkingTarget(nullptr);
}

}  // namespace
