// Glyphs for a pack, rendered by the desktop's FreeType text (freetype_fonts.h) as it draws them.
#include <algorithm>

#include "linux/freetype_fonts.h"
#include "core/glyph_pack.h"

// Resolves the face and size first, so a false return leaves the caller's font untouched; after
// that it is rebuilt from empty. Each distinct character then gets one entry, in order of first
// appearance, with its pixels copied out of the store.
bool renderPackedFont(const std::wstring& face, int height, int width, const std::wstring& characters,
                      PackedFont& font) {
    FontStore& store = fontStore();
    FaceSource* source = store.faceFor(face);
    SizedFont sized;
    if (source == nullptr || !store.sizeFor(*source, height, width, sized)) return false;
    font = PackedFont{};
    font.face = face;
    font.height = height;
    font.width = width;
    font.ascent = sized.ascent;
    font.descent = sized.descent;
    for (wchar_t c : characters) {
        // A repeat is skipped: "ABA" yields two entries, A then B.
        if (std::any_of(font.glyphs.begin(), font.glyphs.end(),
                        [c](const PackedGlyph& known) { return known.character == static_cast<char32_t>(c); }))
            continue;
        PackedGlyph glyph;
        glyph.character = static_cast<char32_t>(c);
        const FT_BitmapGlyph bitmap = store.glyphFor(sized, glyph.character, glyph.advance);
        // Without a bitmap the entry is still added, with no grey bytes, so the character counts
        // as known.
        if (bitmap != nullptr) {
            const FT_Bitmap& image = bitmap->bitmap;
            glyph.left = bitmap->left;
            glyph.top = bitmap->top;
            glyph.columns = static_cast<int>(image.width);
            glyph.rows = static_cast<int>(image.rows);
            for (int row = 0; row < glyph.rows; ++row) {
                // Rows are pitch bytes apart, which can exceed the width, so copying only columns
                // bytes packs them without padding.
                const unsigned char* from = image.buffer + static_cast<ptrdiff_t>(row) * image.pitch;
                glyph.grey.insert(glyph.grey.end(), from, from + glyph.columns);
            }
        }
        font.glyphs.push_back(std::move(glyph));
    }
    return true;
}
