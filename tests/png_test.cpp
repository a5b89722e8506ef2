// Tests of PNG decoding into a canvas and of loading a picture file through loadImage.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>
#ifndef _WIN32
#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/canvas.h"
#include "platform.h"
#include "core/png.h"

namespace {

using Bytes = std::vector<uint8_t>;

// --- A PNG writer of our own, with stored (uncompressed) deflate blocks, so
// every byte of a test file is known and can be broken on purpose. ---------

// The chunks' CRC-32 and the zlib stream's Adler-32, from zlib.
uint32_t crc32Of(const uint8_t* data, size_t size) { return static_cast<uint32_t>(crc32_z(0, data, size)); }

// Adler-32 starts from 1, not 0; the inner call with a null buffer returns that start value, so
// empty data gives 1.
uint32_t adler32Of(const Bytes& data) {
    return static_cast<uint32_t>(adler32_z(adler32_z(0, nullptr, 0), data.data(), data.size()));
}

// Most significant byte first, the order of PNG's lengths and CRCs and of the Adler-32 at the end
// of a zlib stream.
void putU32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length field counts the body alone, while the CRC covers the four type letters and the body
// but not the length. Nothing checks that type and body make sense together, so broken chunks can
// be written with a correct CRC.
void putChunk(Bytes& out, const char* type, const Bytes& body) {
    putU32(out, static_cast<uint32_t>(body.size()));
    // An offset rather than a pointer, since the inserts below may move the buffer.
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    putU32(out, crc32Of(out.data() + typeAt, 4 + body.size()));
}

// A zlib stream holding data in stored blocks.
Bytes zlibStored(const Bytes& data) {
    // Deflate with a 32 KiB window; the two bytes read as one big-endian number must be a multiple
    // of 31 (0x7801 = 31 * 991).
    Bytes out = {0x78, 0x01};
    size_t at = 0;
    // The body runs once even for empty data, because a deflate stream needs a final block.
    do {
        // A stored block's length field has 16 bits, so 65535 bytes is the most one block can
        // hold.
        const size_t length = std::min<size_t>(data.size() - at, 65535);
        const bool last = at + length == data.size();
        // The final-block bit and the two-bit type 0 (stored) fill the low three bits; the rest of
        // the byte is padding, since a stored block's length starts on a byte boundary.
        out.push_back(last ? 1 : 0);
        // Length and then its complement, both low byte first, unlike the big-endian fields of
        // PNG. The 20 filtered bytes of rgbParts() give 14 00 EB FF.
        out.push_back(static_cast<uint8_t>(length));
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.push_back(static_cast<uint8_t>(~length));
        out.push_back(static_cast<uint8_t>(~length >> 8));
        out.insert(out.end(), data.begin() + at, data.begin() + at + length);
        at += length;
    } while (at < data.size());
    // The checksum is of the data before deflating, not of the blocks written above.
    putU32(out, adler32Of(data));
    return out;
}

// The numbers are those of the IHDR colour type byte, and rowBytes() also uses them as indexes; 1
// and 5 are not PNG colour types.
enum ColourType : uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

// What writePng() turns into a file. The defaults describe a 1 x 1 picture of 8-bit RGB, so a case
// sets only what differs. The fields are not checked against each other, which lets a test make a
// header and data that disagree.
struct PngParts {
    uint32_t width = 1;
    uint32_t height = 1;
    uint8_t depth = 8;
    uint8_t colourType = Rgb;
    Bytes pixels;         // the samples row by row, big-endian, rows padded to a byte
    Bytes palette;        // PLTE body when not empty
    Bytes transparency;   // tRNS body when not empty
    Bytes beforeImage;    // whole chunks between IHDR and PLTE
    Bytes afterImage;     // whole chunks between IDAT and IEND
    Bytes trailer;        // bytes after IEND
};

// Bytes of one packed row without its filter byte, rounded up: 5 palette pixels of 2 bits take (10
// + 7) / 8 = 2 bytes. The colour type must be one of ColourType, because writePng() steps by this
// value and a step of 0 would never end.
size_t rowBytes(const PngParts& parts) {
    static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    return (size_t{parts.width} * kChannels[parts.colourType] * parts.depth + 7) / 8;
}

Bytes headerBody(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType) {
    Bytes body;
    putU32(body, width);
    putU32(body, height);
    // After depth and colour type come the compression method, the filter method and the interlace
    // flag; the last 0 means rows are stored in plain order.
    body.insert(body.end(), {depth, colourType, 0, 0, 0});
    return body;
}

// The keyword ends with a zero byte, but the text does not, since its end follows from the chunk
// length.
Bytes textBody(const char* keyword, const char* text) {
    Bytes body(keyword, keyword + std::strlen(keyword));
    body.push_back(0);
    body.insert(body.end(), text, text + std::strlen(text));
    return body;
}

// A PNG of parts with filter type None on every row; pixels may hold fewer
// rows than the header claims.
Bytes writePng(const PngParts& parts) {
    Bytes filtered;
    const size_t stride = rowBytes(parts);
    // The rows come from the pixels alone and the height is not consulted, so a header may claim
    // more rows than are written.
    for (size_t at = 0; at < parts.pixels.size(); at += stride) {
        filtered.push_back(0);
        // A last row shorter than the stride is copied as far as it goes.
        filtered.insert(filtered.end(), parts.pixels.begin() + at,
                        parts.pixels.begin() + std::min(at + stride, parts.pixels.size()));
    }
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(out, "IHDR", headerBody(parts.width, parts.height, parts.depth, parts.colourType));
    out.insert(out.end(), parts.beforeImage.begin(), parts.beforeImage.end());
    // The palette must stand before its transparency, and both before the image data, for a
    // decoder to accept them.
    if (!parts.palette.empty()) putChunk(out, "PLTE", parts.palette);
    if (!parts.transparency.empty()) putChunk(out, "tRNS", parts.transparency);
    putChunk(out, "IDAT", zlibStored(filtered));
    out.insert(out.end(), parts.afterImage.begin(), parts.afterImage.end());
    putChunk(out, "IEND", {});
    out.insert(out.end(), parts.trailer.begin(), parts.trailer.end());
    return out;
}

// A 3 x 2 RGB picture: red, green, blue / (1, 2, 3), white, black.
PngParts rgbParts() {
    // Depth and colour type keep their defaults, so a row is 9 bytes and the picture 18.
    PngParts parts;
    parts.width = 3;
    parts.height = 2;
    parts.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 255, 255, 255, 0, 0, 0};
    return parts;
}
// The same six pixels as canvas values with red in the low byte: the samples (1, 2, 3) become
// 0x030201.
const std::vector<uint32_t> kRgbPixels = {0x0000FF, 0x00FF00, 0xFF0000, 0x030201, 0xFFFFFF, 0x000000};

