// Text on a canvas as GDI draws a TrueType face: faces found by fontconfig, glyphs hinted and cached by FreeType.
#include "text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_CACHE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "canvas.h"
#include "text_common.h"

namespace {

// Bounds: names remembered (then forgotten and looked up again), and what
// FreeType's cache keeps of faces, sizes and hinted glyphs.
constexpr size_t kMaxFaceNames = 16;
constexpr FT_UInt kMaxFaces = 4;
constexpr FT_UInt kMaxSizes = 8;
constexpr FT_ULong kMaxGlyphBytes = 1 << 20;
constexpr long kMaxPpem = (1 << 16) - 1;
// GDI's antialiased glyphs: outlines (never embedded bitmaps), hinted for
// grey rendering at the square pixel size, the hinted advance kept.
constexpr FT_Int32 kLoadFlags =
    FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;

// One face file and the table values GDI derives its sizes from; its address
// is the face's identity in FreeType's cache.
struct FaceSource {
    std::string file;
    int index = 0;
    long unitsPerEm = 0;
    long winAscent = 0;     // font units above the baseline of the cell
    long winDescent = 0;    // below it, positive
    long averageWidth = 0;  // OS/2 xAvgCharWidth, font units
    bool fixedPitch = false;  // all glyphs one width, or the panose says monospaced
};

// The face at one LOGFONT height and width, as GDI makes it.
struct SizedFont {
    FTC_ScalerRec scaler;  // the square pixel size the glyphs are hinted at
    FT_Fixed emScale = 0;  // ppem / units per em, 16.16
    int ascent = 0;        // pixels of the cell above the baseline
    int descent = 0;       // and below it
    bool stretched = false;
    FT_Matrix stretch{};   // the horizontal scale to the asked average width
};

// Everything fontconfig and FreeType hand out, opened on first use and kept
// for the process; used from the game thread only.
class FontStore {
public:
    ~FontStore() {
        if (manager_ != nullptr) FTC_Manager_Done(manager_);
        if (library_ != nullptr) FT_Done_FreeType(library_);
        if (config_ != nullptr) FcConfigDestroy(config_);
    }

    // The face for a name, or null when no usable font exists.
    FaceSource* faceFor(const std::wstring& name);
    bool sizeFor(FaceSource& face, int height, int width, SizedFont& font) const;
    // The hinted outline of a character, owned by the cache until the next
    // lookup; null when it has none.
    FT_Glyph glyphFor(const SizedFont& font, char32_t character);
    FT_Library library() const { return library_; }

private:
    bool start();
    FaceSource* openFirstUsable(const std::wstring& name);
    FaceSource* openMatch(FcPattern* font);
    FaceSource* openFile(const std::string& file, int index);
    static FT_Error requestFace(FTC_FaceID id, FT_Library library, FT_Pointer, FT_Face* face);

