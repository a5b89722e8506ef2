// Renders every character the screens draw (screens/screen_texts.h) with the desktop's FreeType text and writes them as one glyph pack.
//
// Usage: pack_glyphs OUT. The web page draws its text from OUT, so that its
// letters are the desktop's to the pixel.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "core/glyph_pack.h"
#include "screens/screen_texts.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: pack_glyphs OUT\n";
        return 2;
    }
    GlyphPack pack;
    size_t glyphs = 0;
    for (const ScreenTextSet& set : kScreenTexts) {
        PackedFont font;
        if (!renderPackedFont(kScreenFace, set.style.height, set.style.width,
                              screenCharacters(set), font)) {
            std::cerr << "pack_glyphs: no usable face for the screens' text (install fonts-arphic-uming)\n";
            return 1;
        }
        glyphs += font.glyphs.size();
        pack.fonts.push_back(std::move(font));
    }
    const std::vector<uint8_t> bytes = writeGlyphPack(pack);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << "pack_glyphs: cannot write " << argv[1] << "\n";
        return 1;
    }
    std::cerr << "pack_glyphs: " << pack.fonts.size() << " styles, " << glyphs << " glyphs, "
              << bytes.size() << " bytes\n";
    return 0;
}
