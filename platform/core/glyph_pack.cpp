// Glyphs rendered ahead of time: the pack's file format, and text drawn from it as the desktop draws it.
#include "core/glyph_pack.h"

#include <algorithm>
#include <cstdlib>

#include "core/canvas.h"
#include "core/text_common.h"

// The file: "NGP1", the number of fonts, then each font: its face's length
// and characters, height, width, ascent, descent, the number of glyphs, and
// each glyph: its character, advance, left, top, columns, rows and
// columns * rows grey bytes. Every number is 32 bits, little-endian, signed
// where it may be negative.
namespace {

constexpr char kMagic[4] = {'N', 'G', 'P', '1'};
// Bounds a reader holds a pack to, far above what the screens need.
constexpr uint32_t kMaxFonts = 64;
constexpr uint32_t kMaxGlyphs = 4096;
constexpr uint32_t kMaxFaceLength = 256;
constexpr int32_t kMaxSide = 4096;

// Lowest byte first: 0x01020304 is written as 04 03 02 01. Negative numbers arrive converted to
// unsigned, so -1 becomes four FF bytes, which the signed take turns back into -1.
void put(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Walks the bytes with at never beyond size, so size - at cannot wrap below zero. A failed take
// leaves both the position and the caller's value as they were.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool take(uint32_t& value) {
        if (size - at < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(data[at + i]) << (8 * i);
        at += 4;
        return true;
    }
    bool take(int32_t& value) {
        uint32_t raw = 0;
        if (!take(raw)) return false;
        value = static_cast<int32_t>(raw);
        return true;
    }
};

}  // namespace

std::vector<uint8_t> writeGlyphPack(const GlyphPack& pack) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    put(out, static_cast<uint32_t>(pack.fonts.size()));
    for (const PackedFont& font : pack.fonts) {
        put(out, static_cast<uint32_t>(font.face.size()));
        // A full 32 bits for each character keeps the format independent of the platform's wchar_t
        // size.
        for (wchar_t c : font.face) put(out, static_cast<uint32_t>(c));
        for (int value : {font.height, font.width, font.ascent, font.descent})
            put(out, static_cast<uint32_t>(value));
        put(out, static_cast<uint32_t>(font.glyphs.size()));
        for (const PackedGlyph& glyph : font.glyphs) {
            put(out, static_cast<uint32_t>(glyph.character));
            for (int value : {glyph.advance, glyph.left, glyph.top, glyph.columns, glyph.rows})
                put(out, static_cast<uint32_t>(value));
            // No length is written for these bytes: the reader works it out as columns * rows. A
            // glyph whose grey holds any other number would shift everything after it.
            out.insert(out.end(), glyph.grey.begin(), glyph.grey.end());
        }
    }
    return out;
}

// Fills a local pack and moves it into the caller's only once the whole input has passed. The
// caller's fonts are cleared first, so every failure leaves a pack without fonts, not the previous
// ones.
bool readGlyphPack(const uint8_t* data, size_t size, GlyphPack& pack) {
    pack.fonts.clear();
    if (data == nullptr || size < 4 || !std::equal(kMagic, kMagic + 4, data)) return false;
    Reader in{data, size, 4};
    uint32_t fonts = 0;
    if (!in.take(fonts) || fonts > kMaxFonts) return false;
    GlyphPack read;
    for (uint32_t f = 0; f < fonts; ++f) {
        PackedFont font;
        uint32_t length = 0;
        if (!in.take(length) || length > kMaxFaceLength) return false;
        for (uint32_t i = 0; i < length; ++i) {
            uint32_t c = 0;
            if (!in.take(c)) return false;
            font.face.push_back(static_cast<wchar_t>(c));
        }
        int32_t height = 0, width = 0, ascent = 0, descent = 0;
        uint32_t glyphs = 0;
        // The takes run left to right and stop at the first failure, so their order must match the
        // order writeGlyphPack writes. The range checks come after them because they need the
        // values read.
        if (!in.take(height) || !in.take(width) || !in.take(ascent) || !in.take(descent) ||
            !in.take(glyphs) || glyphs > kMaxGlyphs || std::abs(ascent) > kMaxSide ||
            std::abs(descent) > kMaxSide)
            return false;
        font.height = height;
        font.width = width;
        font.ascent = ascent;
        font.descent = descent;
        for (uint32_t g = 0; g < glyphs; ++g) {
            PackedGlyph glyph;
            uint32_t character = 0;
            int32_t advance = 0, left = 0, top = 0, columns = 0, rows = 0;
            if (!in.take(character) || !in.take(advance) || !in.take(left) || !in.take(top) ||
                !in.take(columns) || !in.take(rows))
                return false;
            // Negative sides must be refused before the casts below, where -1 would become an
            // enormous size_t.
            if (columns < 0 || rows < 0 || columns > kMaxSide || rows > kMaxSide ||
                std::abs(advance) > kMaxSide || std::abs(left) > kMaxSide || std::abs(top) > kMaxSide)
                return false;
            const size_t bytes = static_cast<size_t>(columns) * static_cast<size_t>(rows);
            // Comparing with what remains, before the copy, keeps a truncated file from being read
            // past its end.
            if (in.size - in.at < bytes) return false;
            glyph.character = static_cast<char32_t>(character);
            glyph.advance = advance;
            glyph.left = left;
            glyph.top = top;
            glyph.columns = columns;
            glyph.rows = rows;
            glyph.grey.assign(in.data + in.at, in.data + in.at + bytes);
            in.at += bytes;
            font.glyphs.push_back(std::move(glyph));
        }
        read.fonts.push_back(std::move(font));
    }
    // The fonts must use up the input exactly; even one byte left over rejects the pack.
    if (in.at != size) return false;
    pack = std::move(read);
    return true;
}