// Where a chunk of the given type starts (its length field).
size_t chunkAt(const Bytes& png, const char* type) {
    // Starts behind the 8-byte signature and hops from chunk to chunk, so type letters that happen
    // to occur inside a body are not taken for a chunk. The first match wins.
    for (size_t at = 8; at + 8 <= png.size();) {
        if (std::memcmp(png.data() + at + 4, type, 4) == 0) return at;
        const uint32_t length = uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 |
                                uint32_t{png[at + 2]} << 8 | png[at + 3];
        // Length, type and CRC take 4 bytes each around the body.
        at += 12 + length;
    }
    // This does not stop the test; the caller goes on with offset 0.
    ADD_FAILURE() << "no " << type << " chunk";
    return 0;
}

// Writes the CRC of the chunk at `at` again after its body was changed.
void fixCrc(Bytes& png, size_t at) {
    // The length is read from the chunk itself, so that field must still be right when this is
    // called.
    const uint32_t length = uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 |
                            uint32_t{png[at + 2]} << 8 | png[at + 3];
    const uint32_t crc = crc32Of(png.data() + at + 4, 4 + length);
    // The CRC lies behind 8 bytes of length and type and the body, most significant byte first.
    for (int i = 0; i < 4; ++i) png[at + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

// Sets a chunk body byte (offset within the body) and keeps the CRC right,
// so that only the content is wrong.
Bytes withBodyByte(Bytes png, const char* type, size_t offset, uint8_t value) {
    // The picture was passed by value, so the caller's good file stays as it was and can be broken
    // again in another way.
    const size_t at = chunkAt(png, type);
    png[at + 8 + offset] = value;
    fixCrc(png, at);
    return png;
}

// A zlib stream of one fixed-Huffman block that inflates to 1 + 258 * repeats
// zero bytes: a literal 0, then matches of length 258 at distance 1.
Bytes zlibZeros(size_t repeats) {
    // Matches cost 13 bits for 258 bytes, so a small file can inflate to a very large one;
    // zlibStored() could not do that.
    Bytes out = {0x78, 0x01};
    // Bits gather here from the lowest position up, and a byte goes out whenever eight are in.
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](uint32_t value, int length) {  // least significant bit first
        for (int i = 0; i < length; ++i) {
            bits |= ((value >> i) & 1) << count;
            if (++count == 8) {
                out.push_back(static_cast<uint8_t>(bits));
                bits = 0;
                count = 0;
            }
        }
    };
    // Huffman codes are the exception to deflate's bit order, so they are fed to put one bit at a
    // time from the top.
    auto putCode = [&](uint32_t code, int length) {  // Huffman codes: most significant bit first
        for (int i = length - 1; i >= 0; --i) put((code >> i) & 1, 1);
    };
    put(1, 1);            // final block
    put(1, 2);            // fixed Huffman codes
    // The one literal gives the matches below a byte to copy.
    putCode(0x30, 8);     // literal 0
    for (size_t i = 0; i < repeats; ++i) {
        // Length 258 is the longest match and its code has no extra bits after it.
        putCode(0xC5, 8);  // length 258
        putCode(0, 5);     // distance 1
    }
    putCode(0, 7);        // end of block
    // The last byte is padded with zero bits, as the checksum must start on a byte boundary.
    if (count > 0) out.push_back(static_cast<uint8_t>(bits));
    // The Adler-32 worked out without the data: zero bytes leave the low sum at 1 and each adds
    // that 1 to the high sum, so the high half is the byte count modulo 65521.
    putU32(out, static_cast<uint32_t>((1 + 258 * repeats) % 65521) << 16 | 1);
    return out;
}

// A header that claims width x height, then a few bytes of pixel data and IEND.
Bytes oversizedPng(uint32_t width, uint32_t height) {
    // Built by hand rather than with writePng(), so that a huge claimed size needs no matching
    // pixels: for widths of 64 or more the file is 261 bytes.
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(out, "IHDR", headerBody(width, height, 8, Rgb));
    // One filter byte and at most 64 pixels of 3 bytes, in a sound zlib stream.
    putChunk(out, "IDAT", zlibStored(Bytes(1 + 3 * std::min<size_t>(width, 64), 0)));
    putChunk(out, "IEND", {});
    return out;
}

// --- Checks -------------------------------------------------------------

// A canvas that already shows a 5 x 4 picture, to see what a decode leaves.
Canvas heldPicture() {
    // No good case is 5 x 4, so a size left over from before would show, and so would this fill
    // colour.
    Canvas canvas;
    canvasResize(canvas, 5, 4);
    for (uint32_t& pixel : canvas.pixels) pixel = 0xDEADBE;
    return canvas;
}

// On Linux ru_maxrss is in KiB. It is a high-water mark for the whole process, so the difference
// of two calls tells how far the peak rose, not how much memory is in use.
long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Goes through canvasReadPixel row by row, the order in which the expected lists are written.
std::vector<uint32_t> pixelsOf(const Canvas& canvas) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) pixels.push_back(canvasReadPixel(canvas, x, y));
    return pixels;
}

