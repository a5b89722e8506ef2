// The faces of the FreeType text: found by fontconfig, sized as GDI sizes them, glyphs hinted and cached by FreeType.
#include "linux/freetype_fonts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "linux/font_libraries.h"
#include "core/text_common.h"

namespace {

// The libraries' calls, from the store's start on.
const FontCalls* ft = nullptr;

// Bounds: names remembered and stretches of faces known (then forgotten and
// made again on demand), and what FreeType's cache keeps of faces, sizes and
// rendered glyphs.
constexpr size_t kMaxFaceNames = 16;
constexpr size_t kMaxStretches = 16;
constexpr FT_UInt kMaxFaces = 4;
constexpr FT_UInt kMaxSizes = 8;
constexpr FT_ULong kMaxGlyphBytes = 1 << 20;
// GDI's antialiased glyphs: outlines (never embedded bitmaps), hinted for
// grey rendering at the square pixel size, the hinted advance kept; the
// rendered ones with 256 grey levels.
constexpr FT_Int32 kLoadFlags =
    FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
constexpr FT_Int32 kRenderFlags = kLoadFlags | FT_LOAD_RENDER;

// FreeType's memory, handed out zeroed: FreeType 2.12's cache manager leaves
// its running weight unset when it is made, and over a leftover value it
// would empty its caches on every lookup.
void* allocateZeroed(FT_Memory, long size) { return std::calloc(1, static_cast<size_t>(size)); }
void release(FT_Memory, void* block) { std::free(block); }
void* reallocate(FT_Memory, long, long size, void* block) {
    return std::realloc(block, static_cast<size_t>(size));
}
FT_MemoryRec_ zeroedMemory{nullptr, allocateZeroed, release, reallocate};

// The name in UTF-8, as fontconfig takes it; values that are no character
// (surrogates, beyond U+10FFFF) are left out.
std::string utf8(const std::wstring& text) {
    std::string out;
    for (wchar_t wide : text) {
        const auto c = static_cast<uint32_t>(wide);
        if ((c >= 0xD800 && c < 0xE000) || c >= 0x110000) continue;
        FcChar8 bytes[FC_UTF8_MAX_LEN];
        const int length = ft->FcUcs4ToUtf8(c, bytes);
        out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    }
    return out;
}

// True when one of the font's family names is family, ignoring case.
bool hasFamily(FcPattern* font, const char* family) {
    FcChar8* value = nullptr;
    for (int i = 0; ft->FcPatternGetString(font, FC_FAMILY, i, &value) == FcResultMatch; ++i)
        if (ft->FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
    return false;
}

}  // namespace

FontStore::~FontStore() {
    if (manager_ != nullptr) ft->FTC_Manager_Done(manager_);
    if (library_ != nullptr) ft->FT_Done_Library(library_);
    if (config_ != nullptr) ft->FcConfigDestroy(config_);
}

bool FontStore::start() {
    if (started_) return manager_ != nullptr && config_ != nullptr;
    started_ = true;
    ft = fontCalls();
    if (ft == nullptr) return false;
    config_ = ft->FcInitLoadConfigAndFonts();
    if (ft->FT_New_Library(&zeroedMemory, &library_) != 0) {
        library_ = nullptr;
        return false;
    }
    ft->FT_Add_Default_Modules(library_);
    ft->FT_Set_Default_Properties(library_);
    if (ft->FTC_Manager_New(library_, kMaxFaces, kMaxSizes, kMaxGlyphBytes, requestFace, nullptr,
                        &manager_) != 0 ||
        ft->FTC_CMapCache_New(manager_, &charmaps_) != 0 ||
        ft->FTC_ImageCache_New(manager_, &glyphs_) != 0) {
        if (manager_ != nullptr) ft->FTC_Manager_Done(manager_);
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
        FcPattern* pattern = ft->FcPatternCreate();
        if (pattern == nullptr) continue;
        if (!choice.family.empty())
            ft->FcPatternAddString(pattern, FC_FAMILY,
                               reinterpret_cast<const FcChar8*>(choice.family.c_str()));
        if (choice.lang != nullptr)
            ft->FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(choice.lang));
        ft->FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        ft->FcConfigSubstitute(config_, pattern, FcMatchPattern);
        ft->FcDefaultSubstitute(pattern);
        FaceSource* face = nullptr;
        FcResult result = FcResultNoMatch;
        if (!choice.family.empty()) {
            FcPattern* match = ft->FcFontMatch(config_, pattern, &result);
            if (match != nullptr && (!choice.exact || hasFamily(match, choice.family.c_str())))
                face = openMatch(match);
            if (match != nullptr) ft->FcPatternDestroy(match);
        } else {
            FcFontSet* fonts = ft->FcFontSort(config_, pattern, FcTrue, nullptr, &result);
            for (int i = 0; fonts != nullptr && i < fonts->nfont && face == nullptr; ++i)
                face = openMatch(fonts->fonts[i]);
            if (fonts != nullptr) ft->FcFontSetDestroy(fonts);
        }
        ft->FcPatternDestroy(pattern);
        if (face != nullptr) return face;
    }
    return nullptr;
}

