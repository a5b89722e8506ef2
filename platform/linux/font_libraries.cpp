// fontconfig and FreeType, loaded when the first text is drawn rather than when the program starts.
#include "linux/font_libraries.h"

#include "linux/library_calls.h"

namespace {

bool load(FontCalls& calls) {
    // RTLD_LOCAL: their symbols stay out of the program's own lookups.
    void* fontconfig = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    void* freetype = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
    if (fontconfig == nullptr || freetype == nullptr) return false;
    bool found = true;
#define NOUGHTS_FONT_CALL(name) \
    found = findCall(#name[0] == 'F' && #name[1] == 'c' ? fontconfig : freetype, #name, calls.name) && found;
    NOUGHTS_FONT_CALLS(NOUGHTS_FONT_CALL)
#undef NOUGHTS_FONT_CALL
    return found;
}

}  // namespace

const FontCalls* fontCalls() {
    static FontCalls calls;
    static const bool loaded = load(calls);
    return loaded ? &calls : nullptr;
}