// c * a / 255 rounded to nearest; adding 127 is enough because 255 is odd and no result falls
// exactly halfway. For 200 at opacity 128: (25600 + 127) / 255 = 100.
uint32_t over(uint32_t c, uint32_t a) { return (c * a + 127) / 255; }
// Over black the background adds nothing, so each channel is just scaled by the opacity. Each
// result is at most 255 and cannot spill into its neighbour: (200, 100, 50) at 128 gives 100, 50,
// 25, that is 0x193264.
uint32_t overBlack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return over(r, a) | over(g, a) << 8 | over(b, a) << 16;
}

// --- Good pictures ------------------------------------------------------

struct GoodCase {
    const char* name;
    PngParts parts;
    std::vector<uint32_t> expected;  // row by row, 0x00BBGGRR
};

// Each block below builds its own parts, so no setting leaks from one case into the next.
std::vector<GoodCase> goodCases() {
    std::vector<GoodCase> cases;
    cases.push_back({"RGB 8-bit", rgbParts(), kRgbPixels});
    {
        PngParts p = rgbParts();
        // The chunk holds gamma times 100000: 0x000186A0 is 100000. A decoder that corrected for
        // it would change the colours, and this case would fail.
        putChunk(p.beforeImage, "gAMA", {0, 0x01, 0x86, 0xA0});  // gamma 1.0
        // 0x0B13 is 2835 pixels per metre on both axes, about 72 per inch; the last byte 1 names
        // the metre as the unit.
        putChunk(p.beforeImage, "pHYs", {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1});
        putChunk(p.beforeImage, "tEXt", textBody("Software", "a painting program"));
        putChunk(p.afterImage, "tEXt", textBody("date:modify", "2024-01-01T00:00:00"));
        cases.push_back({"RGB with gamma 1.0, text and density chunks: colours as stored", p, kRgbPixels});
    }
    {
        PngParts p = rgbParts();
        // The bytes lie behind IEND, so the picture is already complete when they begin.
        p.trailer = Bytes(40, 0x5A);
        cases.push_back({"RGB with bytes after IEND", p, kRgbPixels});
    }
    {
        PngParts p = rgbParts();
        // The key is one 16-bit number per channel, even for 8-bit samples. Only the fourth pixel
        // matches it, and being transparent over black it turns from 0x030201 to 0.
        p.transparency = {0, 1, 0, 2, 0, 3};
        cases.push_back({"RGB with tRNS colour key (1, 2, 3)", p,
                         {0x0000FF, 0x00FF00, 0xFF0000, 0x000000, 0xFFFFFF, 0x000000}});
    }
    {
        PngParts p;
        p.width = 3;
        p.colourType = Rgba;
        p.pixels = {200, 100, 50, 128, 10, 20, 30, 0, 1, 2, 3, 255};
        cases.push_back({"RGBA 8-bit: half, fully transparent, opaque", p,
                         {overBlack(200, 100, 50, 128), 0x000000, 0x030201}});
    }
    {
        PngParts p;
        p.width = 2;
        p.depth = 16;
        // Both bytes of each sample are equal, so 0xABAB comes down to 0xAB whether a decoder
        // drops the low byte or divides by 257.
        p.pixels = {0xAB, 0xAB, 0x12, 0x12, 0xFE, 0xFE, 0, 0, 0xFF, 0xFF, 0x80, 0x80};
        cases.push_back({"RGB 16-bit", p, {0xFE12AB, 0x80FF00}});
    }
    {
        PngParts p;
        p.width = 2;
        p.depth = 16;
        p.colourType = Rgba;
        // The doubled bytes of 200, 100, 50 and 128, so the result must equal the 8-bit RGBA case.
        p.pixels = {0xC8, 0xC8, 0x64, 0x64, 0x32, 0x32, 0x80, 0x80,
                    0x01, 0x01, 0x02, 0x02, 0x03, 0x03, 0xFF, 0xFF};
        cases.push_back({"RGBA 16-bit", p, {overBlack(200, 100, 50, 128), 0x030201}});
    }
    {
        PngParts p;
        p.width = 3;
        p.colourType = Grey;
        p.pixels = {0x00, 0x80, 0xFF};
        cases.push_back({"grey 8-bit", p, {0x000000, 0x808080, 0xFFFFFF}});
    }
    {
        PngParts p;
        p.width = 3;
        p.colourType = Grey;
        p.pixels = {0x00, 0x80, 0xFF};
        // A grey key is a single 16-bit number; the middle pixel matches it and becomes black.
        p.transparency = {0, 0x80};
        cases.push_back({"grey 8-bit with tRNS key 0x80", p, {0x000000, 0x000000, 0xFFFFFF}});
    }
    {
        PngParts p;
        p.width = 3;
        p.depth = 1;
        p.colourType = Grey;
        // Only the top three bits are pixels (1, 0, 1), the other five pad the byte. A 1 must
        // widen to full white, not to the value 1.
        p.pixels = {0b10100000};
        cases.push_back({"grey 1-bit", p, {0xFFFFFF, 0x000000, 0xFFFFFF}});
    }
    {
        PngParts p;
        p.width = 3;
        p.depth = 4;
        p.colourType = Grey;
        // Three samples of 4 bits, 0, 5 and 15, then 4 bits of padding. Widening multiplies by 17,
        // so 5 becomes 0x55.
        p.pixels = {0x05, 0xF0};
        cases.push_back({"grey 4-bit", p, {0x000000, 0x555555, 0xFFFFFF}});
    }
    {
        PngParts p;
        p.width = 3;
        p.colourType = GreyAlpha;
        p.pixels = {100, 128, 100, 0, 100, 255};
        cases.push_back({"grey+alpha 8-bit", p, {overBlack(100, 100, 100, 128), 0x000000, 0x646464}});
    }
    {
        PngParts p;
        p.width = 2;
        p.depth = 16;
        p.colourType = GreyAlpha;
        p.pixels = {0x64, 0x64, 0x80, 0x80, 0x64, 0x64, 0xFF, 0xFF};
        cases.push_back({"grey+alpha 16-bit", p, {overBlack(100, 100, 100, 128), 0x646464}});
    }
    // Four entries of red, green and blue; entry 3, (10, 20, 30), reads back as 0x1E140A.
    const Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    {
        PngParts p;
        p.width = 4;
        p.colourType = Palette;
        p.palette = palette;
        // The indexes are out of order, so a decoder that ignored them and took the entries in
        // turn would fail.
        p.pixels = {2, 0, 1, 3};
        cases.push_back({"palette 8-bit", p, {0xFF0000, 0x0000FF, 0x00FF00, 0x1E140A}});
    }
    {
        PngParts p;
        p.width = 4;
        p.colourType = Palette;
        p.palette = palette;
        p.transparency = {255, 128, 0};  // entry 3 has no alpha: opaque
        p.pixels = {0, 1, 2, 3};
        cases.push_back({"palette 8-bit with tRNS", p,
                         {0x0000FF, overBlack(0, 255, 0, 128), 0x000000, 0x1E140A}});
    }
    {
        PngParts p;
        p.width = 5;
        p.height = 2;
        p.depth = 2;
        p.colourType = Palette;
        p.palette = palette;
        // Five pixels of 2 bits take 10 bits, so each row fills two bytes and the last 6 bits are
        // padding. The first row reads 0, 1, 2, 3 and then 2; the second row must start at a new
        // byte, with 3.
        p.pixels = {0b00011011, 0b10000000, 0b11100100, 0b01000000};
        cases.push_back({"palette 2-bit, 5 x 2", p,
                         {0x0000FF, 0x00FF00, 0xFF0000, 0x1E140A, 0xFF0000,
                          0x1E140A, 0xFF0000, 0x00FF00, 0x0000FF, 0x00FF00}});
    }
    return cases;
}

