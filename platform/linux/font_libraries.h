// fontconfig and FreeType, loaded when the first text is drawn rather than when the program starts.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H
#include FT_MODULE_H
#include FT_TRUETYPE_TABLES_H

// Every call the text makes into the two libraries.
#define NOUGHTS_FONT_CALLS(X)                                                                 \
    X(FcInitLoadConfigAndFonts) X(FcConfigDestroy) X(FcConfigSubstitute) X(FcDefaultSubstitute) \
    X(FcFontMatch) X(FcFontSort) X(FcFontSetDestroy) X(FcPatternCreate) X(FcPatternDestroy)     \
    X(FcPatternAddString) X(FcPatternAddBool) X(FcPatternGetString) X(FcPatternGetInteger)      \
    X(FcStrCmpIgnoreCase) X(FcUcs4ToUtf8)                                                       \
    X(FT_New_Library) X(FT_Done_Library) X(FT_Add_Default_Modules) X(FT_Set_Default_Properties) \
    X(FT_New_Face) X(FT_Done_Face) X(FT_Select_Charmap) X(FT_Set_Transform) X(FT_Get_Sfnt_Table) \
    X(FT_MulFix) X(FTC_Manager_New) X(FTC_Manager_Done) X(FTC_Manager_LookupFace)              \
    X(FTC_Manager_RemoveFaceID) X(FTC_CMapCache_New) X(FTC_CMapCache_Lookup)                   \
    X(FTC_ImageCache_New) X(FTC_ImageCache_LookupScaler)

struct FontCalls {
#define NOUGHTS_FONT_CALL(name) decltype(&::name) name = nullptr;
    NOUGHTS_FONT_CALLS(NOUGHTS_FONT_CALL)
#undef NOUGHTS_FONT_CALL
};

// The two libraries' calls, loaded on the first call (libfontconfig.so.1 and
// libfreetype.so.6, kept for the process); null, and every later call null
// too, when either library or one of its calls is missing. The program
// starts about 1 ms sooner for not loading them, and with them the five
// libraries they load, before its window shows. Game thread only.
const FontCalls* fontCalls();
