// What the text renderers share: the Song face names, the place and clip of a line of text, GDI's glyph blend.
#include "core/text_common.h"

#include <algorithm>
#include <cstddef>
#include <cwctype>

#include "core/canvas.h"
#include "platform.h"

namespace {

bool sameNameIgnoringCase(const std::wstring& a, const wchar_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return i == a.size() && b[i] == 0;
}

}  // namespace

bool isSongName(const std::wstring& name) {
    static const wchar_t* const kSongNames[] = {L"\u5b8b\u4f53", L"SimSun", L"NSimSun",
                                                L"\u65b0\u5b8b\u4f53"};
    for (const wchar_t* song : kSongNames)
        if (sameNameIgnoringCase(name, song)) return true;
    return false;
}

bool placeTextLine(Canvas& canvas, int left, int top, int right, int bottom, unsigned format,
                   int width, int cellHeight, TextLine& line) {
    // Each division truncates on its own, as Windows' DrawText does.
    line.x = (format & DT_CENTER) != 0 ? (left + right - width) / 2 : left;
    line.y = (format & DT_VCENTER) != 0 ? top + (bottom - top) / 2 - cellHeight / 2 : top;
    line.clip = {std::max(left, 0), std::max(top, 0), std::min(right, canvas.width),
                 std::min(bottom, canvas.height)};
    const Clip& clip = line.clip;
    if (clip.left >= clip.right || clip.top >= clip.bottom) return false;

    if (canvas.state.backgroundMode == OPAQUE) {
        const int boxLeft = std::max(line.x, clip.left);
        const int boxRight = std::min(line.x + width, clip.right);
        const int boxTop = std::max(line.y, clip.top);
        const int boxBottom = std::min(line.y + cellHeight, clip.bottom);
        canvasTouched(canvas, boxLeft, boxTop, boxRight, boxBottom);
        for (int row = boxTop; row < boxBottom; ++row)
            for (int column = boxLeft; column < boxRight; ++column)
                canvas.pixels[static_cast<size_t>(row) * canvas.width + column] =
                    canvas.state.backgroundColor;
    }
    return true;
}

namespace {

// a * b / c and a * b / 65536, rounded half away from zero as FreeType's
// FT_MulDiv and FT_MulFix do; all values here are >= 0.
int64_t mulDiv(int64_t a, int64_t b, int64_t c) { return (a * b + c / 2) / c; }
int64_t mulFix(int64_t a, int64_t b) { return (a * b + 0x8000) >> 16; }

}  // namespace

GdiSize gdiSize(const FaceMetrics& face, int height) {
    const int64_t cell = height == 0 ? kDefaultCellHeight : height;
    int64_t ppem;
    if (cell > 0) {
        const int64_t units = face.winAscent + face.winDescent;
        ppem = mulDiv(face.unitsPerEm, cell, units);
        if (ppem > 1 && mulDiv(units, ppem, face.unitsPerEm) > cell) --ppem;
        if (ppem > kMaxPpem) ppem = 1;
    } else {
        ppem = cell >= -kMaxPpem ? -cell : 1;
    }
    if (ppem < 1) ppem = 1;
    GdiSize size;
    size.ppem = ppem;
    size.emScale = mulDiv(ppem, 1 << 16, face.unitsPerEm);
    size.ascent = static_cast<int>(mulFix(face.winAscent, size.emScale));
    size.descent = static_cast<int>(mulFix(face.winDescent, size.emScale));
    size.average = std::max<int64_t>(1, mulFix(face.averageWidth, size.emScale));
    return size;
}

namespace {

// The brightness of each level of 255 (white) text on black.
constexpr uint8_t kLevelRamp[17] = {0,   77,  104, 124, 140, 154, 167, 178, 189,
                                    199, 208, 217, 225, 233, 240, 248, 255};

// One channel. Over a ground as bright as the text nothing changes. Over a
// brighter one the result lies between the text and the brightest the level
// can reach over white; over a darker one, between the darkest it can reach
// over black and the text; in proportion to how far the ground lies from the
// text. Every division truncates.
uint32_t blendChannel(uint32_t text, uint32_t under, int level) {
    if (under == text) return under;
    if (under > text) {
        const uint32_t brightest = kLevelRamp[16 - level] + (255 - kLevelRamp[16 - level]) * text / 255;
        return text + (under - text) * (brightest - text) / (255 - text);
    }
    const uint32_t darkest = kLevelRamp[level] * text / 255;
    return text - (text - under) * (text - darkest) / text;
}

}  // namespace

uint32_t blendGlyphLevel(uint32_t text, uint32_t under, int level) {
    if (level <= 1) return under;
    if (level >= 16) return text;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= blendChannel(text >> shift & 0xFF, under >> shift & 0xFF, level) << shift;
    return out;
}

void drawGlyphCoverage(Canvas& canvas, const GlyphCoverage& glyph, int baseline, int ascent,
                       int descent, const Clip& clip, uint32_t color) {
    const int firstRow = std::max({0, clip.top - glyph.top, baseline - ascent - glyph.top});
    const int lastRow = std::min({glyph.rows, clip.bottom - glyph.top, baseline + descent - glyph.top});
    const int firstColumn = std::max(0, clip.left - glyph.left);
    const int lastColumn = std::min(glyph.columns, clip.right - glyph.left);
    if (firstRow < lastRow && firstColumn < lastColumn)
        canvasTouched(canvas, glyph.left + firstColumn, glyph.top + firstRow, glyph.left + lastColumn,
                      glyph.top + lastRow);
    for (int row = firstRow; row < lastRow; ++row) {
        const uint8_t* grey = glyph.grey + static_cast<ptrdiff_t>(row) * glyph.pitch;
        uint32_t* pixels = canvas.pixels.data() + static_cast<size_t>(glyph.top + row) * canvas.width;
        for (int column = firstColumn; column < lastColumn; ++column) {
            uint32_t& pixel = pixels[glyph.left + column];
            pixel = blendGlyphLevel(color, pixel, grey[column] * 17 / 256);
        }
    }
}