TEST(DecodePng, EveryColourTypeAndDepthReadsBackOverBlack) {
    for (const GoodCase& c : goodCases()) {
        SCOPED_TRACE(c.name);
        const Bytes png = writePng(c.parts);
        // The canvas is not empty beforehand, so the decode must replace both size and pixels
        // rather than add to them.
        Canvas image = heldPicture();
        ASSERT_TRUE(decodePng(png.data(), png.size(), image));
        EXPECT_EQ(image.width, static_cast<int>(c.parts.width));
        EXPECT_EQ(image.height, static_cast<int>(c.parts.height));
        EXPECT_EQ(pixelsOf(image), c.expected);
    }
}

// Every colour value at every opacity: 256 x 256 pixels, red = x, green =
// 255 - x, blue = x ^ 0x5A, alpha = y.
TEST(DecodePng, PartialAlphaRoundsToNearestOverBlack) {
    PngParts parts;
    parts.width = 256;
    parts.height = 256;
    parts.colourType = Rgba;
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            parts.pixels.insert(parts.pixels.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(255 - x),
                                                     static_cast<uint8_t>(x ^ 0x5A), static_cast<uint8_t>(y)});
    // The 256 rows of 1 + 1024 bytes make 262400 bytes, more than four stored blocks hold, so this
    // file also tests a stream of five blocks whose borders do not fall on row ends.
    const Bytes png = writePng(parts);
    Canvas image;
    ASSERT_TRUE(decodePng(png.data(), png.size(), image));
    int wrong = 0;
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            const uint32_t expected = overBlack(x, 255 - x, x ^ 0x5A, y);
            const uint32_t got = canvasReadPixel(image, static_cast<int>(x), static_cast<int>(y));
            // The count goes up for each mismatch, but only the first five are printed, so a wrong
            // rounding does not flood the output with thousands of lines.
            if (got != expected && ++wrong <= 5)
                ADD_FAILURE() << "colour (" << x << ", " << 255 - x << ", " << (x ^ 0x5A) << ") alpha " << y
                              << ": got 0x" << std::hex << got << ", want 0x" << expected;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(DecodePng, SidesUpToTheLimitLoad) {
    // One long row and one long column, so each side is tried at the limit while the picture stays
    // small.
    const uint32_t sizes[][2] = {{kMaxPictureSide, 1}, {1, kMaxPictureSide}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        PngParts parts;
        parts.width = size[0];
        parts.height = size[1];
        parts.colourType = Grey;
        parts.pixels = Bytes(size_t{size[0]} * size[1], 0x40);
        const Bytes png = writePng(parts);
        Canvas image;
        ASSERT_TRUE(decodePng(png.data(), png.size(), image));
        EXPECT_EQ(image.width, static_cast<int>(size[0]));
        EXPECT_EQ(image.height, static_cast<int>(size[1]));
        // The last pixel is the one that goes wrong first if a long side is cut short.
        EXPECT_EQ(canvasReadPixel(image, image.width - 1, image.height - 1), 0x404040u);
    }
}

