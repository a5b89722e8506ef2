// Text on a canvas on Windows: GDI itself draws the text onto a copy of the canvas pixels under it.
#include "core/text.h"

#include "core/canvas.h"
#include "platform.h"
#include "core/text_common.h"
#include "windows/windows_api.h"  // after our headers: its macros take over some of their names
#include "windows/gdi_bitmap.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

namespace {

// Past this many fonts the cache is emptied and refills on demand.
constexpr size_t kMaxFonts = 16;

using FontKey = std::tuple<int, int, std::wstring>;  // height, width, face as the game names it

// A memory DC with a 32-bit top-down DIB section that grows as needed, and
// the fonts made so far; the game thread only.
class TextStore {
public:
    ~TextStore() {
        dropFonts();
        if (dc_ != nullptr) DeleteDC(dc_);
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
    }

    HDC dc() {
        if (dc_ == nullptr) dc_ = CreateCompatibleDC(nullptr);
        return dc_;
    }

    // A DIB of at least width x height selected into dc(), its pixels
    // undefined; null when it cannot be made. Rows are stride() pixels apart.
    uint32_t* surface(int width, int height);
    int stride() const { return bitmapWidth_; }

    HFONT fontFor(int height, int width, const std::wstring& face);

private:
    HFONT create(int height, int width, const wchar_t* face) const {
        return CreateFontW(height, width, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, face);
    }
    // True when the font that GDI picked for font is the SimSun face.
    bool isSong(HFONT font) {
        HGDIOBJ old = SelectObject(dc(), font);
        wchar_t chosen[LF_FACESIZE] = {};
        GetTextFaceW(dc(), LF_FACESIZE, chosen);
        SelectObject(dc(), old);
        return isSongName(chosen);
    }
    void dropFonts() {
        for (auto& entry : fonts_) DeleteObject(entry.second);
        fonts_.clear();
    }

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    uint32_t* bits_ = nullptr;
    int bitmapWidth_ = 0;
    int bitmapHeight_ = 0;
    std::map<FontKey, HFONT> fonts_;
};

uint32_t* TextStore::surface(int width, int height) {
    if (dc() == nullptr) return nullptr;
    if (width > bitmapWidth_ || height > bitmapHeight_) {
        const int newWidth = std::max(width, bitmapWidth_);
        const int newHeight = std::max(height, bitmapHeight_);
        const BITMAPINFO info = topDownBitmapInfo(newWidth, newHeight);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap == nullptr) return nullptr;
        SelectObject(dc_, bitmap);
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
        bitmap_ = bitmap;
        bits_ = static_cast<uint32_t*>(bits);
        bitmapWidth_ = newWidth;
        bitmapHeight_ = newHeight;
    }
    GdiFlush();
    return bits_;
}

// The game's Song names (isSongName), whichever is asked for, go to SimSun; where SimSun is missing, and for every
// other name, GDI gets the name as given and picks its nearest font.
HFONT TextStore::fontFor(int height, int width, const std::wstring& face) {
    const FontKey key{height, width, face};
    auto known = fonts_.find(key);
    if (known != fonts_.end()) return known->second;
    if (fonts_.size() >= kMaxFonts) dropFonts();
    HFONT font = nullptr;
    if (isSongName(face)) {
        font = create(height, width, L"SimSun");
        if (font != nullptr && !isSong(font)) {
            DeleteObject(font);
            font = nullptr;
        }
    }
    if (font == nullptr) font = create(height, width, face.substr(0, LF_FACESIZE - 1).c_str());
    if (font != nullptr) fonts_[key] = font;
    return font;
}

TextStore& textStore() {
    static TextStore store;
    return store;
}

// Canvas pixels are 0x00BBGGRR, a DIB's 0x00RRGGBB.
uint32_t swapRedBlue(uint32_t c) { return (c & 0xFF00) | (c & 0xFF) << 16 | (c >> 16 & 0xFF); }

}  // namespace

// The canvas pixels inside the clipped rectangle go into the DIB, GDI's
// DrawText draws on them there with the canvas's settings, and they come back:
// placement, glyphs, antialiasing and the opaque box are GDI's own.
void canvasDrawText(Canvas& canvas, const wchar_t* text, int left, int top, int right, int bottom,
                    unsigned format) {
    if (text == nullptr || text[0] == 0) return;
    const TargetSettings& state = canvas.state;
    TextStore& store = textStore();
    const HDC dc = store.dc();
    if (dc == nullptr) return;
    const int height = state.textHeight == 0 ? kDefaultCellHeight : state.textHeight;
    const HFONT font = store.fontFor(height, std::abs(state.textWidth), state.textFace);
    if (font == nullptr) return;

    const int clipLeft = std::max(left, 0);
    const int clipTop = std::max(top, 0);
    const int clipRight = std::min(right, canvas.width);
    const int clipBottom = std::min(bottom, canvas.height);
    if (clipLeft >= clipRight || clipTop >= clipBottom) return;
    const int width = clipRight - clipLeft;
    const int rows = clipBottom - clipTop;
    uint32_t* bits = store.surface(width, rows);
    if (bits == nullptr) return;
    const int stride = store.stride();
    for (int row = 0; row < rows; ++row) {
        const uint32_t* from = canvas.pixels.data() + static_cast<size_t>(clipTop + row) * canvas.width + clipLeft;
        uint32_t* to = bits + static_cast<size_t>(row) * stride;
        for (int column = 0; column < width; ++column) to[column] = swapRedBlue(from[column]);
    }

    const uint32_t color = state.textColor;
    const uint32_t background = state.backgroundColor;
    SelectObject(dc, font);
    SetTextColor(dc, RGB(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF));
    SetBkColor(dc, RGB(background & 0xFF, background >> 8 & 0xFF, background >> 16 & 0xFF));
    SetBkMode(dc, state.backgroundMode == TRANSPARENT ? TRANSPARENT : OPAQUE);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    // The DIB shows the canvas from (clipLeft, clipTop): the rectangle moves
    // with it, and GDI clips to it and to the DIB's part of the canvas.
    const int length = static_cast<int>(std::min<size_t>(std::wcslen(text), INT_MAX / 2));
    HRGN region = CreateRectRgn(0, 0, width, rows);
    SelectClipRgn(dc, region);
    RECT rect{left - clipLeft, top - clipTop, right - clipLeft, bottom - clipTop};
    DrawTextW(dc, text, length, &rect, format);
    SelectClipRgn(dc, nullptr);
    if (region != nullptr) DeleteObject(region);
    GdiFlush();

    // Only the pixels GDI changed count as the text's change; all of the
    // rectangle may change.
    if (canvas.beforeChange != nullptr) canvas.beforeChange({clipLeft, clipTop, clipRight, clipBottom});
    int changedLeft = width, changedTop = rows, changedRight = 0, changedBottom = 0;
    for (int row = 0; row < rows; ++row) {
        const uint32_t* from = bits + static_cast<size_t>(row) * stride;
        uint32_t* to = canvas.pixels.data() + static_cast<size_t>(clipTop + row) * canvas.width + clipLeft;
        for (int column = 0; column < width; ++column) {
            const uint32_t pixel = swapRedBlue(from[column]) & 0xFFFFFF;
            if (pixel == to[column]) continue;
            to[column] = pixel;
            changedLeft = std::min(changedLeft, column);
            changedRight = std::max(changedRight, column + 1);
            changedTop = std::min(changedTop, row);
            changedBottom = row + 1;
        }
    }
    canvasTouched(canvas, clipLeft + changedLeft, clipTop + changedTop, clipLeft + changedRight,
                  clipTop + changedBottom);
}
