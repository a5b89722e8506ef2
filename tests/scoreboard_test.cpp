// The result banner and the tally: which text, which counter, which number where.
#include <algorithm>
#include <string>
#include <vector>

#include "layout.h"
#include "screens/scoreboard.h"
#include "support.h"

namespace {

using layout::kLosses;
using layout::kMagenta;
using layout::kTies;
using layout::kWhite;
using layout::kWins;
using Area = layout::Rect;

constexpr uint32_t kGround = rgb(200, 230, 255);  // the window under the banner and tally
constexpr int kDigitWidth = 10;                    // the tally's 20 x 10 text: one advance per character

// The window's pixels inside an area, edges included.
std::vector<uint32_t> areaPixels(const Canvas& canvas, const Area& a) {
    std::vector<uint32_t> pixels;
    for (int y = a.top; y <= a.bottom; ++y)
        for (int x = a.left; x <= a.right; ++x) pixels.push_back(canvasReadPixel(canvas, x, y));
    return pixels;
}

// One column of an area: its pixels top to bottom.
std::vector<uint32_t> column(const Area& a, int x) {
    std::vector<uint32_t> pixels;
    for (int y = a.top; y <= a.bottom; ++y) pixels.push_back(windowPixel(x, y));
    return pixels;
}

// Where the first of n characters stands in a tally area: the text centred
// across the area with the half truncated (the areas' right edges are
// exclusive for their text).
int textLeft(const Area& a, int characters) { return (a.left + a.right - kDigitWidth * characters) / 2; }

// The columns of each character of the tally, read off a single character
// drawn in the wins area: every area centres its text alike (left + right is
// even in all three), so a character looks the same in each.
struct Glyphs {
    std::vector<std::vector<uint32_t>> columns[128];
};

bool isWhite(const std::vector<uint32_t>& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == kWhite; });
}

class ScoreBoardTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Canvas& window = headlessWindow();
        window.pixels.assign(window.pixels.size(), kGround);
    }
    int magentaPixels() {
        int n = 0;
        for (uint32_t c : headlessWindow().pixels) n += c == kMagenta;
        return n;
    }
    // Draws the tally of an open board with these counters.
    static void showTally(ScoreBoard scores) {
        scoreBoard = scores;
        clearBoard();
        showResultAndScores(MarkCircle);
    }
    // The digits and the minus sign, each drawn on its own.
    static Glyphs readGlyphs() {
        Glyphs glyphs;
        for (int digit = 0; digit <= 9; ++digit) {
            showTally({static_cast<int16_t>(digit), 0, 0});
            for (int i = 0; i < kDigitWidth; ++i)
                glyphs.columns['0' + digit].push_back(column(kWins, textLeft(kWins, 1) + i));
        }
        showTally({-1, 0, 0});
        for (int i = 0; i < kDigitWidth; ++i) glyphs.columns['-'].push_back(column(kWins, textLeft(kWins, 2) + i));
        return glyphs;
    }
    // True when the area shows text character by character in the glyphs,
    // white around it and in the right edge, where text is clipped; the
    // columns that differ are listed in why.
    static bool shows(const Area& a, const std::string& text, const Glyphs& glyphs, std::string& why) {
        const int left = textLeft(a, static_cast<int>(text.size()));
        why.clear();
        for (int x = a.left; x <= a.right; ++x) {
            const int offset = x - left;
            const int index = offset >= 0 ? offset / kDigitWidth : -1;
            const std::vector<uint32_t> seen = column(a, x);
            const bool same = index >= 0 && index < static_cast<int>(text.size()) && x < a.right
                                  ? seen == glyphs.columns[static_cast<int>(text[index])][offset % kDigitWidth]
                                  : isWhite(seen);
            if (!same) why += " " + std::to_string(x);
        }
        return why.empty();
    }
};