// Pixel data deflated as far as zlib goes, near deflate's utmost 1032 to 1,
// loads at every depth: a file is refused for too little data only when its
// data could not hold the pixels.
TEST(DecodePng, PixelDataAtDeflatesUtmostRatioLoads) {
    const struct {
        uint8_t colourType, depth;
    } kinds[] = {{Grey, 1}, {Grey, 8}, {Palette, 1}, {Rgba, 16}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE("colour type " + std::to_string(kind.colourType) + ", depth " +
                     std::to_string(kind.depth));
        PngParts parts;
        parts.width = kMaxPictureSide;
        parts.height = 64;
        parts.colourType = kind.colourType;
        parts.depth = kind.depth;
        const size_t stride = rowBytes(parts);
        // Rows of one repeated byte compress best, and zero is also the filter byte, so the whole
        // input is a single run.
        const Bytes filtered(parts.height * (1 + stride), 0);  // filter None, all zeros
        Bytes idat(compressBound(filtered.size()));
        // Goes in as the room in the buffer and comes back as the bytes written, hence the resize
        // after the call.
        uLongf length = idat.size();
        ASSERT_EQ(compress2(idat.data(), &length, filtered.data(), filtered.size(), 9), Z_OK);
        idat.resize(length);
        // Guards the test itself: with a lower ratio the decode below would pass without proving
        // anything about tightly packed data.
        ASSERT_GT(filtered.size() / idat.size(), 700u) << "not deflated near the utmost";
        // The file is put together here because writePng() would store the data in uncompressed
        // blocks.
        Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        putChunk(png, "IHDR", headerBody(parts.width, parts.height, parts.depth, parts.colourType));
        // A single entry is enough, as the pixels are all index 0.
        if (kind.colourType == Palette) putChunk(png, "PLTE", {0x40, 0x40, 0x40});
        putChunk(png, "IDAT", idat);
        putChunk(png, "IEND", {});
        Canvas image;
        ASSERT_TRUE(decodePng(png.data(), png.size(), image));
        EXPECT_EQ(image.width, static_cast<int>(parts.width));
        EXPECT_EQ(image.height, static_cast<int>(parts.height));
    }
}

// --- Bad input ----------------------------------------------------------

struct BadCase {
    // A std::string, unlike the name of GoodCase, because some names are built from lengths while
    // the list is made.
    std::string name;
    Bytes data;
};

