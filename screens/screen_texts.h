// Every text the screens draw: its style, and the characters each style draws.
#pragma once

#include <cstdint>

// The Song face all the screens' text is drawn in.
constexpr const wchar_t* kScreenFace = L"宋体";

// A text style as setTextStyle takes it: the cell height and the average
// character width.
struct ScreenTextStyle {
    int16_t height;
    int16_t width;
};
constexpr ScreenTextStyle kBannerStyle = {64, 40};
constexpr ScreenTextStyle kTallyStyle = {20, 10};

// The result banner's three texts.
constexpr const wchar_t* kWinText = L"You Win!";
constexpr const wchar_t* kLoseText = L"You Lose...";
constexpr const wchar_t* kTieText = L"Tie";

// Each style with every character the screens draw in it, in kScreenFace:
// the banner's three texts, and the tally's 16-bit counters (a minus sign
// and digits). Whatever renders text ahead of time (the web page's glyphs)
// renders these and no more.
struct ScreenTextSet {
    ScreenTextStyle style;
    const wchar_t* characters;
};
constexpr ScreenTextSet kScreenTexts[] = {
    {kBannerStyle, L"You Win!" L"You Lose..." L"Tie"},
    {kTallyStyle, L"-0123456789"},
};
