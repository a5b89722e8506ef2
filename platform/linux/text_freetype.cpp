// Text on a canvas as GDI draws a TrueType face, with the faces and glyphs of freetype_fonts.h.
#include "core/text.h"

#include <cstdint>

#include "core/canvas.h"
#include "linux/freetype_fonts.h"
#include "core/text_common.h"

namespace {

// Draws a rendered glyph at the pen (x, baseline), clipped to clip and to the
// rows of the cell.
void drawGlyph(Canvas& canvas, const FT_BitmapGlyph glyph, int x, int baseline, const SizedFont& font,
               const Clip& clip, uint32_t color) {
    const FT_Bitmap& bitmap = glyph->bitmap;
    const GlyphCoverage coverage{bitmap.buffer, bitmap.pitch, static_cast<int>(bitmap.width),
                                 static_cast<int>(bitmap.rows), x + glyph->left, baseline - glyph->top};
    drawGlyphCoverage(canvas, coverage, baseline, font.ascent, font.descent, clip, color);
}

}  // namespace

void canvasDrawText(Canvas& canvas, const wchar_t* text, int left, int top, int right, int bottom,
                    unsigned format) {
    if (text == nullptr || text[0] == 0) return;
    const TargetSettings& state = canvas.state;
    FontStore& store = fontStore();
    FaceSource* face = store.faceFor(state.textFace);
    SizedFont font;
    if (face == nullptr || !store.sizeFor(*face, state.textHeight, state.textWidth, font)) return;

    // The width first, then each glyph again as it is drawn: a glyph from the
    // cache lasts only until the next lookup.
    int64_t textWidth = 0;
    for (const wchar_t* c = text; *c != 0; ++c) {
        int advance = 0;
        store.glyphFor(font, static_cast<char32_t>(*c), advance);
        textWidth += advance;
        if (textWidth > (1 << 24)) return;  // keeps the layout arithmetic in int
    }
    TextLine placed;
    if (!placeTextLine(canvas, left, top, right, bottom, format, static_cast<int>(textWidth),
                       font.ascent + font.descent, placed))
        return;
    const int baseline = placed.y + font.ascent;
    int pen = placed.x;
    for (const wchar_t* c = text; *c != 0; ++c) {
        int advance = 0;
        const FT_BitmapGlyph glyph = store.glyphFor(font, static_cast<char32_t>(*c), advance);
        if (glyph != nullptr) drawGlyph(canvas, glyph, pen, baseline, font, placed.clip, state.textColor);
        pen += advance;
    }
}
