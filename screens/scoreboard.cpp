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

constexpr unsigned kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// Each counter in turn is written here just before it is drawn.
wchar_t numberText[256];

void drawCounter(int16_t value, const PixelRect& area) {
    std::swprintf(numberText, 256, L"%d", static_cast<int>(value));
    drawTextInRect(numberText, area.left, area.top, area.right, area.bottom, kCentred);
}

void fillArea(const PixelRect& area) {
    fillRectangle(area.left, area.top, area.right, area.bottom);
}

const wchar_t* bannerFor(const int16_t* counter) {
    if (counter == &scoreBoard.wins) return kWinText;
    if (counter == &scoreBoard.losses) return kLoseText;
    return kTieText;
}

}  // namespace

int16_t* counterFor(Outcome outcome, Mark humanMark) {
    if (outcome == OutcomeOpen) return nullptr;
    if (outcome == OutcomeTie) return &scoreBoard.ties;
    return outcome == humanMark ? &scoreBoard.wins : &scoreBoard.losses;  // a line outcome equals its owner's mark
}

void showResultAndScores(Mark humanMark) {
    int16_t* counter = counterFor(findOutcome(), humanMark);
    if (counter != nullptr) {
        setBackgroundMode(TRANSPARENT);
        setTextColor(kPalette.magenta);
        setTextStyle(kBannerStyle.height, kBannerStyle.width, kScreenFace);
        drawTextInRect(bannerFor(counter), 0, 0, 574, 468, kCentred);
        *counter = static_cast<int16_t>(static_cast<uint16_t>(*counter) + 1u);
    }

    beginBatch();
    setFillColor(kPalette.white);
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
