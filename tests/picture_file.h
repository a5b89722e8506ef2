// PNG files on the test side: the one reader and writer (libspng) of the tests and benchmarks that look at pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pixels row by row, 0x00BBGGRR each, as the game's colours are written.
// (No rgb() here: a program that draws takes the platform's, one that only
// looks takes the X harness's.)
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool allBlack() const;
};

// Reads a PNG at its own size, transparent parts over black, as the game
// shows it; false if it cannot.
bool readPng(const std::string& path, Picture& picture);
// Writes the picture as an 8-bit RGB PNG, for people to look at.
bool writePng(const std::string& path, const Picture& picture);

// PNG colour types.
constexpr int kPngGrey = 0;
constexpr int kPngRgb = 2;

// A complete PNG file of width x height pixels of the colour type and bit
// depth from rows (each row's samples packed, rows padded to a byte, no filter
// byte); empty if it cannot be encoded.
std::vector<uint8_t> encodePng(uint32_t width, uint32_t height, int colourType, int bitDepth,
                               const std::vector<uint8_t>& rows);
