// Text on a canvas: faces found by fontconfig, glyphs rendered by FreeType, with Windows' metrics.
#include "text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "canvas.h"
#include "text_common.h"

namespace {

// Bounds of the caches; past them a cache is emptied and refills on demand.
constexpr size_t kMaxFaceNames = 16;
constexpr size_t kMaxFaces = 4;
constexpr size_t kMaxGlyphs = 512;
// Glyphs as outlines, never embedded bitmaps (which are monochrome); light
// hinting fits them vertically only, so a horizontal stretch does not fight it.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT;

// One opened face and the font-unit metrics Windows derives its sizes from.
struct Face {
    FT_Face face = nullptr;
    int id = 0;  // distinguishes faces in the glyph cache
    long unitsPerEm = 0;
    long ascent = 0;        // font units above the baseline of the cell
    long descent = 0;       // font units below it, positive
    long averageWidth = 0;  // font units of the average character width
    FT_F26Dot6 sizeX = 0;   // the character size last set on face
    FT_F26Dot6 sizeY = 0;
};

// One rendered glyph: coverage 0..255, row by row.
struct Glyph {
    int left = 0;  // pixels from the pen to the bitmap's first column
    int top = 0;   // pixels from the baseline up to the bitmap's first row
    int width = 0;
    int height = 0;
    int advance = 0;  // whole pixels to the next pen position
    std::vector<uint8_t> coverage;
};

struct GlyphKey {
    int faceId;
    int height;
    int width;
    char32_t character;
    bool operator==(const GlyphKey& other) const {
        return faceId == other.faceId && height == other.height && width == other.width &&
               character == other.character;
    }
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& key) const {
        uint64_t h = static_cast<uint64_t>(key.character);
        h = h * 1000003u ^ static_cast<uint32_t>(key.faceId);
        h = h * 1000003u ^ static_cast<uint32_t>(key.height);
        h = h * 1000003u ^ static_cast<uint32_t>(key.width);
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// Sizes of one face at one text style, in pixels (sizes in 26.6).
struct Metrics {
    int cellHeight;
    int ascent;
    FT_F26Dot6 sizeX;
    FT_F26Dot6 sizeY;
};

// Everything fontconfig and FreeType hand out, opened on first use and kept
// for the process; used from the game thread only.
class FontStore {
public:
    ~FontStore() {
        dropFaces();
        if (library_ != nullptr) FT_Done_FreeType(library_);
        if (config_ != nullptr) FcConfigDestroy(config_);
    }

    // The face for a name, or null when no usable font exists.
    Face* faceFor(const std::wstring& name);
    // The glyph of character at the style, rendered on first use.
    const Glyph* glyphFor(Face& face, const Metrics& metrics, int height, int width,
                          char32_t character);
    // Empties the glyph cache when it has grown past its bound.
    void trimGlyphs() {
        if (glyphs_.size() > kMaxGlyphs) glyphs_.clear();
    }

private:
    bool start();
    Face* openFirstUsable(const std::wstring& name);
    Face* openMatch(FcPattern* font);
    Face* openFile(const std::string& file, int index);
    void dropFaces();

    bool started_ = false;
    FT_Library library_ = nullptr;
    FcConfig* config_ = nullptr;
    int nextFaceId_ = 1;
    std::unordered_map<std::wstring, Face*> names_;                 // null: nothing usable
    std::unordered_map<std::string, std::unique_ptr<Face>> faces_;  // by "file#index"
    std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> glyphs_;
};

// The name in UTF-8, as fontconfig takes it; values that are no character
// (surrogates, beyond U+10FFFF) are left out.
std::string utf8(const std::wstring& text) {
    std::string out;
    for (wchar_t wide : text) {
        const auto c = static_cast<uint32_t>(wide);
        if ((c >= 0xD800 && c < 0xE000) || c >= 0x110000) continue;
        FcChar8 bytes[FC_UTF8_MAX_LEN];
        const int length = FcUcs4ToUtf8(c, bytes);
        out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    }
    return out;
}

// True when one of the font's family names is family, ignoring case.
bool hasFamily(FcPattern* font, const char* family) {
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &value) == FcResultMatch; ++i)
        if (FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
    return false;
}

bool FontStore::start() {
    if (started_) return library_ != nullptr && config_ != nullptr;
    started_ = true;
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    config_ = FcInitLoadConfigAndFonts();
    return library_ != nullptr && config_ != nullptr;
}

void FontStore::dropFaces() {
    glyphs_.clear();
    names_.clear();
    for (auto& entry : faces_) FT_Done_Face(entry.second->face);
    faces_.clear();
}

Face* FontStore::faceFor(const std::wstring& name) {
    auto known = names_.find(name);
    if (known != names_.end()) return known->second;
    if (!start()) return nullptr;
    if (names_.size() >= kMaxFaceNames || faces_.size() >= kMaxFaces) dropFaces();
    Face* face = openFirstUsable(name);
    names_[name] = face;
    return face;
}

// Song names (isSongName), which fontconfig on Debian does not map to a
// Chinese face by itself: AR PL UMing CN (Chinese, half-em Latin letters like SimSun),
// then a serif face, then any face. Other names: the named family, then a
// serif face, then any face. A named family counts only when fontconfig's
// best match carries that family name; its aliases (Arial to Liberation Sans
// and the like) fall through to serif.
Face* FontStore::openFirstUsable(const std::wstring& name) {
    struct Choice {
        std::string family;  // empty: any face
        const char* lang;
        bool exact;  // the match must carry the family name
    };
    std::vector<Choice> choices;
    if (isSongName(name))
        choices.push_back({"AR PL UMing CN", "zh-cn", true});
    else if (!name.empty())
        choices.push_back({utf8(name), nullptr, true});
    choices.push_back({"serif", nullptr, false});
    choices.push_back({"", nullptr, false});

    for (const Choice& choice : choices) {
        FcPattern* pattern = FcPatternCreate();
        if (pattern == nullptr) continue;
        if (!choice.family.empty())
            FcPatternAddString(pattern, FC_FAMILY,
                               reinterpret_cast<const FcChar8*>(choice.family.c_str()));
        if (choice.lang != nullptr)
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(choice.lang));
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        Face* face = nullptr;
        FcResult result = FcResultNoMatch;
        if (!choice.family.empty()) {
            FcPattern* match = FcFontMatch(config_, pattern, &result);
            if (match != nullptr && (!choice.exact || hasFamily(match, choice.family.c_str())))
                face = openMatch(match);
            if (match != nullptr) FcPatternDestroy(match);
        } else {
            FcFontSet* fonts = FcFontSort(config_, pattern, FcTrue, nullptr, &result);
            for (int i = 0; fonts != nullptr && i < fonts->nfont && face == nullptr; ++i)
                face = openMatch(fonts->fonts[i]);
            if (fonts != nullptr) FcFontSetDestroy(fonts);
        }
        FcPatternDestroy(pattern);
        if (face != nullptr) return face;
    }
    return nullptr;
}

