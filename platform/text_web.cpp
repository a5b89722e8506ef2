// Text on a canvas in the web build: the browser renders the glyphs' coverage, which is blended into the canvas.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "canvas.h"
#include "platform.h"
#include "text.h"
#include "text_common.h"

// The page serves one face, AR PL UMing cut down to the characters the game
// draws, as the web font "AR PL UMing"; every face name draws with it (the
// game names only the Song face). Its metrics come from the font file, read
// when the page was built: units per em, the cell's ascent and descent
// (OS/2 usWinAscent, usWinDescent) and the average character width (OS/2
// xAvgCharWidth). The sizes follow the desktop's rules (below). Each glyph
// stands at a whole pixel and advances by its own stretched width rounded up,
// as on the desktop; the desktop's rule for full-width glyphs of fixed-pitch
// faces does not arise with this face and the game's characters.

// Fills metrics with units per em, ascent, descent and average width; false
// while the page has no usable font.
EM_JS(int, webFontMetrics, (int* metrics), {
    var font = Module.noughtsFont;
    if (!font || !font.loaded) return 0;
    HEAP32[(metrics >> 2) + 0] = font.unitsPerEm;
    HEAP32[(metrics >> 2) + 1] = font.ascent;
    HEAP32[(metrics >> 2) + 2] = font.descent;
    HEAP32[(metrics >> 2) + 3] = font.averageWidth;
    return 1;
});

// Draws length characters (UTF-32) white on a transparent area of width x
// height, each at its whole-pixel pen position from penX along the baseline,
// the em emY pixels tall and stretched to emX wide; when coverage is not
// null, writes each pixel's coverage (0..255) row by row. Returns the total
// of the advances.
EM_JS(int, webRenderText, (const wchar_t* text, int length, double emX, double emY, int penX,
                           int baseline, int width, int height, uint8_t* coverage), {
    var store = Module.noughtsTextStore;
    if (!store) {
        var canvas = document.createElement('canvas');
        store = Module.noughtsTextStore = {
            canvas: canvas, context: canvas.getContext('2d', {willReadFrequently: true})
        };
    }
    var context = store.context;
    var stretch = emX / emY;
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.font = emY + 'px "AR PL UMing"';
    var characters = [];
    var advances = [];
    var total = 0;
    for (var i = 0; i < length; ++i) {
        var character = String.fromCodePoint(HEAPU32[(text >> 2) + i]);
        // Rounded up, as GDI does; a 128th of a pixel is the browser's own slack.
        var advance = Math.ceil(context.measureText(character).width * stretch - 1 / 128);
        characters.push(character);
        advances.push(advance);
        total += advance;
    }
    if (!coverage || width <= 0 || height <= 0) return total;
    if (store.canvas.width < width || store.canvas.height < height) {
        store.canvas.width = Math.max(width, store.canvas.width);
        store.canvas.height = Math.max(height, store.canvas.height);
    }
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, width, height);
    context.font = emY + 'px "AR PL UMing"';
    context.fillStyle = '#fff';
    context.textBaseline = 'alphabetic';
    context.setTransform(stretch, 0, 0, 1, 0, 0);
    var pen = penX;
    for (var i = 0; i < length; ++i) {
        context.fillText(characters[i], pen / stretch, baseline);
        pen += advances[i];
    }
    var pixels = context.getImageData(0, 0, width, height).data;
    for (var p = 0, n = width * height; p < n; ++p) HEAPU8[coverage + p] = pixels[4 * p + 3];
    return total;
});

