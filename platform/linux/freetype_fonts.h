// The faces of the FreeType text: found by fontconfig, sized as GDI sizes them, glyphs hinted and cached by FreeType.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

constexpr FT_Fixed kUnstretched = 0x10000;  // a stretch of 1, 16.16

// One face file and the table values GDI derives its sizes from.
struct FaceSource {
    std::string file;
    int index = 0;
    long unitsPerEm = 0;
    long winAscent = 0;     // font units above the baseline of the cell
    long winDescent = 0;    // below it, positive
    long averageWidth = 0;  // OS/2 xAvgCharWidth, font units
    bool fixedPitch = false;  // all glyphs one width, or the panose says monospaced
};

// A face whose hinted glyphs are stretched across by stretch (16.16) before
// they are rendered; its address is its identity in FreeType's cache.
struct StretchedFace {
    const FaceSource* source;
    FT_Fixed stretch;
};

// The face at one LOGFONT height and width, as GDI makes it.
struct SizedFont {
    const FaceSource* source = nullptr;
    FTC_ScalerRec scaler;     // the square pixel size the glyphs are hinted at, stretched
    FTC_ScalerRec unstretched;  // the same without the stretch
    FT_Fixed emScale = 0;     // ppem / units per em, 16.16
    FT_Fixed stretch = kUnstretched;  // the horizontal scale to the asked average width
    int ascent = 0;           // pixels of the cell above the baseline
    int descent = 0;          // and below it
};

// Everything fontconfig and FreeType hand out, opened on first use and kept
// for the process; used from the game thread only.
class FontStore {
public:
    ~FontStore();

    // The face for a name, or null when no usable font exists.
    FaceSource* faceFor(const std::wstring& name);
    // The face at a LOGFONT height and width, as GDI sizes it; false when
    // the width asks for a stretch beyond what FreeType can hold.
    bool sizeFor(const FaceSource& face, int height, int width, SizedFont& font);
    // The rendered glyph of a character (256 grey levels) and its advance in
    // whole pixels, or null when it has none. The glyph belongs to the cache
    // and lasts until the next lookup.
    FT_BitmapGlyph glyphFor(const SizedFont& font, char32_t character, int& advance);

private:
    bool start();
    FaceSource* openFirstUsable(const std::wstring& name);
    FaceSource* openMatch(FcPattern* font);
    FaceSource* openFile(const std::string& file, int index);
    StretchedFace* stretched(const FaceSource& source, FT_Fixed stretch);
    static FT_Error requestFace(FTC_FaceID id, FT_Library library, FT_Pointer, FT_Face* face);

    bool started_ = false;
    FT_Library library_ = nullptr;
    FcConfig* config_ = nullptr;
    FTC_Manager manager_ = nullptr;
    FTC_CMapCache charmaps_ = nullptr;
    FTC_ImageCache glyphs_ = nullptr;
    std::unordered_map<std::wstring, FaceSource*> names_;  // null: nothing usable
    std::unordered_map<std::string, std::unique_ptr<FaceSource>> sources_;  // by "file#index"
    std::vector<std::unique_ptr<StretchedFace>> stretches_;
};

// The process's one store, opened on first use.
FontStore& fontStore();
