// PNG files on the test side, read and written with libspng.
#include "picture_file.h"

#include <spng.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

// Turns PNG files into pixel arrays and back, entirely in memory apart from one file read or write
// at the ends. A pixel is 0x00BBGGRR, red in the low byte, and reading and writing both keep to
// that order. Reading flattens transparency onto black, so no alpha survives into a picture;
// writing packs three bytes per pixel and leaves the encoding to a general encoder that takes
// other colour types and depths too. Failures come back as false or an empty vector.
bool Picture::allBlack() const {
    for (uint32_t pixel : pixels)
        if (pixel != 0) return false;
    return true;
}

bool readPng(const std::string& path, Picture& picture) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    // A file that can't be opened yields no bytes either, so it ends here like an empty one.
    if (bytes.empty()) return false;
    spng_ctx* context = spng_ctx_new(0);
    if (context == nullptr) return false;
    spng_ihdr header;
    size_t size = 0;
    std::vector<uint8_t> rgba;
    bool ok = spng_set_png_buffer(context, bytes.data(), bytes.size()) == 0 &&
              spng_get_ihdr(context, &header) == 0 &&
              spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0;
    if (ok) {
        rgba.resize(size);
        // The TRNS flag turns a tRNS chunk into alpha; without it such pixels would come out
        // opaque.
        ok = spng_decode_image(context, rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
    }
    spng_ctx_free(context);
    // The picture is assigned only past this point, so a failed read leaves the caller's as it
    // was.
    if (!ok) return false;
    picture.width = static_cast<int>(header.width);
    picture.height = static_cast<int>(header.height);
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const uint8_t* p = &rgba[4 * i];
        // Blends over black, rounding to nearest: 201 at alpha 128 gives (25728 + 127) / 255 =
        // 101, where plain division would give 100.
        auto over = [&](int c) { return static_cast<uint32_t>((c * p[3] + 127) / 255); };
        picture.pixels[i] = over(p[0]) | over(p[1]) << 8 | over(p[2]) << 16;
    }
    return true;
}

// Rows must already be laid out as the PNG's own format for this colour type and depth, since
// SPNG_FMT_PNG converts nothing.
std::vector<uint8_t> encodePng(uint32_t width, uint32_t height, int colourType, int bitDepth,
                               const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> png;
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    if (context == nullptr) return png;
    spng_ihdr header{};
    header.width = width;
    header.height = height;
    header.bit_depth = static_cast<uint8_t>(bitDepth);
    header.color_type = static_cast<uint8_t>(colourType);
    size_t length = 0;
    int error = 0;
    void* encoded = nullptr;
    if (spng_set_option(context, SPNG_ENCODE_TO_BUFFER, 1) == 0 &&
        spng_set_ihdr(context, &header) == 0 &&
        spng_encode_image(context, rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0)
        encoded = spng_get_png_buffer(context, &length, &error);
    // The finished buffer belongs to the caller, not the context, so it outlives this call and
    // needs its own free() below.
    spng_ctx_free(context);
    if (encoded == nullptr) return png;
    const uint8_t* begin = static_cast<const uint8_t*>(encoded);
    png.assign(begin, begin + length);
    std::free(encoded);
    return png;
}

bool writePng(const std::string& path, const Picture& picture) {
    std::vector<uint8_t> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    for (uint32_t pixel : picture.pixels) {
        // The casts keep the low byte: 0x0000AA becomes 170, 0, 0. The top byte is dropped.
        rgb.push_back(static_cast<uint8_t>(pixel));
        rgb.push_back(static_cast<uint8_t>(pixel >> 8));
        rgb.push_back(static_cast<uint8_t>(pixel >> 16));
    }
    const std::vector<uint8_t> png = encodePng(static_cast<uint32_t>(picture.width),
                                               static_cast<uint32_t>(picture.height), kPngRgb, 8, rgb);
    if (png.empty()) return false;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(file);
}
