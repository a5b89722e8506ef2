// The result banner and the tally: which text, which counter, which number where.
#include <cwchar>
#include <vector>

#include "layout.h"
#include "screens/scoreboard.h"
#include "support.h"

namespace {

using layout::kLosses;
using layout::kTies;
using layout::kWins;
using Area = layout::Rect;

// The window's pixels inside an area.
std::vector<uint32_t> areaPixels(const Canvas& canvas, const Area& a) {
    std::vector<uint32_t> pixels;
    for (int y = a.top; y <= a.bottom; ++y)
        for (int x = a.left; x <= a.right; ++x) pixels.push_back(canvasReadPixel(canvas, x, y));
    return pixels;
}

// The area as the number alone draws it: white, then black 20 x 10 text.
std::vector<uint32_t> numberAlone(const wchar_t* text, const Area& a) {
    IMAGE image;
    canvasResize(*image.canvas, 574, 468);
    setWorkingTarget(&image);
    setFillColor(rgb(255, 255, 255));
    fillRectangle(a.left, a.top, a.right, a.bottom);
    setTextColor(rgb(0, 0, 0));
    setTextStyle(20, 10, L"宋体");
    setBackgroundMode(TRANSPARENT);
    drawTextInRect(text, a.left, a.top, a.right, a.bottom, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    setWorkingTarget(nullptr);
    return areaPixels(*image.canvas, a);
}

bool isMagenta(uint32_t c) { return c == rgb(170, 0, 170); }

class ScoreBoardTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Canvas& window = headlessWindow();
        window.pixels.assign(window.pixels.size(), rgb(200, 230, 255));
    }
    int magentaPixels() {
        int n = 0;
        for (uint32_t c : headlessWindow().pixels) n += isMagenta(c);
        return n;
    }
};

TEST_F(ScoreBoardTest, DecidedBoardCountsForThePlayerOrTheComputer) {
    struct Case {
        const char* board;
        Mark humanMark;
        ScoreBoard after;
    } const cases[] = {
        {"XXXOO....", MarkCross, {1, 0, 0}},
        {"XXXOO....", MarkCircle, {0, 1, 0}},
        {"OOOXX....", MarkCircle, {1, 0, 0}},
        {"OOOXX....", MarkCross, {0, 1, 0}},
        {"OXOXOXXOO", MarkCross, {0, 1, 0}},   // full board with a circle line: never a tie
        {"OXOOXXXOO", MarkCircle, {0, 0, 1}},  // full, no line
        {"OXOOXXXOO", MarkCross, {0, 0, 1}},
        {"OX.......", MarkCircle, {0, 0, 0}},  // open: nothing counted
    };
    for (const Case& c : cases) {
        scoreBoard = {0, 0, 0};
        setBoard(c.board);
        showResultAndScores(c.humanMark);
        EXPECT_EQ(scoreBoard.wins, c.after.wins) << c.board << " human " << c.humanMark;
        EXPECT_EQ(scoreBoard.losses, c.after.losses) << c.board << " human " << c.humanMark;
        EXPECT_EQ(scoreBoard.ties, c.after.ties) << c.board << " human " << c.humanMark;
    }
}

