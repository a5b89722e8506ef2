// The board view: which cell the pointer is in, the highlight, the player's move and the marks.
#include <vector>

#include "layout.h"
#include "screens/board_view.h"
#include "support.h"

namespace {

// The board view on a patterned window, so that restores and masks show.
class BoardViewTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Canvas& window = headlessWindow();
        for (int y = 0; y < window.height; ++y)
            for (int x = 0; x < window.width; ++x)
                window.pixels[y * window.width + x] = rgb(255, (x * 7) & 0xFF, (y * 5) & 0xFF);
        art = window.pixels;
    }
    int16_t hover(int x, int y) {
        currentMessage = moveTo(x, y);
        return trackCellHover(currentMessage, &hovered);
    }
    // The window's pixels in the cell's highlight area compared with the art:
    // all masked, all untouched, or a mix.
    enum class Look { Plain, Highlighted, Mixed };
    Look look(int cell) {
        const layout::Rect area = layout::highlightOf(cell);
        int plain = 0, masked = 0, total = 0;
        for (int y = area.top; y <= area.bottom; ++y)
            for (int x = area.left; x <= area.right; ++x) {
                const uint32_t now = windowPixel(x, y);
                const uint32_t was = art[y * 574 + x];
                plain += now == was;
                masked += now == (was & rgb(224, 224, 224));
                ++total;
            }
        if (plain == total) return Look::Plain;
        if (masked == total) return Look::Highlighted;
        return Look::Mixed;
    }
    bool windowIsArt() { return headlessWindow().pixels == art; }
    std::vector<uint32_t> art;
    int16_t hovered = NoCell;
    int16_t turn = TurnHuman;
};

TEST_F(BoardViewTest, HitAreasExcludeEveryEdge) {
    struct Case {
        int x, y;
        int16_t cell;
    } const cases[] = {
        {100, 100, NoCell}, {205, 100, NoCell}, {150, 62, NoCell}, {150, 166, NoCell},
        {101, 63, 0},       {204, 165, 0},      {206, 100, NoCell}, {207, 100, 1},
        {305, 100, NoCell}, {306, 100, NoCell}, {307, 100, 2},      {410, 378, 8},
        {411, 300, NoCell}, {350, 167, NoCell}, {350, 168, 5},      {250, 167, 4},
        {-5, -5, NoCell},   {30000, 100, NoCell}, {150, 271, 6},    {150, 270, NoCell},
    };
    for (const Case& c : cases) {
        hovered = NoCell;
        EXPECT_EQ(hover(c.x, c.y), c.cell) << c.x << ", " << c.y;
        EXPECT_EQ(hovered, c.cell) << c.x << ", " << c.y;
        if (c.cell != NoCell) hover(0, 0);  // leave again
    }
}

TEST_F(BoardViewTest, HighlightMasksTheCellAndMovesWithThePointer) {
    EXPECT_EQ(hover(150, 100), 0);
    EXPECT_EQ(look(0), Look::Highlighted);
    EXPECT_EQ(windowPixel(106, 100), art[100 * 574 + 106]) << "the highlight starts 7 pixels in";
    EXPECT_EQ(cellBackup.canvas->width, 105);
    EXPECT_EQ(cellBackup.canvas->height, 104);

    EXPECT_EQ(hover(250, 100), 1);  // straight into the next cell
    EXPECT_EQ(look(0), Look::Plain);
    EXPECT_EQ(look(1), Look::Highlighted);

    EXPECT_EQ(hover(305, 100), NoCell);  // onto the grid line
    EXPECT_TRUE(windowIsArt());
    EXPECT_EQ(hover(500, 400), NoCell);  // off the board: nothing more drawn
    EXPECT_TRUE(windowIsArt());
    EXPECT_EQ(hovered, NoCell);
}

TEST_F(BoardViewTest, StayingInACellMasksWhatWasDrawnSince) {
    hover(150, 100);
    drawMark(100, 62, 205, 166, MarkCircle);  // drawn over the highlight
    EXPECT_EQ(windowPixel(152, 74), rgb(0, 170, 0));
    hover(151, 101);
    EXPECT_EQ(windowPixel(152, 74), rgb(0, 160, 0));
    EXPECT_EQ(headlessWindow().state.rasterMode, R2_COPYPEN);
}