// Each digit has ink of its own, black blended over white (the thin strokes
// of an 8 reach no full coverage, those of the others do), and stands inside
// its character cell; the minus sign is a thin stroke.
TEST_F(ScoreBoardTest, TallyDigitsAreBlackAndTellApart) {
    const Glyphs glyphs = readGlyphs();
    uint32_t darkest = kWhite;
    for (char a = '0'; a <= '9'; ++a) {
        int ink = 0, grey = 0;
        for (const auto& pixels : glyphs.columns[static_cast<int>(a)])
            for (uint32_t p : pixels) {
                if (p == kWhite) continue;
                ++ink;
                grey += p == (p & 0xFF) * 0x010101u;
                if ((p & 0xFF) < (darkest & 0xFF)) darkest = p;
            }
        EXPECT_GT(ink, 10) << "digit " << a;
        EXPECT_EQ(grey, ink) << "digit " << a << " is not black on white";
        std::string why;
        showTally({static_cast<int16_t>(a - '0'), 0, 0});
        EXPECT_TRUE(shows(kWins, std::string(1, a), glyphs, why)) << "ink outside the cell of " << a << ":" << why;
        for (char b = '0'; b < a; ++b)
            EXPECT_NE(glyphs.columns[static_cast<int>(a)], glyphs.columns[static_cast<int>(b)]) << a << " and " << b;
    }
    EXPECT_EQ(darkest, layout::kBlack);
    int minusRows = 0;
    for (int y = 0; y <= kWins.bottom - kWins.top; ++y) {
        bool ink = false;
        for (const auto& pixels : glyphs.columns[static_cast<int>('-')]) ink |= pixels[y] != kWhite;
        minusRows += ink;
    }
    EXPECT_GE(minusRows, 1);
    EXPECT_LE(minusRows, 3);
}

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

// The banner is the result's text, 64 high in magenta, drawn without a box:
// told apart by how wide its ink is (about 40 pixels a character; "Tie" has
// 3, "You Win!" 8, "You Lose..." 11), in the band its 64-pixel cell takes in
// the middle of the window (rows 202 to 265), the picture showing between
// the letters; nothing else above the tally changes.
struct BannerCase {
    const char* name;
    const char* text;
    const char* board;
    Mark humanMark;
    int minInk, maxInk;  // the ink's width
};

void PrintTo(const BannerCase& c, std::ostream* out) { *out << c.text; }

class Banner : public ScoreBoardTest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(Banner, IsTheResultsText) {
    const BannerCase& c = GetParam();
    setBoard(c.board);
    showResultAndScores(c.humanMark);
    int left = layout::kWidth, right = -1, ground = 0, blended = 0, outside = 0;
    for (int y = 0; y <= 420; ++y)
        for (int x = 0; x < layout::kWidth; ++x) {
            const uint32_t p = windowPixel(x, y);
            const bool inBand = y >= 202 && y < 266;
            if (p == kGround) {
                ground += inBand;
            } else if (!inBand) {
                ++outside;
            } else {
                left = std::min(left, x), right = std::max(right, x);
                blended += p != kMagenta;
            }
        }
    EXPECT_EQ(outside, 0) << "drawn outside the banner's band";
    EXPECT_GE(right - left + 1, c.minInk);
    EXPECT_LE(right - left + 1, c.maxInk);
    EXPECT_GT(ground, (right - left) * 64 / 2) << "the picture does not show between the letters";
    EXPECT_GT(blended, 0) << "no blended edges";
}