Face* FontStore::openMatch(FcPattern* font) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    return openFile(reinterpret_cast<const char*>(file), index);
}

// Opens a scalable face once per file and index and reads the metrics Windows
// uses: the cell from OS/2 usWinAscent/usWinDescent (typographic metrics when
// those are zero, FreeType's ascender/descender without an OS/2 table).
Face* FontStore::openFile(const std::string& file, int index) {
    std::string key = file + "#" + std::to_string(index);
    auto open = faces_.find(key);
    if (open != faces_.end()) return open->second.get();

    FT_Face ftFace = nullptr;
    if (FT_New_Face(library_, file.c_str(), index, &ftFace) != 0) return nullptr;
    if (!FT_IS_SCALABLE(ftFace) || ftFace->units_per_EM == 0 ||
        FT_Select_Charmap(ftFace, FT_ENCODING_UNICODE) != 0) {
        FT_Done_Face(ftFace);
        return nullptr;
    }
    auto face = std::make_unique<Face>();
    face->face = ftFace;
    face->id = nextFaceId_++;
    face->unitsPerEm = ftFace->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        face->ascent = os2->usWinAscent;
        face->descent = os2->usWinDescent;
    } else if (os2 != nullptr && os2->version != 0xFFFF &&
               os2->sTypoAscender - os2->sTypoDescender > 0) {
        face->ascent = os2->sTypoAscender;
        face->descent = -os2->sTypoDescender;
    } else if (ftFace->ascender - ftFace->descender > 0) {
        face->ascent = ftFace->ascender;
        face->descent = -ftFace->descender;
    } else {
        face->ascent = face->unitsPerEm * 4 / 5;
        face->descent = face->unitsPerEm - face->ascent;
    }
    // The average width a given font width is matched to. SimSun reports half
    // an em, the width of its Latin letters; AR PL UMing reports the same
    // (512 of 1024). A value outside an eighth to three quarters of the em is
    // taken to count full-width ideographs (or to be missing), and half an em,
    // SimSun's figure, stands in for it.
    long average = os2 != nullptr && os2->version != 0xFFFF ? os2->xAvgCharWidth : 0;
    if (average < face->unitsPerEm / 8 || average > face->unitsPerEm * 3 / 4)
        average = face->unitsPerEm / 2;
    face->averageWidth = average;

    Face* opened = face.get();
    faces_[key] = std::move(face);
    return opened;
}

long roundedDivide(int64_t numerator, int64_t denominator) {
    return static_cast<long>((numerator + denominator / 2) / denominator);
}