std::vector<BadCase> badCases() {
    std::vector<BadCase> cases;
    const Bytes good = writePng(rgbParts());
    // The data pointer of an empty vector may be null, so the decoder is also tried with that and
    // a size of 0.
    cases.push_back({"empty", {}});
    {
        // The standard fixes the output of mt19937 for a given seed, so every run gets the same
        // bytes.
        std::mt19937 random(20240101);
        Bytes noise(1000);
        for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
        cases.push_back({"1000 random bytes (seed 20240101)", noise});
    }
    {
        Bytes notPng = good;
        notPng[1] = 'Q';
        cases.push_back({"signature changed", notPng});
    }
    // In the 88-byte good file IDAT starts at 33 and IEND at 76. The IDAT body is 31 bytes: 2 of
    // zlib header, 5 of block header, 20 of filtered rows and 4 of Adler-32. The cuts follow from
    // this: iend - 6 = 70 falls in the middle of the Adler-32 at 68 to 71.
    const size_t idat = chunkAt(good, "IDAT");
    const size_t iend = chunkAt(good, "IEND");
    const struct {
        size_t length;
        const char* cuts;
    } cuts[] = {
        {5, "in the signature"},
        {8, "after the signature"},
        {20, "in IHDR"},
        {33, "after IHDR"},
        {idat + 4, "in IDAT's length and type"},
        {idat + 8 + 10, "in the pixel data"},
        {iend - 6, "in IDAT's Adler-32"},
        {iend, "before IEND"},
        {iend + 6, "in IEND's type"},
        {good.size() - 4, "IEND's CRC"},
        {good.size() - 1, "the last byte"},
    };
    // Each cut keeps the start of the good file unchanged, so the missing end is the only thing
    // wrong.
    for (const auto& cut : cuts)
        cases.push_back({"cut to " + std::to_string(cut.length) + " of " + std::to_string(good.size()) +
                             " bytes, " + cut.cuts,
                         Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut.length))});
    // The stored block's header byte: 0xFF is a final block of the reserved type 3.
    cases.push_back({"IDAT deflate block of reserved type", withBodyByte(good, "IDAT", 2, 0xFF)});
    // The low four bits of the first byte name the method, 8 for deflate; 0x77 says 7. In the IDAT
    // body, bytes 0 and 1 are the zlib header, 2 the block's type, 3 and 4 its length, 5 and 6 the
    // complement, and the rows start at 7.
    cases.push_back({"IDAT zlib header not deflate", withBodyByte(good, "IDAT", 0, 0x77)});
    // Stored block length and its complement no longer match.
    cases.push_back({"IDAT stored block length corrupt", withBodyByte(good, "IDAT", 5, 0x00)});
    // Byte 7 is the first row's filter type.
    cases.push_back({"row filter type 5", withBodyByte(good, "IDAT", 7, 5)});
    {
        PngParts tall = rgbParts();
        // Only the header changes; the stream and all checksums stay right, so the missing row is
        // the one reason to refuse.
        tall.height = 3;
        cases.push_back({"header claims 3 rows, data holds 2", writePng(tall)});
    }
    {
        PngParts noPalette;
        noPalette.colourType = Palette;
        noPalette.pixels = {0};
        cases.push_back({"palette picture without PLTE", writePng(noPalette)});
    }
    {
        PngParts bomb = rgbParts();
        // With an empty text this is just the keyword and its zero byte, the start that zTXt
        // shares with tEXt; the method byte and the zlib stream follow.
        Bytes body = textBody("Comment", "");
        body.push_back(0);  // compression method: deflate
        // 1 + 258 * 260000 = 67080001 bytes, just under 64 MiB, from about 420 KB of stream.
        // Inflating it whole would break the 32 MiB memory limit of the test that runs these
        // cases.
        const Bytes zeros = zlibZeros(260000);
        body.insert(body.end(), zeros.begin(), zeros.end());
        putChunk(bomb.beforeImage, "zTXt", body);
        cases.push_back({"zTXt inflating to 64 MiB", writePng(bomb)});
    }
    {
        PngParts overrun = rgbParts();
        // Writes a bare length of 1000 with no such body: only "Comment" and the 12 bytes of IEND
        // follow before the file ends. The image data before it is complete, and the file must
        // still be refused.
        putU32(overrun.afterImage, 1000);
        const char kText[] = "tEXtComment";
        overrun.afterImage.insert(overrun.afterImage.end(), kText, kText + std::strlen(kText));
        cases.push_back({"chunk after the image longer than the file", writePng(overrun)});
    }
    cases.push_back({"header claims 16000 x 16000", oversizedPng(16000, 16000)});
    // Refused without the picture's 256 MiB ever being allocated and cleared.
    cases.push_back({"header claims 8192 x 8192, data holds one row",
                     oversizedPng(kMaxPictureSide, kMaxPictureSide)});
    // One pixel past the limit on either side, with all the pixels present, so the size alone is
    // the reason to refuse. This is the counterpart of SidesUpToTheLimitLoad.
    for (const auto& size : {std::pair<uint32_t, uint32_t>{kMaxPictureSide + 1, 1}, {1, kMaxPictureSide + 1}}) {
        PngParts wide;
        wide.width = size.first;
        wide.height = size.second;
        wide.colourType = Grey;
        wide.pixels = Bytes(size_t{size.first} * size.second, 0x40);
        cases.push_back({"complete " + std::to_string(size.first) + " x " + std::to_string(size.second) +
                             " picture",
                         writePng(wide)});
    }
    // PNG does not allow a side of zero.
    cases.push_back({"header claims 0 x 1", oversizedPng(0, 1)});
    return cases;
}