INSTANTIATE_TEST_SUITE_P(Results, Banner,
                         ::testing::Values(BannerCase{"Win", "You Win!", "XXXOO....", MarkCross, 250, 320},
                                           BannerCase{"Loss", "You Lose...", "XXXOO....", MarkCircle, 350, 440},
                                           BannerCase{"Tie", "Tie", "OXOOXXXOO", MarkCircle, 80, 118}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScoreBoardTest, BannerIsMagentaInTheMiddleWithThePictureAround) {
    setBoard("XXXOO....");
    showResultAndScores(MarkCross);
    int left = 574, right = -1, top = 468, bottom = -1;
    const Canvas& window = headlessWindow();
    for (int y = 0; y < 468; ++y)
        for (int x = 0; x < 574; ++x)
            if (canvasReadPixel(window, x, y) == kMagenta) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(magentaPixels(), 500) << "no banner";
    // The text's cells are centred; its ink may stand a little off ("!" is
    // drawn in the left of its cell).
    EXPECT_NEAR((left + right) / 2.0, 287, 16);
    EXPECT_NEAR((top + bottom) / 2.0, 234, 12);
    EXPECT_GT(right - left, 200) << "the banner should span much of the window";
    EXPECT_EQ(canvasReadPixel(window, left - 2, (top + bottom) / 2), kGround);
    EXPECT_EQ(canvasReadPixel(window, 287, top - 2), kGround);
}

// Each counter's number, in decimal, in its own area: wins, ties, losses
// left to right, each character as the digits alone draw it.
TEST_F(ScoreBoardTest, EachNumberStandsInItsArea) {
    const Glyphs glyphs = readGlyphs();
    struct Case {
        ScoreBoard scores;  // wins, losses, ties
        const char *wins, *ties, *losses;
    } const cases[] = {
        {{2, 0, 1}, "2", "1", "0"},
        {{0, 0, 0}, "0", "0", "0"},
        {{12, 345, 7}, "12", "7", "345"},
        {{7, 12, 345}, "7", "345", "12"},
        {{90, 6, 48}, "90", "48", "6"},
        {{-32768, 0, -5}, "-32768", "-5", "0"},
        {{32767, -10, 1000}, "32767", "1000", "-10"},
    };
    for (const Case& c : cases) {
        showTally(c.scores);
        std::string why;
        EXPECT_TRUE(shows(kWins, c.wins, glyphs, why)) << "wins " << c.scores.wins << ", columns" << why;
        EXPECT_TRUE(shows(kTies, c.ties, glyphs, why)) << "ties " << c.scores.ties << ", columns" << why;
        EXPECT_TRUE(shows(kLosses, c.losses, glyphs, why)) << "losses " << c.scores.losses << ", columns" << why;
    }
}

TEST_F(ScoreBoardTest, OpenBoardRedrawsTheNumbersOnlyInOneBatch) {
    clearBoard();
    showResultAndScores(MarkCircle);
    EXPECT_EQ(magentaPixels(), 0);
    EXPECT_EQ(headlessCounters().batchesBegun, 1);
    EXPECT_EQ(headlessCounters().batchesEnded, 1);
    EXPECT_EQ(canvasReadPixel(headlessWindow(), kWins.left, kWins.top), kWhite);
    EXPECT_EQ(canvasReadPixel(headlessWindow(), kWins.left - 1, kWins.top), kGround);
}

TEST_F(ScoreBoardTest, CounterWrapsPastTheLargestValue) {
    scoreBoard = {32767, 0, 0};
    setBoard("OOOXX....");
    showResultAndScores(MarkCircle);
    EXPECT_EQ(scoreBoard.wins, -32768);
    const std::vector<uint32_t> wrapped = areaPixels(headlessWindow(), kWins);
    showTally({-32768, 0, 0});
    EXPECT_EQ(wrapped, areaPixels(headlessWindow(), kWins)) << "the wrapped counter is not drawn as -32768";
}

TEST_F(ScoreBoardTest, LeavesTheNumbersSettingsOnTheWindow) {
    setBoard("OOOXX....");
    showResultAndScores(MarkCircle);
    const TargetSettings& s = headlessWindow().state;
    EXPECT_EQ(s.textColor, layout::kBlack);
    EXPECT_EQ(s.textHeight, 20);
    EXPECT_EQ(s.textWidth, 10);
    EXPECT_EQ(s.textFace, L"宋体");
    EXPECT_EQ(s.backgroundMode, TRANSPARENT);
    EXPECT_EQ(s.fillColor, kWhite);
}

}  // namespace