FaceSource* FontStore::openMatch(FcPattern* font) {
    FcChar8* file = nullptr;
    int index = 0;
    if (ft->FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
    if (ft->FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    return openFile(reinterpret_cast<const char*>(file), index);
}

// Opens a face for FreeType's cache: scalable, with a Unicode character map,
// and its stretch set as the transform FreeType applies after hinting.
FT_Error FontStore::requestFace(FTC_FaceID id, FT_Library library, FT_Pointer, FT_Face* face) {
    const auto* stretched = static_cast<const StretchedFace*>(id);
    FT_Error error = ft->FT_New_Face(library, stretched->source->file.c_str(), stretched->source->index, face);
    if (error != 0) return error;
    if (!FT_IS_SCALABLE(*face) || (*face)->units_per_EM == 0 ||
        ft->FT_Select_Charmap(*face, FT_ENCODING_UNICODE) != 0) {
        ft->FT_Done_Face(*face);
        *face = nullptr;
        return FT_Err_Invalid_File_Format;
    }
    if (stretched->stretch != kUnstretched) {
        FT_Matrix matrix{stretched->stretch, 0, 0, kUnstretched};
        ft->FT_Set_Transform(*face, &matrix, nullptr);
    }
    return 0;
}

// The one identity of a face at a stretch.
StretchedFace* FontStore::stretched(const FaceSource& source, FT_Fixed stretch) {
    for (const auto& known : stretches_)
        if (known->source == &source && known->stretch == stretch) return known.get();
    stretches_.push_back(std::make_unique<StretchedFace>(StretchedFace{&source, stretch}));
    return stretches_.back().get();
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
    StretchedFace probe{source.get(), kUnstretched};  // an identity for this look only
    if (ft->FTC_Manager_LookupFace(manager_, &probe, &face) != 0) {
        ft->FTC_Manager_RemoveFaceID(manager_, &probe);
        return nullptr;
    }
    const auto* os2 = static_cast<const TT_OS2*>(ft->FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(ft->FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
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
    ft->FTC_Manager_RemoveFaceID(manager_, &probe);

    FaceSource* opened = source.get();
    sources_[key] = std::move(source);
    return opened;
}

// GDI's sizes for a LOGFONT (gdiSize). A width asks for that average width:
// the hinted glyphs are stretched across by width / their average width.
bool FontStore::sizeFor(const FaceSource& face, int height, int width, SizedFont& font) {
    const GdiSize size =
        gdiSize({face.unitsPerEm, face.winAscent, face.winDescent, face.averageWidth}, height);
    const long ppem = static_cast<long>(size.ppem);
    font.source = &face;
    font.emScale = static_cast<FT_Fixed>(size.emScale);
    font.ascent = size.ascent;
    font.descent = size.descent;
    font.stretch = kUnstretched;
    if (width != 0) {
        const double ratio = static_cast<double>(std::abs(width)) / static_cast<double>(size.average);
        if (ratio * 0x10000 > 0x7FFFFFFF) return false;
        font.stretch = static_cast<FT_Fixed>(ratio * 0x10000);
    }
    // Past the bound every stretch is forgotten, FreeType's cache first, and
    // the two this font needs are made again.
    if (stretches_.size() + 2 > kMaxStretches) {
        for (const auto& known : stretches_) ft->FTC_Manager_RemoveFaceID(manager_, known.get());
        stretches_.clear();
    }
    font.unstretched.face_id = stretched(face, kUnstretched);
    font.unstretched.width = static_cast<FT_UInt>(ppem);
    font.unstretched.height = static_cast<FT_UInt>(ppem);
    font.unstretched.pixel = 1;
    font.unstretched.x_res = 0;
    font.unstretched.y_res = 0;
    font.scaler = font.unstretched;
    if (font.stretch != kUnstretched) font.scaler.face_id = stretched(face, font.stretch);
    return true;
}

namespace {

// The whole pixels from one pen position to the next, as GDI rounds them:
// the hinted advance, stretched, rounded up. In a fixed-pitch face a glyph
// whose hinted advance is two average widths (a full-width one) gets exactly
// twice the average width, stretched. Advances in 26.6 pixels.
int advanceOf(const SizedFont& font, FT_Pos hinted, FT_Pos stretched) {
    const FaceSource& face = *font.source;
    FT_Pos advance = stretched;
    if (face.fixedPitch) {
        const FT_Pos average = ft->FT_MulFix(face.averageWidth, font.emScale);
        if (average > 0 && (hinted + 63) >> 6 == ft->FT_MulFix(face.averageWidth * 2, font.emScale))
            advance = ft->FT_MulFix(ft->FT_MulFix(face.averageWidth, font.stretch), font.emScale) * 2 * 64;
    }
    return static_cast<int>(((advance + 63) & -64) >> 6);
}

}  // namespace

// The rendered glyph is looked up last, so that it is still in the cache
// when it is returned.
FT_BitmapGlyph FontStore::glyphFor(const SizedFont& font, char32_t character, int& advance) {
    advance = 0;
    const FT_UInt index = ft->FTC_CMapCache_Lookup(charmaps_, font.scaler.face_id, -1, character);
    FT_Pos hinted = -1;  // the unstretched advance; without a stretch, the glyph's own
    if (font.source->fixedPitch && font.stretch != kUnstretched) {
        FT_Glyph plain = nullptr;
        FTC_ScalerRec scaler = font.unstretched;
        if (ft->FTC_ImageCache_LookupScaler(glyphs_, &scaler, kLoadFlags, index, &plain, nullptr) == 0 &&
            plain != nullptr)
            hinted = plain->advance.x >> 10;
    }
    FT_Glyph glyph = nullptr;
    FTC_ScalerRec scaler = font.scaler;
    if (ft->FTC_ImageCache_LookupScaler(glyphs_, &scaler, kRenderFlags, index, &glyph, nullptr) != 0 ||
        glyph == nullptr)
        return nullptr;
    const FT_Pos stretched = glyph->advance.x >> 10;
    advance = advanceOf(font, hinted >= 0 ? hinted : stretched, stretched);
    if (glyph->format != FT_GLYPH_FORMAT_BITMAP) return nullptr;
    auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
    return bitmap->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ? bitmap : nullptr;
}

FontStore& fontStore() {
    static FontStore store;
    return store;
}