// Height, width and face must all match exactly; no nearest size is tried, and the first match
// wins. The pointer leads into pack.fonts, so it lasts only while that vector is unchanged.
const PackedFont* findPackedFont(const GlyphPack& pack, const Canvas& canvas) {
    const TargetSettings& state = canvas.state;
    for (const PackedFont& font : pack.fonts)
        if (font.height == state.textHeight && font.width == state.textWidth &&
            font.face == state.textFace)
            return &font;
    return nullptr;
}

namespace {

const PackedGlyph* findGlyph(const PackedFont& font, wchar_t c) {
    for (const PackedGlyph& glyph : font.glyphs)
        if (glyph.character == static_cast<char32_t>(c)) return &glyph;
    return nullptr;
}

}  // namespace

// Measures the line, places it, then draws it glyph by glyph. True means every character had a
// glyph, or there was no text. False with no matching font or an overlong line means nothing was
// drawn, but with single glyphs missing the others are drawn all the same.
bool drawPackedText(const GlyphPack& pack, Canvas& canvas, const wchar_t* text, int left, int top,
                    int right, int bottom, unsigned format) {
    if (text == nullptr || text[0] == 0) return true;
    const PackedFont* font = findPackedFont(pack, canvas);
    if (font == nullptr) return false;
    bool complete = true;
    int64_t textWidth = 0;
    // The full width is needed before the line can be placed, hence one pass to measure and
    // another to draw.
    for (const wchar_t* c = text; *c != 0; ++c) {
        const PackedGlyph* glyph = findGlyph(*font, *c);
        complete = complete && glyph != nullptr;
        if (glyph != nullptr) textWidth += glyph->advance;
        if (textWidth > (1 << 24)) return false;  // keeps the layout arithmetic in int
    }
    TextLine placed;
    if (!placeTextLine(canvas, left, top, right, bottom, format, static_cast<int>(textWidth),
                       font->ascent + font->descent, placed))
        return complete;
    // Glyph tops count upwards from the baseline: with placed.y 100 and ascent 12 the baseline is
    // 112, and a glyph with top 9 starts at row 103.
    const int baseline = placed.y + font->ascent;
    int pen = placed.x;
    for (const wchar_t* c = text; *c != 0; ++c) {
        const PackedGlyph* glyph = findGlyph(*font, *c);
        // A missing character takes no width here, just as in the measuring pass, so the drawn
        // line keeps its measured width.
        if (glyph == nullptr) continue;
        if (glyph->columns > 0 && glyph->rows > 0) {
            const GlyphCoverage coverage{glyph->grey.data(), glyph->columns, glyph->columns,
                                         glyph->rows, pen + glyph->left, baseline - glyph->top};
            drawGlyphCoverage(canvas, coverage, baseline, font->ascent, font->descent, placed.clip,
                              canvas.state.textColor);
        }
        // Also reached by glyphs without pixels, which is how a blank still leaves its gap.
        pen += glyph->advance;
    }
    return complete;
}
