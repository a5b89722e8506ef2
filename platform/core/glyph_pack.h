// Glyphs rendered ahead of time, packed into one file, and text drawn from them as the desktop draws it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Canvas;

// One glyph as the desktop's renderer made it: its advance in whole pixels
// and its coverage, 256 grey levels, columns x rows, the top-left pixel at
// (left, -top) from the pen on the baseline.
struct PackedGlyph {
    char32_t character = 0;
    int advance = 0;
    int left = 0;
    int top = 0;
    int columns = 0;
    int rows = 0;
    std::vector<uint8_t> grey;
};

// A face at one LOGFONT height and width: the cell above and below the
// baseline, and the glyphs of the characters rendered.
struct PackedFont {
    std::wstring face;
    int height = 0;
    int width = 0;
    int ascent = 0;
    int descent = 0;
    std::vector<PackedGlyph> glyphs;
};

struct GlyphPack {
    std::vector<PackedFont> fonts;
};

// The pack as a file's bytes, and back. readGlyphPack is false for anything
// that is not a whole pack (short, overlong, sizes past its bounds).
std::vector<uint8_t> writeGlyphPack(const GlyphPack& pack);
bool readGlyphPack(const uint8_t* data, size_t size, GlyphPack& pack);

// The font of the canvas's text settings (face, height and width, exactly),
// or null.
const PackedFont* findPackedFont(const GlyphPack& pack, const Canvas& canvas);

// Draws text as canvasDrawText (text.h) does, from the pack: the same place,
// clip, background box and blend as the renderer that made the glyphs. A
// style the pack lacks draws nothing; a character it lacks draws nothing
// and advances by nothing. Returns false in either case (after drawing what
// it has), true when every character was in the pack.
bool drawPackedText(const GlyphPack& pack, Canvas& canvas, const wchar_t* text, int left, int top,
                    int right, int bottom, unsigned format);

// Renders a font for the pack with the desktop's own text renderer (FreeType,
// glyph_pack_freetype.cpp; Linux builds only): the face as canvasDrawText
// finds it, sized for the height and width as a LOGFONT's, each of the
// characters once, in the order first met. False when no usable face is found.
bool renderPackedFont(const std::wstring& face, int height, int width, const std::wstring& characters,
                      PackedFont& font);
