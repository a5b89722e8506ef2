// The web page's glyph pack: it covers every text the screens draw, and draws it as the desktop's renderer does.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/canvas.h"
#include "core/glyph_pack.h"
#include "layout.h"
#include "screens/screen_texts.h"
#include "support.h"
#include "core/text.h"

namespace {

constexpr unsigned kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// A text the screens drew, with the style it was drawn in.
struct DrawnText {
    std::wstring face;
    int height;
    int width;
    std::wstring text;
    bool operator<(const DrawnText& other) const {
        return std::tie(face, height, width, text) <
               std::tie(other.face, other.height, other.width, other.text);
    }
};

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The set of the declared list that covers a style, or null.
const ScreenTextSet* declaredSet(const DrawnText& drawn) {
    if (drawn.face != kScreenFace) return nullptr;
    for (const ScreenTextSet& set : kScreenTexts)
        if (set.style.height == drawn.height && set.style.width == drawn.width) return &set;
    return nullptr;
}

// The screens' pack as the page gets it: rendered, written and read back.
const GlyphPack& screensPack() {
    static GlyphPack pack = [] {
        GlyphPack made;
        for (const ScreenTextSet& set : kScreenTexts) {
            PackedFont font;
            EXPECT_TRUE(renderPackedFont(kScreenFace, set.style.height, set.style.width,
                                         screenCharacters(set), font));
            made.fonts.push_back(std::move(font));
        }
        const std::vector<uint8_t> bytes = writeGlyphPack(made);
        GlyphPack read;
        EXPECT_TRUE(readGlyphPack(bytes.data(), bytes.size(), read));
        return read;
    }();
    return pack;
}

class GlyphPackTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        watchDrawnTexts([this](const Canvas& canvas, const wchar_t* text) {
            drawn_.insert({canvas.state.textFace, canvas.state.textHeight, canvas.state.textWidth, text});
        });
    }
    void TearDown() override {
        watchDrawnTexts(nullptr);
        GameTest::TearDown();
    }
    std::set<DrawnText> drawn_;
};

// Every result and the tally at its extremes, then whole sessions through
// the program's screens: each text drawn must be in the declared list.
TEST_F(GlyphPackTest, EveryTextTheScreensDrawIsDeclared) {
    struct Case {
        const char* board;
        Mark humanMark;
        ScoreBoard tally;
    } const cases[] = {
        {"OOOXX....", MarkCircle, {0, 0, 0}},              // a win
        {"OOOXX....", MarkCross, {9, 10, 99}},             // a loss
        {"OXOOXXXOO", MarkCircle, {32767, -32768, -1}},    // a tie; counters wrapped
        {".........", MarkCircle, {-12345, 6789, 32767}},  // no result
    };
    for (const Case& c : cases) {
        setBoard(c.board);
        scoreBoard = c.tally;
        showResultAndScores(c.humanMark);
    }
    headlessReset();
    resetGameGlobals();
    // The welcome picture, the setup screen, a game to its end, Next game,
    // Back and the close button; then the script's run-out Escape.
    const layout::Rect steps[] = {layout::kEasy, layout::kYouFirst, layout::kCircle, layout::kStart,
                                  layout::kCells[4], layout::kCells[0], layout::kCells[2],
                                  layout::kCells[6], layout::kCells[8], layout::kCells[1],
                                  layout::kCells[3], layout::kCells[5], layout::kCells[7],
                                  layout::kNextGame, layout::kRestart, layout::kBack,
                                  layout::kSetupClose};
    headlessQueue(moveTo(480, 400));
    headlessQueue(moveTo(470, 410));
    for (const layout::Rect& r : steps) {
        headlessQueue(moveTo(r.centreX(), r.centreY()));
        headlessQueue(pressAt(r.centreX(), r.centreY()));
        headlessQueue(releaseAt(r.centreX(), r.centreY()));
    }
    runProgram();

    ASSERT_FALSE(drawn_.empty());
    std::set<std::wstring> results;
    for (const DrawnText& text : drawn_) {
        const ScreenTextSet* set = declaredSet(text);
        ASSERT_NE(set, nullptr) << "\"" << narrow(text.text) << "\" in a style not declared: "
                                << text.height << " x " << text.width;
        const std::wstring declared = screenCharacters(*set);
        for (wchar_t c : text.text)
            EXPECT_NE(declared.find(c), std::wstring::npos)
                << "'" << static_cast<char>(c) << "' of \"" << narrow(text.text) << "\" is not declared";
        if (text.height == kBannerStyle.height) results.insert(text.text);
    }
    EXPECT_EQ(results, (std::set<std::wstring>{L"You Win!", L"You Lose...", L"Tie"}));
}