TEST(DecodePng, BadInputFailsQuietlyAndLeavesTheImageEmpty) {
    for (const BadCase& c : badCases()) {
        SCOPED_TRACE(c.name);
        // Starting from a held picture shows that a failed decode clears the canvas instead of
        // leaving the old or a half-drawn picture.
        Canvas image = heldPicture();
        const long peakBefore = peakResidentKiB();
        // Capturing covers only the decode and ends before the checks, so that failure messages
        // still reach the real output.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool decoded = decodePng(c.data.data(), c.data.size(), image);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(decoded);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_TRUE(image.pixels.empty());
        EXPECT_EQ(out + err, "");
        // 32 MiB is half of what the zTXt case inflates to and an eighth of a full 8192 x 8192
        // canvas at 4 bytes a pixel, so doing either in full would raise the peak past it.
        EXPECT_LT(peakResidentKiB() - peakBefore, 32 * 1024) << "KiB more at peak";
    }
}

// --- Through loadImage --------------------------------------------------

// Runs each test in a fresh folder as the working directory, with source/ in it.
class LoadImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be read before the change of folder below, as TearDown() needs it to get back.
        previous_ = std::filesystem::current_path();
        // An array, not a pointer to a literal, because mkdtemp writes the name it chose over the
        // X's.
        char folder[] = "/tmp/png_test_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        std::filesystem::current_path(folder_);
        // Relative, so it depends on the change of folder just above.
        std::filesystem::create_directory("source");
    }
    void TearDown() override {
        // Leaves the folder before deleting it, so the process does not stand in a directory that
        // is gone.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    // Returns void because the ASSERT macros need that; a failure here ends this function only,
    // and the calling test goes on. An existing file is replaced.
    static void writeFile(const char* path, const Bytes& bytes) {
        FILE* file = std::fopen(path, "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

TEST_F(LoadImageTest, ReadsThePictureBelowTheWorkingDirectoryAtItsOwnSize) {
    writeFile("source/pic.png", writePng(rgbParts()));
    IMAGE image;
    // The path is written with backslashes while the file was made with a forward slash, so
    // loadImage must translate it. With 0, 0 as the last arguments the picture is expected at its
    // own 3 x 2.
    loadImage(&image, ".\\source\\pic.png", 0, 0);
    EXPECT_EQ(image.canvas->width, 3);
    EXPECT_EQ(image.canvas->height, 2);
    EXPECT_EQ(pixelsOf(*image.canvas), kRgbPixels);
}

TEST_F(LoadImageTest, UnreadableFileEmptiesAPictureAlreadyThere) {
    writeFile("source/pic.png", writePng(rgbParts()));
    writeFile("source/text.png", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
    // Three ways to fail: no such file, a file that is not a PNG, and a folder that does not
    // exist.
    for (const char* path : {".\\source\\missing.png", ".\\source\\text.png", ".\\nowhere\\pic.png"}) {
        SCOPED_TRACE(path);
        IMAGE image;
        // Filled and checked first, so that the empty canvas below is the work of the second load.
        loadImage(&image, ".\\source\\pic.png", 0, 0);
        ASSERT_EQ(image.canvas->width, 3);
        loadImage(&image, path, 0, 0);
        EXPECT_EQ(image.canvas->width, 0);
        EXPECT_EQ(image.canvas->height, 0);
        EXPECT_TRUE(image.canvas->pixels.empty());
    }
}

TEST_F(LoadImageTest, AChangedFileShowsAtItsNextLoad) {
    // Pictures are read on every load; what was decoded before is reused only
    // for the very same bytes, and never shares pixels with an image.
    PngParts changed = rgbParts();
    // Only the red sample of the first pixel changes. The data is stored uncompressed, so both
    // files have the same length, and a check of the file size alone would miss the change.
    changed.pixels[0] = 7;
    writeFile("source/pic.png", writePng(rgbParts()));
    IMAGE first;
    loadImage(&first, ".\\source\\pic.png", 0, 0);
    ASSERT_EQ(pixelsOf(*first.canvas), kRgbPixels);
    first.canvas->pixels[0] = 0x123456;  // drawing on one image leaves the next load alone

    writeFile("source/pic.png", writePng(changed));
    IMAGE second;
    loadImage(&second, ".\\source\\pic.png", 0, 0);
    std::vector<uint32_t> expected = kRgbPixels;
    expected[0] = 0x000007;
    EXPECT_EQ(pixelsOf(*second.canvas), expected);

    // The first file's bytes again, after its image was drawn on: the stored colours must come
    // back, not 0x123456.
    writeFile("source/pic.png", writePng(rgbParts()));
    IMAGE third;
    loadImage(&third, ".\\source\\pic.png", 0, 0);
    EXPECT_EQ(pixelsOf(*third.canvas), kRgbPixels);

    // Having decoded these bytes before must not help once the file is gone.
    std::filesystem::remove("source/pic.png");
    loadImage(&third, ".\\source\\pic.png", 0, 0);
    EXPECT_EQ(third.canvas->width, 0);
}

TEST_F(LoadImageTest, ABrokenFileStaysEmptyUntilItIsMended) {
    Bytes cut = writePng(rgbParts());
    // Takes off IEND (12 bytes), the CRC of IDAT (4) and the Adler-32 (4). The rows themselves are
    // all there, yet the file counts as broken.
    cut.resize(cut.size() - 20);
    writeFile("source/pic.png", cut);
    IMAGE image;
    // The second round checks that a failed load is not remembered as a picture.
    for (int load = 0; load < 2; ++load) {
        loadImage(&image, ".\\source\\pic.png", 0, 0);
        EXPECT_EQ(image.canvas->width, 0) << "load " << load;
    }
    writeFile("source/pic.png", writePng(rgbParts()));
    loadImage(&image, ".\\source\\pic.png", 0, 0);
    EXPECT_EQ(pixelsOf(*image.canvas), kRgbPixels);
}

// --- Paths that are not regular files ----------------------------------

#ifndef _WIN32
// Root reads any file whatever its mode: for as long as it lives, the test
// gives up that power (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) from its
// effective set, and takes it back after.
class WithoutReadOverride {
public:
    WithoutReadOverride() {
        // If the sets cannot be read, nothing is changed and lowered_ stays false, so the
        // destructor has nothing to undo.
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        // Only the effective set loses the two bits. They stay in the permitted set, which is what
        // lets the destructor raise them again. Both numbers are below 32, so they are in the
        // first of the two structs.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutReadOverride() {
        if (lowered_) syscall(SYS_capset, &header_, saved_);
    }
    // A copy would put the saved sets back a second time, at a moment of its own.
    WithoutReadOverride(const WithoutReadOverride&) = delete;
    WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;

private:
    // Version 3 spreads each set over two 32-bit structs, hence the arrays of two; the 0 stands
    // for the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};
#endif

// Each kind of path is made at source/pic.png; loading it must draw nothing
// and return, without waiting on whatever the path leads to (a FIFO with no
// writer would block a plain open or read for ever).
struct SpecialPath {
    const char* name;
    // Returns whether the path could be made, so the test can tell a failed setup from a failed
    // load. A plain function pointer is enough because the lambdas capture nothing.
    bool (*make)(const char* path);
};

constexpr SpecialPath kSpecialPaths[] = {
    {"directory", [](const char* path) { return std::filesystem::create_directory(path); }},
#ifndef _WIN32
    {"fifo without a writer", [](const char* path) { return mkfifo(path, 0644) == 0; }},
    {"link to /dev/zero", [](const char* path) { return symlink("/dev/zero", path) == 0; }},
    {"link to /dev/null", [](const char* path) { return symlink("/dev/null", path) == 0; }},
    {"unix socket",
     [](const char* path) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         // Binding creates the socket's entry in the file system, and that entry stays after the
         // descriptor is closed.
         const bool bound =
             fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         if (fd >= 0) close(fd);
         return bound;
     }},
    {"symlink loop", [](const char* path) { return symlink("pic.png", path) == 0; }},
    {"link to a directory", [](const char* path) { return symlink(".", path) == 0; }},
    {"no read permission",
     [](const char* path) {
         // A good picture, so the missing permission is the only thing that can keep it from
         // loading.
         const Bytes png = writePng(rgbParts());
         FILE* file = std::fopen(path, "wb");
         const bool written = file != nullptr && std::fwrite(png.data(), 1, png.size(), file) == png.size();
         if (file != nullptr) std::fclose(file);
         return written && chmod(path, 0) == 0;
     }},
#endif
};

TEST_F(LoadImageTest, APathThatIsNotAReadableRegularFileDrawsNothing) {
    for (const SpecialPath& row : kSpecialPaths) {
        SCOPED_TRACE(row.name);
        // Clears what the previous row made, whatever its kind, and does nothing on the first row.
        // A symbolic link is removed itself, not what it points to.
        std::filesystem::remove_all("source/pic.png");
        ASSERT_TRUE(row.make("source/pic.png"));
        IMAGE image;
        // A real picture is loaded first, so that the empty canvas at the end shows the special
        // path cleared it.
        writeFile("source/real.png", writePng(rgbParts()));
        loadImage(&image, ".\\source\\real.png", 0, 0);
        ASSERT_EQ(image.canvas->width, 3);
        {
#ifndef _WIN32
            // Lives only for this one load; the inner block ends its life before the checks and
            // before the next row is set up.
            WithoutReadOverride asAPlayer;
#endif
            loadImage(&image, ".\\source\\pic.png", 0, 0);
        }
        EXPECT_EQ(image.canvas->width, 0);
        EXPECT_EQ(image.canvas->height, 0);
        EXPECT_TRUE(image.canvas->pixels.empty());
    }
}

}  // namespace
