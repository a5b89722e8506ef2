// Text on a canvas in the web build: glyphs the desktop's FreeType text rendered at build time, read from the page's data.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/canvas.h"
#include "core/glyph_pack.h"
#include "core/text.h"

// The page's data holds /glyphs.pack, every character the screens draw in
// each of their styles (screens/screen_texts.h), rendered by the Linux
// build's renderer (pack_glyphs). Text is placed, clipped and blended here by
// the same code as there, so the page's letters are the desktop's. A style
// or a character outside the pack draws nothing.
namespace {

constexpr const char* kPackPath = "/glyphs.pack";
constexpr long kMaxPackBytes = 16 << 20;

// Read on first use and kept; game thread only.
const GlyphPack& pagePack() {
    static GlyphPack pack;
    static bool read = false;
    if (read) return pack;
    read = true;
    std::FILE* file = std::fopen(kPackPath, "rb");
    if (file == nullptr) return pack;
    std::vector<uint8_t> bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0 && size <= kMaxPackBytes && std::fseek(file, 0, SEEK_SET) == 0) {
            bytes.resize(static_cast<size_t>(size));
            if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
        }
    }
    std::fclose(file);
    readGlyphPack(bytes.data(), bytes.size(), pack);
    return pack;
}

}  // namespace

void canvasDrawText(Canvas& canvas, const wchar_t* text, int left, int top, int right, int bottom,
                    unsigned format) {
    drawPackedText(pagePack(), canvas, text, left, top, right, bottom, format);
}