namespace {

// The browser's answers kept for the texts drawn again and again (the tally
// is redrawn for every message): a line's advances, and its coverage over one
// area. Past kMaxLines the cache is emptied and refills on demand.
constexpr size_t kMaxLines = 32;

struct LineKey {
    std::wstring text;
    double emX;
    double emY;
    int penX;      // the pen's start and the baseline in the area; 0 and an
    int baseline;  // empty area for the advances alone
    int width;
    int height;
    bool operator<(const LineKey& other) const {
        return std::tie(text, emX, emY, penX, baseline, width, height) <
               std::tie(other.text, other.emX, other.emY, other.penX, other.baseline, other.width,
                        other.height);
    }
};

struct RenderedLine {
    int advance = 0;
    std::vector<uint8_t> coverage;
};

// Asks the browser once per key; game thread only.
const RenderedLine& render(const LineKey& key) {
    static std::map<LineKey, RenderedLine> lines;
    auto known = lines.find(key);
    if (known != lines.end()) return known->second;
    if (lines.size() >= kMaxLines) lines.clear();
    RenderedLine line;
    line.coverage.assign(static_cast<size_t>(key.width) * key.height, 0);
    line.advance = webRenderText(key.text.data(), static_cast<int>(key.text.size()), key.emX, key.emY,
                                 key.penX, key.baseline, key.width, key.height,
                                 key.width > 0 ? line.coverage.data() : nullptr);
    return lines.emplace(key, std::move(line)).first->second;
}

}  // namespace

void canvasDrawText(Canvas& canvas, const wchar_t* text, int left, int top, int right, int bottom,
                    unsigned format) {
    if (text == nullptr || text[0] == 0) return;
    int metrics[4] = {};
    if (webFontMetrics(metrics) == 0) return;
    const FaceMetrics face{metrics[0], metrics[1], metrics[2],
                           metrics[3] > 0 ? metrics[3] : metrics[0] / 2};
    if (face.unitsPerEm <= 0 || face.winAscent + face.winDescent <= 0) return;
    const TargetSettings& state = canvas.state;

    // GDI's sizes for a LOGFONT, as on the desktop (gdiSize); a width
    // stretches the glyphs across by width / their average width.
    const GdiSize size = gdiSize(face, state.textHeight);
    const int ascent = size.ascent;
    const int cellHeight = size.ascent + size.descent;
    const double emY = static_cast<double>(size.ppem);
    double emX = emY;
    if (state.textWidth != 0)
        emX = emY * std::abs(static_cast<double>(state.textWidth)) / static_cast<double>(size.average);
    if (emX > kMaxPpem) return;

    const std::wstring line(text, std::min<size_t>(std::wcslen(text), 1 << 16));
    const int width = render({line, emX, emY, 0, 0, 0, 0}).advance;
    if (width > (1 << 24)) return;  // keeps the layout arithmetic in int

    TextLine placed;
    if (!placeTextLine(canvas, left, top, right, bottom, format, width, cellHeight, placed)) return;
    const Clip& clip = placed.clip;
    // The glyphs' coverage over the part of the text's box, widened for
    // overhanging glyphs, that the clip lets show.
    const int margin = cellHeight;
    const int areaLeft = std::max(placed.x - margin, clip.left);
    const int areaTop = std::max(placed.y - margin, clip.top);
    const int areaRight = std::min(placed.x + width + margin, clip.right);
    const int areaBottom = std::min(placed.y + cellHeight + margin, clip.bottom);
    if (areaLeft >= areaRight || areaTop >= areaBottom) return;
    const int areaWidth = areaRight - areaLeft;
    const int areaHeight = areaBottom - areaTop;
    const std::vector<uint8_t>& coverage =
        render({line, emX, emY, placed.x - areaLeft, placed.y + ascent - areaTop, areaWidth,
                areaHeight}).coverage;

    for (int row = 0; row < areaHeight; ++row) {
        const uint8_t* from = coverage.data() + static_cast<size_t>(row) * areaWidth;
        uint32_t* to = canvas.pixels.data() + static_cast<size_t>(areaTop + row) * canvas.width + areaLeft;
        for (int column = 0; column < areaWidth; ++column) {
            // GDI's 17 coverage levels of the browser's 256, blended as GDI does.
            const int level = from[column] * 17 / 256;
            if (level > 1) to[column] = blendGlyphLevel(state.textColor, to[column], level);
        }
    }
}