TEST_F(ScoreBoardTest, BannerTextIsTheResult) {
    // Each banner matches the text drawn alone in the same settings.
    struct Case {
        const char* board;
        Mark humanMark;
        const wchar_t* text;
    } const cases[] = {{"XXXOO....", MarkCross, L"You Win!"},
                       {"XXXOO....", MarkCircle, L"You Lose..."},
                       {"OXOOXXXOO", MarkCircle, L"Tie"}};
    for (const Case& c : cases) {
        SetUp();
        setBoard(c.board);
        showResultAndScores(c.humanMark);
        IMAGE expected;
        canvasResize(*expected.canvas, 574, 468);
        expected.canvas->pixels.assign(expected.canvas->pixels.size(), rgb(200, 230, 255));
        setWorkingTarget(&expected);
        setBackgroundMode(TRANSPARENT);
        setTextColor(rgb(170, 0, 170));
        setTextStyle(64, 40, L"宋体");
        drawTextInRect(c.text, 0, 0, 574, 468, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        setWorkingTarget(nullptr);
        EXPECT_EQ(areaPixels(headlessWindow(), {0, 0, 573, 420}), areaPixels(*expected.canvas, {0, 0, 573, 420}))
            << c.board;
    }
}

TEST_F(ScoreBoardTest, BannerIsMagentaInTheMiddleWithThePictureAround) {
    setBoard("XXXOO....");
    showResultAndScores(MarkCross);
    int left = 574, right = -1, top = 468, bottom = -1;
    const Canvas& window = headlessWindow();
    for (int y = 0; y < 468; ++y)
        for (int x = 0; x < 574; ++x)
            if (isMagenta(canvasReadPixel(window, x, y))) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(magentaPixels(), 500) << "no banner";
    // The text's cells are centred; its ink may stand a little off ("!" is
    // drawn in the left of its cell).
    EXPECT_NEAR((left + right) / 2.0, 287, 16);
    EXPECT_NEAR((top + bottom) / 2.0, 234, 12);
    EXPECT_GT(right - left, 200) << "the banner should span much of the window";
    EXPECT_EQ(canvasReadPixel(window, left - 2, (top + bottom) / 2), rgb(200, 230, 255));
    EXPECT_EQ(canvasReadPixel(window, 287, top - 2), rgb(200, 230, 255));
}

TEST_F(ScoreBoardTest, EachNumberStandsInItsArea) {
    struct Case {
        ScoreBoard scores;
        const wchar_t *wins, *ties, *losses;
    } const cases[] = {
        {{2, 0, 1}, L"2", L"1", L"0"},
        {{0, 0, 0}, L"0", L"0", L"0"},
        {{12, 345, 7}, L"12", L"7", L"345"},
        {{-32768, 0, -5}, L"-32768", L"-5", L"0"},
    };
    for (const Case& c : cases) {
        scoreBoard = c.scores;
        clearBoard();
        showResultAndScores(MarkCircle);
        EXPECT_EQ(areaPixels(headlessWindow(), kWins), numberAlone(c.wins, kWins)) << "wins " << c.scores.wins;
        EXPECT_EQ(areaPixels(headlessWindow(), kTies), numberAlone(c.ties, kTies)) << "ties " << c.scores.ties;
        EXPECT_EQ(areaPixels(headlessWindow(), kLosses), numberAlone(c.losses, kLosses))
            << "losses " << c.scores.losses;
    }
    EXPECT_NE(numberAlone(L"2", kWins), numberAlone(L"3", kWins)) << "numbers must be told apart";
}

TEST_F(ScoreBoardTest, OpenBoardRedrawsTheNumbersOnlyInOneBatch) {
    clearBoard();
    showResultAndScores(MarkCircle);
    EXPECT_EQ(magentaPixels(), 0);
    EXPECT_EQ(headlessCounters().batchesBegun, 1);
    EXPECT_EQ(headlessCounters().batchesEnded, 1);
    EXPECT_EQ(canvasReadPixel(headlessWindow(), kWins.left, kWins.top), rgb(255, 255, 255));
    EXPECT_EQ(canvasReadPixel(headlessWindow(), 105, 432), rgb(200, 230, 255));
}

TEST_F(ScoreBoardTest, CounterWrapsPastTheLargestValue) {
    scoreBoard = {32767, 0, 0};
    setBoard("OOOXX....");
    showResultAndScores(MarkCircle);
    EXPECT_EQ(scoreBoard.wins, -32768);
    EXPECT_EQ(areaPixels(headlessWindow(), kWins), numberAlone(L"-32768", kWins));
}

TEST_F(ScoreBoardTest, LeavesTheNumbersSettingsOnTheWindow) {
    setBoard("OOOXX....");
    showResultAndScores(MarkCircle);
    const TargetSettings& s = headlessWindow().state;
    EXPECT_EQ(s.textColor, rgb(0, 0, 0));
    EXPECT_EQ(s.textHeight, 20);
    EXPECT_EQ(s.textWidth, 10);
    EXPECT_EQ(s.textFace, L"宋体");
    EXPECT_EQ(s.backgroundMode, TRANSPARENT);
    EXPECT_EQ(s.fillColor, rgb(255, 255, 255));
}

}  // namespace