// Draws text on a patterned canvas with the desktop's renderer or the pack.
Canvas drawOnPattern(const ScreenTextSet& set, const wchar_t* text, int backgroundMode,
                     const layout::Rect& r, bool fromPack, bool* complete = nullptr) {
    Canvas canvas;
    canvasResize(canvas, layout::kWidth, layout::kHeight);
    for (size_t i = 0; i < canvas.pixels.size(); ++i)
        canvas.pixels[i] = (i / 7 + i / layout::kWidth) % 3 == 0 ? rgb(255, 255, 255) : rgb(40, 90, 200);
    canvas.state.textFace = kScreenFace;
    canvas.state.textHeight = set.style.height;
    canvas.state.textWidth = set.style.width;
    canvas.state.textColor = rgb(170, 0, 170);
    canvas.state.backgroundMode = backgroundMode;
    canvas.state.backgroundColor = rgb(250, 240, 10);
    if (fromPack) {
        const bool all = drawPackedText(screensPack(), canvas, text, r.left, r.top, r.right, r.bottom,
                                        kCentred);
        if (complete != nullptr) *complete = all;
    } else {
        canvasDrawText(canvas, text, r.left, r.top, r.right, r.bottom, kCentred);
    }
    return canvas;
}

// The pack's text equals the desktop renderer's, pixel for pixel, in both
// background modes, whole and clipped by its rectangle or the canvas's edge.
TEST(GlyphPack, DrawsAsTheDesktopRendererDoes) {
    struct Line {
        const ScreenTextSet& set;
        const wchar_t* text;
    } const lines[] = {
        {kScreenTexts[0], L"You Win!"}, {kScreenTexts[0], L"You Lose..."}, {kScreenTexts[0], L"Tie"},
        {kScreenTexts[1], L"0"},     {kScreenTexts[1], L"-32768"}, {kScreenTexts[1], L"1234567890"},
    };
    const layout::Rect areas[] = {
        {0, 0, 574, 468},       // the banner's rectangle, the whole window
        {106, 432, 144, 453},   // a tally area, narrower than the longest numbers
        {-40, -30, 60, 20},     // off the canvas's top-left corner
        {520, 440, 640, 500},   // off its bottom-right corner
    };
    for (const Line& line : lines)
        for (const layout::Rect& r : areas)
            for (int mode : {TRANSPARENT, OPAQUE}) {
                const Canvas desktop = drawOnPattern(line.set, line.text, mode, r, false);
                bool complete = false;
                const Canvas packed = drawOnPattern(line.set, line.text, mode, r, true, &complete);
                EXPECT_TRUE(complete) << narrow(line.text);
                size_t differing = 0;
                for (size_t i = 0; i < desktop.pixels.size(); ++i)
                    differing += desktop.pixels[i] != packed.pixels[i];
                EXPECT_EQ(differing, 0u) << "\"" << narrow(line.text) << "\" in " << r.left << ","
                                         << r.top << "," << r.right << "," << r.bottom
                                         << (mode == OPAQUE ? ", opaque" : ", transparent");
            }
}

// What the pack lacks draws nothing and says so: another style, another
// character (which also advances by nothing).
TEST(GlyphPack, ReportsWhatItLacks) {
    bool complete = true;
    const Canvas blank = drawOnPattern(kScreenTexts[1], L"", TRANSPARENT, {0, 0, 574, 468}, true);
    const Canvas other = drawOnPattern({{21, 10}, L""}, L"0", TRANSPARENT, {0, 0, 574, 468}, true,
                                       &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(other.pixels, blank.pixels);
    complete = true;
    const Canvas withUnknown =
        drawOnPattern(kScreenTexts[1], L"1\u4e2d2", TRANSPARENT, {0, 0, 574, 468}, true, &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(withUnknown.pixels,
              drawOnPattern(kScreenTexts[1], L"12", TRANSPARENT, {0, 0, 574, 468}, true).pixels);
}

// A pack is read whole or not at all: every shorter prefix and a trailing
// byte are refused, and a refused read leaves no fonts.
TEST(GlyphPack, ReadsOnlyAWholePack) {
    const std::vector<uint8_t> bytes = writeGlyphPack(screensPack());
    GlyphPack read;
    ASSERT_TRUE(readGlyphPack(bytes.data(), bytes.size(), read));
    EXPECT_EQ(writeGlyphPack(read), bytes);
    for (size_t size = 0; size < bytes.size(); size += 1 + size / 64) {
        GlyphPack cut = screensPack();
        EXPECT_FALSE(readGlyphPack(bytes.data(), size, cut)) << size << " of " << bytes.size();
        EXPECT_TRUE(cut.fonts.empty());
    }
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(readGlyphPack(longer.data(), longer.size(), read));
    std::vector<uint8_t> huge = bytes;
    huge[4] = 0xFF;  // the number of fonts, past the bound
    EXPECT_FALSE(readGlyphPack(huge.data(), huge.size(), read));
}

}  // namespace