    bool started_ = false;
    FT_Library library_ = nullptr;
    FcConfig* config_ = nullptr;
    FTC_Manager manager_ = nullptr;
    FTC_CMapCache charmaps_ = nullptr;
    FTC_ImageCache glyphs_ = nullptr;
    std::unordered_map<std::wstring, FaceSource*> names_;  // null: nothing usable
    std::unordered_map<std::string, std::unique_ptr<FaceSource>> sources_;  // by "file#index"
};

std::string utf8(const std::wstring& text) {
    std::string out;
    for (wchar_t wide : text) {
        auto c = static_cast<uint32_t>(wide);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            if (c >= 0xD800 && c < 0xE000) continue;
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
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
    if (started_) return manager_ != nullptr && config_ != nullptr;
    started_ = true;
    config_ = FcInitLoadConfigAndFonts();
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        return false;
    }
    if (FTC_Manager_New(library_, kMaxFaces, kMaxSizes, kMaxGlyphBytes, requestFace, nullptr,
                        &manager_) != 0 ||
        FTC_CMapCache_New(manager_, &charmaps_) != 0 ||
        FTC_ImageCache_New(manager_, &glyphs_) != 0) {
        if (manager_ != nullptr) FTC_Manager_Done(manager_);
        manager_ = nullptr;
    }
    return manager_ != nullptr && config_ != nullptr;
}

FaceSource* FontStore::faceFor(const std::wstring& name) {
    auto known = names_.find(name);
    if (known != names_.end()) return known->second;
    if (!start()) return nullptr;
    if (names_.size() >= kMaxFaceNames) names_.clear();
    FaceSource* face = openFirstUsable(name);
    names_[name] = face;
    return face;
}

// Song names (isSongName), which fontconfig on Debian does not map to a
// Chinese face by itself: AR PL UMing CN (Chinese, half-em Latin letters like SimSun),
// then a serif face, then any face. Other names: the named family, then a
// serif face, then any face. A named family counts only when fontconfig's
// best match carries that family name; its aliases (Arial to Liberation Sans
// and the like) fall through to serif.
FaceSource* FontStore::openFirstUsable(const std::wstring& name) {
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
        FaceSource* face = nullptr;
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

FaceSource* FontStore::openMatch(FcPattern* font) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    return openFile(reinterpret_cast<const char*>(file), index);
}

// Opens a face for FreeType's cache: scalable, with a Unicode character map.
FT_Error FontStore::requestFace(FTC_FaceID id, FT_Library library, FT_Pointer, FT_Face* face) {
    const auto* source = static_cast<const FaceSource*>(id);
    FT_Error error = FT_New_Face(library, source->file.c_str(), source->index, face);
    if (error != 0) return error;
    if (!FT_IS_SCALABLE(*face) || (*face)->units_per_EM == 0 ||
        FT_Select_Charmap(*face, FT_ENCODING_UNICODE) != 0) {
        FT_Done_Face(*face);
        *face = nullptr;
        return FT_Err_Invalid_File_Format;
    }
    return 0;
}

// A face file once per file and index, with the values GDI reads from its
// tables: the cell from OS/2 usWinAscent and usWinDescent (a descent stored
// negative counts as positive; without them the hhea ascender and
// descender), the average width from xAvgCharWidth, and the pitch.
FaceSource* FontStore::openFile(const std::string& file, int index) {
    const std::string key = file + "#" + std::to_string(index);
    auto open = sources_.find(key);
    if (open != sources_.end()) return open->second.get();

    auto source = std::make_unique<FaceSource>();
    source->file = file;
    source->index = index;
    FT_Face face = nullptr;
    if (FTC_Manager_LookupFace(manager_, source.get(), &face) != 0) return nullptr;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const bool hasOs2 = os2 != nullptr && os2->version != 0xFFFF;
    source->unitsPerEm = face->units_per_EM;
    const long winDescent = hasOs2 ? std::abs(static_cast<int16_t>(os2->usWinDescent)) : 0;
    if (hasOs2 && os2->usWinAscent + winDescent > 0) {
        source->winAscent = os2->usWinAscent;
        source->winDescent = winDescent;
    } else if (hhea != nullptr && hhea->Ascender - hhea->Descender > 0) {
        source->winAscent = hhea->Ascender;
        source->winDescent = -hhea->Descender;
    } else {
        source->winAscent = face->ascender;
        source->winDescent = -face->descender;
    }
    if (source->winAscent + source->winDescent <= 0) {
        source->winAscent = source->unitsPerEm * 4 / 5;
        source->winDescent = source->unitsPerEm - source->winAscent;
    }
    source->averageWidth = hasOs2 ? os2->xAvgCharWidth : 0;
    if (source->averageWidth <= 0) source->averageWidth = source->unitsPerEm / 2;
    constexpr int kPanoseProportion = 3;
    constexpr int kPanoseMonospaced = 9;
    source->fixedPitch =
        FT_IS_FIXED_WIDTH(face) || (hasOs2 && os2->panose[kPanoseProportion] == kPanoseMonospaced);

    FaceSource* opened = source.get();
    sources_[key] = std::move(source);
    return opened;
}

// GDI's sizes for a LOGFONT: a positive height (0 counts as 16) is the cell,
// and the em is the whole pixel size whose cell fits it; a negative height is
// the em itself. The cell's ascent and descent and the average width scale
// from the font units by that em. A width asks for that average width: the
// hinted glyphs are stretched across by width / their average width.
bool FontStore::sizeFor(FaceSource& face, int height, int width, SizedFont& font) const {
    const long cell = height == 0 ? kDefaultCellHeight : height;
    long ppem;
    if (cell > 0) {
        const long units = face.winAscent + face.winDescent;
        ppem = FT_MulDiv(face.unitsPerEm, cell, units);
        if (ppem > 1 && FT_MulDiv(units, ppem, face.unitsPerEm) > cell) --ppem;
        if (ppem > kMaxPpem) ppem = 1;
    } else {
        ppem = cell >= -kMaxPpem ? -cell : 1;
    }
    if (ppem < 1) ppem = 1;
    font.scaler.face_id = &face;
    font.scaler.width = static_cast<FT_UInt>(ppem);
    font.scaler.height = static_cast<FT_UInt>(ppem);
    font.scaler.pixel = 1;
    font.scaler.x_res = 0;
    font.scaler.y_res = 0;
    font.emScale = FT_MulDiv(ppem, 1 << 16, face.unitsPerEm);
    font.ascent = static_cast<int>(FT_MulFix(face.winAscent, font.emScale));
    font.descent = static_cast<int>(FT_MulFix(face.winDescent, font.emScale));
    font.stretched = false;
    if (width != 0) {
        const long average = std::max<long>(1, FT_MulFix(face.averageWidth, font.emScale));
        const double ratio = static_cast<double>(std::abs(width)) / static_cast<double>(average);
        if (ratio != 1.0) {
            if (ratio * 0x10000 > 0x7FFFFFFF) return false;
            font.stretched = true;
            font.stretch.xx = static_cast<FT_Fixed>(ratio * 0x10000);
            font.stretch.xy = 0;
            font.stretch.yx = 0;
            font.stretch.yy = 0x10000;
        }
    }
    return true;
}

FT_Glyph FontStore::glyphFor(const SizedFont& font, char32_t character) {
    const FT_UInt index = FTC_CMapCache_Lookup(charmaps_, font.scaler.face_id, -1, character);
    FT_Glyph glyph = nullptr;
    FTC_ScalerRec scaler = font.scaler;
    if (FTC_ImageCache_LookupScaler(glyphs_, &scaler, kLoadFlags, index, &glyph, nullptr) != 0 ||
        glyph == nullptr || glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return nullptr;
    return glyph;
}

FontStore& fontStore() {
    static FontStore store;
    return store;
}

// The whole pixels from one pen position to the next, as GDI rounds them:
// the hinted advance, stretched, rounded up. In a fixed-pitch face a glyph
// whose advance is two average widths (a full-width one) gets exactly twice
// the rounded average width.
int advanceOf(const FaceSource& face, const SizedFont& font, FT_Pos hinted) {
    FT_Pos advance = hinted;
    bool fullWidth = false;
    if (face.fixedPitch) {
        const FT_Pos average = FT_MulFix(face.averageWidth, font.emScale);
        fullWidth = average > 0 && (hinted + 63) >> 6 == FT_MulFix(face.averageWidth * 2, font.emScale);
        if (fullWidth && !font.stretched) advance = (average * 2) * 64;
    }
    if (font.stretched) {
        advance = FT_MulFix(advance, font.stretch.xx);
        if (fullWidth)
            advance = FT_MulFix(FT_MulFix(face.averageWidth, font.stretch.xx), font.emScale) * 2 * 64;
    }
    return static_cast<int>(((advance + 63) & -64) >> 6);
}

// One glyph as GDI's antialiased text has it: 17 levels, 0 to 16.
struct GlyphLevels {
    int left = 0;  // pixels from the pen to the first column
    int top = 0;   // pixels from the baseline up to the first row
    int width = 0;
    int height = 0;
    std::vector<uint8_t> levels;
};

// Renders the hinted outline, stretched, with 256 grey levels at its own
// pixel grid and reduces them to GDI's 17.
void renderLevels(FT_Library library, FT_Glyph hinted, const SizedFont& font, GlyphLevels& out) {
    out.width = out.height = 0;
    FT_Glyph copy = nullptr;
    if (FT_Glyph_Copy(hinted, &copy) != 0) return;
    FT_Outline& outline = reinterpret_cast<FT_OutlineGlyph>(copy)->outline;
    if (font.stretched) FT_Outline_Transform(&outline, &font.stretch);
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    const FT_Pos left = box.xMin & -64;
    const FT_Pos bottom = box.yMin & -64;
    const FT_Pos right = (box.xMax + 63) & -64;
    const FT_Pos top = (box.yMax + 63) & -64;
    const FT_Pos width = (right - left) >> 6;
    const FT_Pos height = (top - bottom) >> 6;
    if (width > 0 && height > 0 && width <= (1 << 14) && height <= (1 << 14)) {
        out.left = static_cast<int>(left >> 6);
        out.top = static_cast<int>(top >> 6);
        out.width = static_cast<int>(width);
        out.height = static_cast<int>(height);
        out.levels.assign(static_cast<size_t>(width) * height, 0);
        FT_Outline_Translate(&outline, -left, -bottom);
        FT_Bitmap bitmap;
        FT_Bitmap_Init(&bitmap);
        bitmap.rows = static_cast<unsigned>(height);
        bitmap.width = static_cast<unsigned>(width);
        bitmap.pitch = static_cast<int>(width);
        bitmap.buffer = out.levels.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        if (FT_Outline_Get_Bitmap(library, &outline, &bitmap) != 0) out.width = out.height = 0;
        for (uint8_t& level : out.levels) level = static_cast<uint8_t>(level * 17 / 256);
    }
    FT_Done_Glyph(copy);
}

// Draws a glyph's levels at the pen (x, baseline), clipped to clip and to the
// rows of the cell, which GDI cuts the glyph to.
void drawGlyph(Canvas& canvas, const GlyphLevels& glyph, int x, int baseline, const SizedFont& font,
               const Clip& clip, uint32_t color) {
    const int left = x + glyph.left;
    const int top = baseline - glyph.top;
    const int firstRow = std::max({0, clip.top - top, baseline - font.ascent - top});
    const int lastRow = std::min({glyph.height, clip.bottom - top, baseline + font.descent - top});
    const int firstColumn = std::max(0, clip.left - left);
    const int lastColumn = std::min(glyph.width, clip.right - left);
    for (int row = firstRow; row < lastRow; ++row) {
        const uint8_t* levels = glyph.levels.data() + static_cast<size_t>(row) * glyph.width;
        uint32_t* pixels = canvas.pixels.data() + static_cast<size_t>(top + row) * canvas.width;
        for (int column = firstColumn; column < lastColumn; ++column) {
            uint32_t& pixel = pixels[left + column];
            pixel = blendGlyphLevel(color, pixel, levels[column]);
        }
    }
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

    static std::vector<GlyphLevels> line;  // reused: the game thread only
    static std::vector<int> advances;
    size_t count = 0;
    int64_t textWidth = 0;
    for (const wchar_t* c = text; *c != 0; ++c, ++count) {
        if (line.size() <= count) line.resize(count + 1);
        if (advances.size() <= count) advances.resize(count + 1);
        GlyphLevels& glyph = line[count];
        glyph.width = glyph.height = 0;
        advances[count] = 0;
        FT_Glyph hinted = store.glyphFor(font, static_cast<char32_t>(*c));
        if (hinted == nullptr) continue;
        advances[count] = advanceOf(*face, font, hinted->advance.x >> 10);
        renderLevels(store.library(), hinted, font, glyph);
        textWidth += advances[count];
        if (textWidth > (1 << 24)) return;  // keeps the layout arithmetic in int
    }
    TextLine placed;
    if (!placeTextLine(canvas, left, top, right, bottom, format, static_cast<int>(textWidth),
                       font.ascent + font.descent, placed))
        return;
    const int baseline = placed.y + font.ascent;
    int pen = placed.x;
    for (size_t i = 0; i < count; ++i) {
        drawGlyph(canvas, line[i], pen, baseline, font, placed.clip, state.textColor);
        pen += advances[i];
    }
}