// Windows' sizes: a positive height is the cell (ascent + descent), a negative
// one the em; a positive width is the average character width, 0 the natural
// width. Character sizes are in 26.6 pixels, at least one pixel.
Metrics metricsFor(const Face& face, int height, int width) {
    const int64_t cellUnits = face.ascent + face.descent;
    Metrics m{};
    int64_t emY26;
    if (height < 0) {
        const int64_t em = -static_cast<int64_t>(height);
        emY26 = em * 64;
        m.cellHeight = static_cast<int>(roundedDivide(em * cellUnits, face.unitsPerEm));
        m.ascent = static_cast<int>(roundedDivide(em * face.ascent, face.unitsPerEm));
    } else {
        m.cellHeight = height == 0 ? kDefaultCellHeight : height;
        const int64_t cell = m.cellHeight;
        emY26 = roundedDivide(cell * 64 * face.unitsPerEm, cellUnits);
        m.ascent = static_cast<int>(roundedDivide(cell * face.ascent, cellUnits));
    }
    int64_t emX26 = emY26;
    if (width != 0) {
        const int64_t average = width < 0 ? -static_cast<int64_t>(width) : width;
        emX26 = roundedDivide(average * 64 * face.unitsPerEm, face.averageWidth);
    }
    m.sizeX = static_cast<FT_F26Dot6>(std::max<int64_t>(emX26, 64));
    m.sizeY = static_cast<FT_F26Dot6>(std::max<int64_t>(emY26, 64));
    return m;
}

const Glyph* FontStore::glyphFor(Face& face, const Metrics& metrics, int height, int width,
                                 char32_t character) {
    GlyphKey key{face.id, height, width, character};
    auto cached = glyphs_.find(key);
    if (cached != glyphs_.end()) return &cached->second;

    Glyph glyph;
    if (face.sizeX != metrics.sizeX || face.sizeY != metrics.sizeY) {
        if (FT_Set_Char_Size(face.face, metrics.sizeX, metrics.sizeY, 72, 72) == 0) {
            face.sizeX = metrics.sizeX;
            face.sizeY = metrics.sizeY;
        } else {
            face.sizeX = face.sizeY = 0;
        }
    }
    FT_UInt index = FT_Get_Char_Index(face.face, character);
    if (face.sizeX != 0 && FT_Load_Glyph(face.face, index, kLoadFlags) == 0 &&
        FT_Render_Glyph(face.face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_GlyphSlot slot = face.face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = static_cast<int>(bitmap.width);
            glyph.height = static_cast<int>(bitmap.rows);
            glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
            for (int row = 0; row < glyph.height; ++row) {
                const unsigned char* source =
                    bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
                std::copy(source, source + glyph.width,
                          glyph.coverage.begin() + static_cast<ptrdiff_t>(row) * glyph.width);
            }
        }
    }
    return &glyphs_.emplace(key, std::move(glyph)).first->second;
}

FontStore& fontStore() {
    static FontStore store;
    return store;
}

void drawGlyph(Canvas& canvas, const Glyph& glyph, int x, int y, const Clip& clip, uint32_t color) {
    int firstRow = std::max(0, clip.top - y);
    int lastRow = std::min(glyph.height, clip.bottom - y);
    int firstColumn = std::max(0, clip.left - x);
    int lastColumn = std::min(glyph.width, clip.right - x);
    for (int row = firstRow; row < lastRow; ++row) {
        const uint8_t* coverage = glyph.coverage.data() + static_cast<size_t>(row) * glyph.width;
        uint32_t* pixels = canvas.pixels.data() + static_cast<size_t>(y + row) * canvas.width;
        for (int column = firstColumn; column < lastColumn; ++column) {
            uint32_t alpha = coverage[column];
            uint32_t& pixel = pixels[x + column];
            if (alpha == 255)
                pixel = color;
            else if (alpha != 0)
                pixel = blend(color, pixel, alpha);
        }
    }
}

}  // namespace

void canvasDrawText(Canvas& canvas, const wchar_t* text, int left, int top, int right, int bottom,
                    unsigned format) {
    if (text == nullptr || text[0] == 0) return;
    const TargetSettings& state = canvas.state;
    FontStore& store = fontStore();
    Face* face = store.faceFor(state.textFace);
    if (face == nullptr) return;
    const Metrics metrics = metricsFor(*face, state.textHeight, state.textWidth);

    store.trimGlyphs();
    static std::vector<const Glyph*> line;  // reused: the game thread only
    line.clear();
    int64_t textWidth = 0;
    for (const wchar_t* c = text; *c != 0; ++c) {
        line.push_back(store.glyphFor(*face, metrics, state.textHeight, state.textWidth,
                                      static_cast<char32_t>(*c)));
        textWidth += line.back()->advance;
    }
    if (textWidth > (1 << 24)) return;  // keeps the layout arithmetic in int
    const int width = static_cast<int>(textWidth);

    TextLine placed;
    if (!placeTextLine(canvas, left, top, right, bottom, format, width, metrics.cellHeight, placed))
        return;
    const int baseline = placed.y + metrics.ascent;
    int pen = placed.x;
    for (const Glyph* glyph : line) {
        drawGlyph(canvas, *glyph, pen + glyph->left, baseline - glyph->top, placed.clip,
                  state.textColor);
        pen += glyph->advance;
    }
}
