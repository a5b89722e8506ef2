// PNG decoding into a canvas on Windows, with the Windows Imaging Component.
#include "core/png.h"

#include "core/canvas.h"
#include "platform.h"
#include "core/png_common.h"
#include "windows/windows_api.h"  // after our headers: its macros take over some of their names

#include <wincodec.h>
#include <zlib.h>

#include <cstring>
#include <vector>

// Before WIC sees a file, its chunk structure and its picture's size are
// checked here, so that a picture too large to keep is never allocated and a
// file cut short is refused whatever the decoder would make of it; the
// ancillary chunks are held to the limits of png_common.h, as on Linux. WIC is then
// given only the chunks that make the pixels (IHDR, PLTE, tRNS, IDAT, IEND):
// no text to inflate, and no gamma or colour profile, so the colours come
// out as stored. It decodes to 32-bit straight BGRA, composited over black.

namespace {

// Releases a COM interface when it goes out of scope.
template <typename Interface>
class Com {
public:
    Com() = default;
    ~Com() {
        if (pointer_ != nullptr) pointer_->Release();
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    Interface* operator->() const { return pointer_; }
    Interface* get() const { return pointer_; }
    Interface** put() { return &pointer_; }

private:
    Interface* pointer_ = nullptr;
};

uint32_t readU32(const uint8_t* at) {
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

bool isType(const uint8_t* chunk, const char* type) { return std::memcmp(chunk + 4, type, 4) == 0; }

// The size a zlib stream inflates to, or -1 when it is broken, cut short or
// larger than limit.
long long inflatedSize(const uint8_t* data, size_t size, size_t limit) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return -1;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    uint8_t scratch[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = scratch;
        stream.avail_out = sizeof scratch;
        result = inflate(&stream, Z_NO_FLUSH);
        if (stream.total_out > limit) result = Z_MEM_ERROR;
        if (result == Z_BUF_ERROR || (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0))
            result = Z_DATA_ERROR;  // the stream ends before its end
    }
    const long long total = static_cast<long long>(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? total : -1;
}

// Where the compressed part of a zTXt, iTXt or iCCP body starts, or the
// body's size when it holds none; -1 when the body is malformed.
long long compressedStart(const uint8_t* chunk, const uint8_t* body, size_t length) {
    const uint8_t* end = body + length;
    const uint8_t* at = static_cast<const uint8_t*>(std::memchr(body, 0, length));
    if (at == nullptr) return -1;
    ++at;  // past the keyword or profile name
    if (isType(chunk, "iTXt")) {
        if (end - at < 2) return -1;
        const bool compressed = at[0] != 0;
        at += 2;  // the compression flag and method
        for (int field = 0; field < 2; ++field) {  // language tag, translated keyword
            at = static_cast<const uint8_t*>(std::memchr(at, 0, static_cast<size_t>(end - at)));
            if (at == nullptr) return -1;
            ++at;
        }
        return compressed ? at - body : static_cast<long long>(length);
    }
    if (end - at < 1) return -1;
    return at + 1 - body;  // past the compression method
}

// Checks the file and copies the chunks that make its pixels into pixelsOnly
// (left empty when they are the whole file). False for a file that is not a
// whole PNG, whose size is out of bounds or whose ancillary chunks are over
// their limits.
bool checkStructure(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height,
                    std::vector<uint8_t>& pixelsOnly) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data == nullptr || size < 8 + 25 || std::memcmp(data, kSignature, 8) != 0) return false;
    if (readU32(data + 8) != 13 || !isType(data + 8, "IHDR")) return false;
    width = readU32(data + 16);
    height = readU32(data + 20);
    if (!pictureSizeAllowed(width, height)) return false;

    struct Range {
        size_t at;
        size_t size;
    };
    std::vector<Range> kept;
    size_t keptBytes = 8;
    size_t cached = 0;
    for (size_t at = 8;;) {
        if (size - at < 12) return false;
        const uint32_t length = readU32(data + at);
        if (length > 0x7FFFFFFFu || size - at - 12 < length) return false;
        const uint8_t* chunk = data + at;
        const uint8_t* body = chunk + 8;
        const bool ancillary = (chunk[4] & 0x20) != 0;
        if (ancillary) {
            if (length > kMaxChunkBytes) return false;
            size_t held = 0;
            if (isType(chunk, "zTXt") || isType(chunk, "iTXt") || isType(chunk, "iCCP")) {
                const long long start = compressedStart(chunk, body, length);
                if (start < 0) return false;
                held = static_cast<size_t>(start);
                if (held < length) {
                    const long long inflated = inflatedSize(body + held, length - held, kMaxChunkBytes);
                    if (inflated < 0) return false;
                    held += static_cast<size_t>(inflated);
                }
            } else if (isType(chunk, "tEXt") || isType(chunk, "eXIf")) {
                held = length;
            }
            cached += held;
            if (held > kMaxChunkBytes || cached > kMaxChunkCacheBytes) return false;
        }
        if (!ancillary || isType(chunk, "tRNS")) {
            kept.push_back({at, 12 + size_t{length}});
            keptBytes += 12 + size_t{length};
        }
        if (isType(chunk, "IEND")) break;
        at += 12 + size_t{length};
    }
    pixelsOnly.clear();
    if (keptBytes == kept.back().at + kept.back().size) return true;  // nothing left out
    pixelsOnly.reserve(keptBytes);
    pixelsOnly.insert(pixelsOnly.end(), data, data + 8);
    for (const Range& range : kept)
        pixelsOnly.insert(pixelsOnly.end(), data + range.at, data + range.at + range.size);
    return true;
}

// B, G, R, A bytes, read as one little-endian 32-bit value, are
// A << 24 | 0x00RRGGBB.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "png_wic.cpp reads BGRA bytes as little-endian 32-bit pixels"
#endif

// The factory, made on first use on the game thread, which joins COM there.
IWICImagingFactory* factory() {
    static IWICImagingFactory* made = [] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // an apartment already joined does too
        IWICImagingFactory* created = nullptr;
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, reinterpret_cast<void**>(&created))))
            created = nullptr;
        return created;
    }();
    return made;
}

}  // namespace

bool decodePngInto(const uint8_t* data, size_t size, Canvas& image) {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixelsOnly;
    if (!checkStructure(data, size, width, height, pixelsOnly)) return false;
    if (!pixelsOnly.empty()) {
        data = pixelsOnly.data();
        size = pixelsOnly.size();
    }
    if (size > 0xFFFFFFFFu) return false;
    IWICImagingFactory* wic = factory();
    if (wic == nullptr) return false;

    Com<IWICStream> stream;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICFormatConverter> converter;
    if (FAILED(wic->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size))) ||
        FAILED(wic->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.put())) ||
        FAILED(decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand)) ||
        FAILED(decoder->GetFrame(0, frame.put())))
        return false;
    UINT frameWidth = 0;
    UINT frameHeight = 0;
    if (FAILED(frame->GetSize(&frameWidth, &frameHeight)) || frameWidth != width ||
        frameHeight != height)
        return false;
    if (FAILED(wic->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return false;

    canvasResize(image, static_cast<int>(width), static_cast<int>(height));
    const UINT stride = width * sizeof(uint32_t);
    const UINT bytes = stride * height;
    if (FAILED(converter->CopyPixels(nullptr, stride, bytes,
                                     reinterpret_cast<BYTE*>(image.pixels.data()))))
        return false;
    // Red and blue change places: A << 24 | 0x00BBGGRR.
    for (uint32_t& pixel : image.pixels)
        pixel = (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
    compositeOverBlack(image.pixels);
    return true;
}
