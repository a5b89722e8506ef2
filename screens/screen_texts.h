// Every text the screens draw: its style, and the characters each style draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// Words the screens both draw and say (the screen's description), from one
// ASCII literal: wide as drawn, narrow as said.
template <size_t N>
struct ScreenWords {
    wchar_t drawn[N] = {};
    char said[N] = {};
    constexpr explicit ScreenWords(const char (&text)[N]) {
        for (size_t i = 0; i < N; ++i) {
            drawn[i] = static_cast<wchar_t>(text[i]);
            said[i] = text[i];
        }
    }
};

// The result banner's three texts (resultFor in scoreboard.h picks one).
inline constexpr ScreenWords kWinWords("You Win!");
inline constexpr ScreenWords kLoseWords("You Lose...");
inline constexpr ScreenWords kTieWords("Tie");

// Each style with the texts whose characters the screens draw in it, in
// kScreenFace: the banner's three texts, and the tally's 16-bit counters (a
// minus sign and digits). Whatever renders text ahead of time (the web page's
// glyphs) renders these characters and no more.
struct ScreenTextSet {
    ScreenTextStyle style;
    const wchar_t* texts[3];  // unused ones null
};
constexpr ScreenTextSet kScreenTexts[] = {
    {kBannerStyle, {kWinWords.drawn, kLoseWords.drawn, kTieWords.drawn}},
    {kTallyStyle, {L"-0123456789"}},
};

// The set's texts one after another: every character it draws, some twice.
inline std::wstring screenCharacters(const ScreenTextSet& set) {
    std::wstring characters;
    for (const wchar_t* text : set.texts)
        if (text != nullptr) characters += text;
    return characters;
}
