// PNG decoding into a canvas with libspng, loaded when the first picture is decoded.
#include "core/png.h"

#include <spng.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/canvas.h"
#include "linux/library_calls.h"
#include "core/png_common.h"

// Decoder: libspng to 8-bit RGBA with tRNS applied and no gamma or sBIT
// correction, so colours come out as stored. Chunk CRCs and the zlib Adler-32
// are not checked: that makes a 574 x 468 picture with filter None decode in
// about 0.6 ms instead of 0.9 ms (libpng's simplified API: 1.0 ms). A damaged
// file is still refused when its chunks, compressed stream or filter bytes
// break; a flipped bit that leaves them valid shows as a wrong colour.

namespace {

// libspng.so.0, loaded on the first decode rather than when the program
// starts (the window shows before any picture is decoded); every decode
// fails when it or one of its calls is missing. Game thread only, or a tool's.
#define NOUGHTS_SPNG_CALLS(X)                                                               \
    X(spng_ctx_new) X(spng_ctx_free) X(spng_set_crc_action) X(spng_set_image_limits)        \
    X(spng_set_chunk_limits) X(spng_set_png_buffer) X(spng_get_ihdr)                        \
    X(spng_decoded_image_size) X(spng_decode_image) X(spng_decode_chunks)

struct SpngCalls {
#define NOUGHTS_SPNG_CALL(name) decltype(&::name) name = nullptr;
    NOUGHTS_SPNG_CALLS(NOUGHTS_SPNG_CALL)
#undef NOUGHTS_SPNG_CALL
};

bool load(SpngCalls& calls) {
    void* library = dlopen("libspng.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    bool found = true;
#define NOUGHTS_SPNG_CALL(name) found = findCall(library, #name, calls.name) && found;
    NOUGHTS_SPNG_CALLS(NOUGHTS_SPNG_CALL)
#undef NOUGHTS_SPNG_CALL
    return found;
}

const SpngCalls* spngCalls() {
    static SpngCalls calls;
    static const bool loaded = load(calls);
    return loaded ? &calls : nullptr;
}

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spngCalls()->spng_ctx_free(ctx); }
};
using Decoder = std::unique_ptr<spng_ctx, ContextFree>;

// True when the IEND chunk is there in full. Every complete PNG has one, and
// its CRC is always the same four bytes; libspng 0.7.3 stops at IEND's type
// without reading them, so a file cut in its last four bytes would pass.
bool hasWholeEnd(const uint8_t* data, size_t size) {
    static const uint8_t kEnd[8] = {'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    for (size_t at = size; at >= sizeof kEnd; --at)
        if (std::memcmp(data + at - sizeof kEnd, kEnd, sizeof kEnd) == 0) return true;
    return false;
}

// libspng writes each pixel as the bytes R, G, B, A; read as one 32-bit
// value on a little-endian machine that is A << 24 | 0x00BBGGRR.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "png_spng.cpp reads RGBA bytes as little-endian 32-bit pixels"
#endif

}  // namespace

bool decodePngInto(const uint8_t* data, size_t size, Canvas& image) {
    if (!decodePngWithAlpha(data, size, image)) return false;
    compositeOverBlack(image.pixels);
    return true;
}

bool decodePngWithAlpha(const uint8_t* data, size_t size, Canvas& image) {
    if (data == nullptr || size == 0) return false;
    const SpngCalls* const calls = spngCalls();
    if (calls == nullptr) return false;
    Decoder decoder(calls->spng_ctx_new(SPNG_CTX_IGNORE_ADLER32));
    spng_ctx* ctx = decoder.get();
    if (ctx == nullptr) return false;
    if (calls->spng_set_crc_action(ctx, SPNG_CRC_USE, SPNG_CRC_USE) != 0 ||
        calls->spng_set_image_limits(ctx, kMaxPictureSide, kMaxPictureSide) != 0 ||
        calls->spng_set_chunk_limits(ctx, kMaxChunkBytes, kMaxChunkCacheBytes) != 0 ||
        calls->spng_set_png_buffer(ctx, data, size) != 0)
        return false;

    // The header alone decides the size: nothing is allocated for a picture
    // too large to keep.
    spng_ihdr header{};
    if (calls->spng_get_ihdr(ctx, &header) != 0) return false;
    if (!pictureSizeAllowed(header.width, header.height)) return false;
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);
    size_t bytes = 0;
    if (calls->spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &bytes) != 0 ||
        bytes != static_cast<size_t>(width) * height * sizeof(uint32_t))
        return false;

    // RGBA8 takes exactly one 32-bit pixel each, so libspng decodes straight
    // into the canvas and the colours are converted where they lie.
    canvasResize(image, width, height);
    if (calls->spng_decode_image(ctx, image.pixels.data(), bytes, SPNG_FMT_RGBA8,
                                 SPNG_DECODE_TRNS) != 0)
        return false;
    // The chunks after the image, up to IEND: a file cut short after its
    // pixel data is refused too.
    return calls->spng_decode_chunks(ctx) == 0 && hasWholeEnd(data, size);
}
