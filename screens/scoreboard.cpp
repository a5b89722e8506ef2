// The result banner and the tally.
#include "screens/scoreboard.h"

#include <cwchar>

#include "platform.h"
#include "screens/screen_texts.h"

ScoreBoard scoreBoard = {0, 0, 0};

namespace {

struct TallyArea {
    int left, top, right, bottom;
};
constexpr TallyArea kWinsArea = {106, 432, 144, 453};
constexpr TallyArea kTiesArea = {235, 432, 273, 453};
constexpr TallyArea kLossesArea = {368, 432, 406, 453};

constexpr unsigned kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// Each counter in turn is written here just before it is drawn.
wchar_t numberText[256];

void drawCounter(int16_t value, const TallyArea& area) {
    std::swprintf(numberText, 256, L"%d", static_cast<int>(value));
    drawTextInRect(numberText, area.left, area.top, area.right, area.bottom, kCentred);
}

void fillArea(const TallyArea& area) {
    fillRectangle(area.left, area.top, area.right, area.bottom);
}

}  // namespace

void showResultAndScores(Mark humanMark) {
    const Outcome outcome = findOutcome();
    if (outcome != OutcomeOpen) {
        setBackgroundMode(TRANSPARENT);
        setTextColor(rgb(170, 0, 170));
        setTextStyle(kBannerStyle.height, kBannerStyle.width, kScreenFace);
        const wchar_t* text;
        int16_t* counter;
        if (outcome == OutcomeTie) {
            text = kTieText;
            counter = &scoreBoard.ties;
        } else if (outcome == humanMark) {  // a line outcome equals its owner's mark
            text = kWinText;
            counter = &scoreBoard.wins;
        } else {
            text = kLoseText;
            counter = &scoreBoard.losses;
        }
        drawTextInRect(text, 0, 0, 574, 468, kCentred);
        *counter = static_cast<int16_t>(static_cast<uint16_t>(*counter) + 1u);
    }

    beginBatch();
    setFillColor(rgb(255, 255, 255));
    fillArea(kWinsArea);
    fillArea(kTiesArea);
    fillArea(kLossesArea);
    setTextColor(rgb(0, 0, 0));
    setTextStyle(kTallyStyle.height, kTallyStyle.width, kScreenFace);
    setBackgroundMode(TRANSPARENT);
    drawCounter(scoreBoard.wins, kWinsArea);
    drawCounter(scoreBoard.losses, kLossesArea);
    drawCounter(scoreBoard.ties, kTiesArea);
    endBatch();
}
