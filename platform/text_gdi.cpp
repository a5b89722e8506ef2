// Text on a canvas on Windows: GDI renders the glyphs' coverage, which is blended into the canvas.
#include "text.h"

#include "canvas.h"
#include "platform.h"
#include "text_common.h"
#include "windows_api.h"  // after our headers: its macros take over some of their names
#include "gdi_bitmap.h"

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
// The widest and tallest text laid out, in pixels; only the clipped part is drawn.
constexpr int kMaxSide = 1 << 24;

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

    // A DIB of at least width x height selected into dc(), all black; null
    // when it cannot be made. Rows are stride() pixels apart.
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
    for (int row = 0; row < height; ++row)
        std::memset(bits_ + static_cast<size_t>(row) * bitmapWidth_, 0, sizeof(uint32_t) * width);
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

}  // namespace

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
    SelectObject(dc, font);

    const int length = static_cast<int>(std::min<size_t>(std::wcslen(text), INT_MAX / 2));
    SIZE extent{};
    if (!GetTextExtentPoint32W(dc, text, length, &extent)) return;
    if (extent.cx > kMaxSide || extent.cy > kMaxSide) return;  // keeps the layout in int
    const int width = extent.cx;
    const int cellHeight = extent.cy;

    TextLine placed;
    if (!placeTextLine(canvas, left, top, right, bottom, format, width, cellHeight, placed)) return;
    const int x = placed.x;
    const int y = placed.y;
    const Clip& clip = placed.clip;

    // The coverage of the glyphs: white text on black, over the part of the
    // text's box, widened for overhanging glyphs, that the clip lets show.
    const int margin = cellHeight;
    const int areaLeft = std::max(x - margin, clip.left);
    const int areaTop = std::max(y - margin, clip.top);
    const int areaRight = std::min(x + width + margin, clip.right);
    const int areaBottom = std::min(y + cellHeight + margin, clip.bottom);
    if (areaLeft >= areaRight || areaTop >= areaBottom) return;
    const int areaWidth = areaRight - areaLeft;
    const int areaHeight = areaBottom - areaTop;
    uint32_t* coverage = store.surface(areaWidth, areaHeight);
    if (coverage == nullptr) return;
    SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    const RECT area{0, 0, areaWidth, areaHeight};
    ExtTextOutW(dc, x - areaLeft, y - areaTop, ETO_CLIPPED, &area, text,
                static_cast<UINT>(length), nullptr);
    GdiFlush();

    const int stride = store.stride();
    for (int row = 0; row < areaHeight; ++row) {
        const uint32_t* from = coverage + static_cast<size_t>(row) * stride;
        uint32_t* to = canvas.pixels.data() + static_cast<size_t>(areaTop + row) * canvas.width + areaLeft;
        for (int column = 0; column < areaWidth; ++column) {
            const uint32_t c = from[column];
            // Grey coverage has equal channels; take the strongest if not.
            const uint32_t alpha = std::max({c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF});
            if (alpha == 255)
                to[column] = state.textColor;
            else if (alpha != 0)
                to[column] = blend(state.textColor, to[column], alpha);
        }
    }
}