TEST_F(BoardViewTest, PlayerMarkShowsAtOnceAndInFullColourOnceLeft) {
    struct Case {
        Mark mark;
        int x, y;  // a pixel of the mark in cell 4
        uint32_t full, masked;
    } const cases[] = {
        {MarkCircle, 255, 218 - 40, rgb(0, 170, 0), rgb(0, 160, 0)},
        {MarkCross, 216, 176, rgb(170, 0, 0), rgb(160, 0, 0)},
    };
    for (const Case& c : cases) {
        clearBoard();
        turn = TurnHuman;
        hover(0, 0);
        headlessWindow().pixels = art;
        hover(250, 200);
        currentMessage = pressAt(250, 200);
        const int16_t cell = trackCellHover(currentMessage, &hovered);
        placeHumanMark(cell, &turn, c.mark);
        EXPECT_EQ(cellAt(4), c.mark);
        EXPECT_EQ(turn, TurnComputer);
        EXPECT_EQ(windowPixel(c.x, c.y), c.full) << "mark " << c.mark;
        hover(251, 201);
        EXPECT_EQ(windowPixel(c.x, c.y), c.masked) << "mark " << c.mark;
        hover(0, 0);
        EXPECT_EQ(windowPixel(c.x, c.y), c.full) << "mark " << c.mark;
        EXPECT_EQ(windowPixel(250, 200), art[200 * 574 + 250]) << "highlight left behind";
    }
}

TEST_F(BoardViewTest, PressesThatPlaceNothing) {
    struct Case {
        const char* name;
        InputMessage message;
        const char* board;
    } const cases[] = {
        {"occupied cell", pressAt(150, 100), "X........"},
        {"grid line", pressAt(205, 100), "........."},
        {"outside the board", pressAt(500, 400), "........."},
        {"release", releaseAt(150, 100), "........."},
        {"right-button press", mouse(WM_RBUTTONDOWN, 150, 100), "........."},
        {"key", key(WM_KEYDOWN, 'A'), "........."},
    };
    for (const Case& c : cases) {
        setBoard(c.board);
        turn = TurnHuman;
        hover(150, 100);
        currentMessage = c.message;
        if (c.message.kind == WM_KEYDOWN) {
            currentMessage.x = 150;  // a key carries the last pointer position
            currentMessage.y = 100;
        }
        const int16_t cell = trackCellHover(currentMessage, &hovered);
        placeHumanMark(cell, &turn, MarkCircle);
        EXPECT_EQ(boardText(), c.board) << c.name;
        EXPECT_EQ(turn, TurnHuman) << c.name;
    }
}

TEST(DrawMark, CircleAndCrossPixels) {
    IMAGE image;
    canvasResize(*image.canvas, 120, 120);
    setWorkingTarget(&image);
    setLineStyle(PS_DASH, 1);  // drawMark sets its own solid line
    drawMark(0, 0, 105, 104, MarkCircle);  // centre (52, 52), radius 40
    const Canvas& c = *image.canvas;
    for (auto [x, y] : {std::pair{12, 52}, {92, 52}, {52, 12}, {52, 92}})
        EXPECT_EQ(canvasReadPixel(c, x, y), rgb(0, 170, 0)) << x << ", " << y;
    for (auto [x, y] : {std::pair{52, 52}, {13, 52}, {11, 52}, {52, 13}, {93, 52}})
        EXPECT_EQ(canvasReadPixel(c, x, y), 0u) << x << ", " << y;
    int solidRun = 0;
    for (int y = 40; y <= 64; ++y) solidRun += canvasReadPixel(c, 12, y) == rgb(0, 170, 0);
    EXPECT_GE(solidRun, 3) << "the circle's side must be solid";

    canvasResize(*image.canvas, 120, 120);
    drawMark(0, 0, 105, 104, MarkCross);  // lines (10,10)-(95,94) and (10,94)-(95,10)
    EXPECT_EQ(canvasReadPixel(c, 10, 10), rgb(170, 0, 0));
    EXPECT_EQ(canvasReadPixel(c, 10, 94), rgb(170, 0, 0));
    EXPECT_EQ(canvasReadPixel(c, 95, 94), 0u) << "a line's end point is not set";
    EXPECT_EQ(canvasReadPixel(c, 95, 10), 0u) << "a line's end point is not set";
    EXPECT_EQ(image.canvas->state.lineStyle, PS_SOLID);
    setWorkingTarget(nullptr);
}

}  // namespace
