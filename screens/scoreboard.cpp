// The result banner and the tally.
#include "screens/scoreboard.h"

#include <cwchar>

#include "platform.h"
#include "rules/pixel_rect.h"
#include "screens/palette.h"
#include "screens/screen_texts.h"

ScoreBoard scoreBoard = {0, 0, 0};

namespace {

// Each both the white area filled and the box its number is centred in.
constexpr PixelRect kWinsArea = {106, 432, 144, 453};
constexpr PixelRect kTiesArea = {235, 432, 273, 453};
constexpr PixelRect kLossesArea = {368, 432, 406, 453};

// Win32 centres text vertically only when DT_SINGLELINE is set too.
constexpr unsigned kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// Each counter in turn is written here just before it is drawn.
wchar_t numberText[256];

// The text buffer is shared, so a number must be drawn before the next one is formatted.
void drawCounter(int16_t value, const PixelRect& area) {
    std::swprintf(numberText, 256, L"%d", static_cast<int>(value));
    drawTextInRect(numberText, area.left, area.top, area.right, area.bottom, kCentred);
}

void fillArea(const PixelRect& area) {
    fillRectangle(area.left, area.top, area.right, area.bottom);
}

}  // namespace

GameResult resultFor(Outcome outcome, Mark humanMark) {
    if (outcome == OutcomeOpen) return {L"", "", nullptr};
    if (outcome == OutcomeTie) return {kTieWords.drawn, kTieWords.said, &scoreBoard.ties};
    // With humanMark 2, a cross line (2) counts as a win and a circle line (1) as a loss. The
    // pointer leads into scoreBoard itself, so callers can add a count or take it back.
    if (outcome == humanMark)  // a line outcome equals its owner's mark
        return {kWinWords.drawn, kWinWords.said, &scoreBoard.wins};
    return {kLoseWords.drawn, kLoseWords.said, &scoreBoard.losses};
}

// Counts the game on each call with a decided board, so it may run only once per game. The count
// is raised before the numbers are drawn, so the new total shows at once.
void showResultAndScores(Mark humanMark) {
    const GameResult result = resultFor(findOutcome(), humanMark);
    if (result.counter != nullptr) {
        setBackgroundMode(TRANSPARENT);
        setTextColor(kPalette.magenta);
        setTextStyle(kBannerStyle.height, kBannerStyle.width, kScreenFace);
        drawTextInRect(result.banner, 0, 0, 574, 468, kCentred);
        *result.counter = static_cast<int16_t>(static_cast<uint16_t>(*result.counter) + 1u);
    }

    beginBatch();
    setFillColor(kPalette.white);
    // Wipes the old numbers; the text below has a transparent background and would otherwise be
    // drawn over them.
    fillArea(kWinsArea);
    fillArea(kTiesArea);
    fillArea(kLossesArea);
    setTextColor(kPalette.black);
    setTextStyle(kTallyStyle.height, kTallyStyle.width, kScreenFace);
    setBackgroundMode(TRANSPARENT);
    drawCounter(scoreBoard.wins, kWinsArea);
    drawCounter(scoreBoard.losses, kLossesArea);
    drawCounter(scoreBoard.ties, kTiesArea);
    endBatch();
}
