// The drawing reference: each row's calls made on our canvas and, on Windows, with real GDI into a DIB; compared pixel by pixel.
//
//   gdi_rows canvas FILE     our canvas (this build's text and shapes), every row, to FILE
//   gdi_rows gdi FILE        (Windows only) GDI itself, every row, to FILE
//   gdi_rows compare GDI WINDOWS [PNGDIR]
//                            draws every row on this build's canvas and compares
//                            it, and the Windows build's FILE, with GDI's FILE;
//                            prints the differing pixels per row, saves the three
//                            pictures of each row as PNGs when PNGDIR is given,
//                            and fails when a row is past its tolerance.
//
// A FILE holds, for each row in table order, the 574 x 468 window as
// 0x00BBGGRR pixels, row by row. Run from the repository root, so that
// .\source\main_page.png is found.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "headless/headless.h"
#include "layout.h"
#include "platform.h"

#ifdef _WIN32
#include "windows/gdi_bitmap.h"
#include "windows/windows_api.h"
#else
#include "picture_file.h"  // libspng: the Windows build has none, so only the native one saves PNGs
#endif

namespace {

using layout::kHeight;
using layout::kWidth;
using layout::kWins;
using layout::Rect;
constexpr unsigned kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
using layout::kBlack;
using layout::kBrightGreen;
using layout::kGreen;
using layout::kGrey;
using layout::kMagenta;
using layout::kRed;
using layout::kWhite;

enum class Ground { White, Black, Picture };
enum class Shape { Text, Outline, Fill, Line, Circle, Cross };

// One row: the ground, then one drawing with its settings. Text rows use
// text, height, width, colour and mode in the rectangle (l, t, r, b); shape
// rows use the rectangle as the shape's coordinates (a circle: x, y, radius),
// with style (PS_SOLID or PS_DASH), colour, raster mode and background mode.
struct Row {
    std::string name;
    Ground ground;
    Shape shape;
    int l, t, r, b;
    uint32_t color;
    int mode;  // background mode
    const wchar_t* text = nullptr;
    int height = 0;
    int width = 0;
    int style = PS_SOLID;
    int rop = R2_COPYPEN;
    int linuxTolerance = 0;  // differing pixels allowed between the Linux canvas and GDI
};

constexpr Rect kWindow = {0, 0, kWidth, kHeight};

std::string ascii(const wchar_t* text) {
    std::string out;
    for (const wchar_t* c = text; *c != 0; ++c) out += *c < 0x80 ? static_cast<char>(*c) : '?';
    return out;
}

Row textRow(const std::string& name, Ground ground, const wchar_t* text, Rect area, int height, int width,
         uint32_t color, int mode) {
    Row row{name, ground, Shape::Text, area.left, area.top, area.right, area.bottom, color, mode};
    row.text = text;
    row.height = height;
    row.width = width;
    return row;
}

Row shape(const char* name, Ground ground, Shape kind, Rect a, uint32_t color, int style = PS_SOLID,
          int mode = OPAQUE, int rop = R2_COPYPEN) {
    Row row{name, ground, kind, a.left, a.top, a.right, a.bottom, color, mode};
    row.style = style;
    row.rop = rop;
    return row;
}

std::vector<Row> rows() {
    std::vector<Row> table;
    // The banners and the tally as the game draws them, over white and over
    // the game picture, in both background modes.
    const wchar_t* const banners[] = {L"You Win!", L"You Lose...", L"Tie"};
    const wchar_t* const numbers[] = {L"0", L"1", L"12", L"255", L"32767", L"-32768"};
    for (Ground ground : {Ground::White, Ground::Picture})
        for (int mode : {TRANSPARENT, OPAQUE}) {
            const std::string suffix = std::string(ground == Ground::White ? " white" : " picture") +
                                       (mode == TRANSPARENT ? " transparent" : " opaque");
            for (const wchar_t* words : banners)
                table.push_back(textRow("banner " + ascii(words) + suffix, ground, words, kWindow, 64, 40,
                                     kMagenta, mode));
            for (const wchar_t* number : numbers)
                table.push_back(textRow("tally " + ascii(number) + suffix, ground, number, kWins, 20, 10,
                                     kBlack, mode));
        }
    // Light text on a dark ground, which GDI's ramp makes heavier rather than
    // lighter, and full-width ideographs, whose advance GDI makes twice the
    // average width in this fixed-pitch face.
    table.push_back(textRow("banner You Win! light on black", Ground::Black, L"You Win!", kWindow, 64, 40,
                         kWhite, TRANSPARENT));
    table.push_back(textRow("tally 12 light on black", Ground::Black, L"12", kWins, 20, 10, kWhite,
                         TRANSPARENT));
    table.push_back(textRow("banner ideographs", Ground::White, L"\u4f60\u8d62\u4e86", kWindow, 64, 40, kMagenta,
                         OPAQUE));
    table.push_back(textRow("tally ideographs", Ground::White, L"\u4f60\u8d62", kWins, 20, 10, kBlack,
                         TRANSPARENT));

    // The shapes the game draws: button outlines solid and dashed (gaps in the
    // opaque black background or left alone), the tally fill, the masked cell
    // highlight, a circle and a cross of a cell, and lines in all directions.
    const Rect restart = layout::kRestart;
    const int cell = 4;  // the middle one
    const Rect& middle = layout::kCells[cell];
    table.push_back(shape("outline solid", Ground::Picture, Shape::Outline, restart, kWhite));
    table.push_back(shape("outline dashed opaque", Ground::Picture, Shape::Outline, restart, kBrightGreen, PS_DASH));
    table.push_back(shape("outline dashed transparent", Ground::Picture, Shape::Outline, restart, kBrightGreen,
                          PS_DASH, TRANSPARENT));
    table.push_back(shape("fill tally area", Ground::Picture, Shape::Fill, kWins, kWhite));
    table.push_back(shape("fill of one pixel", Ground::White, Shape::Fill, {20, 20, 20, 20}, kRed));
    table.push_back(shape("masked highlight", Ground::Picture, Shape::Fill, layout::highlightOf(cell),
                          kGrey, PS_SOLID, OPAQUE, R2_MASKPEN));
    table.push_back(shape("circle of a cell", Ground::Picture, Shape::Circle,
                          {middle.centreX(), middle.centreY(), 40, 0}, kGreen));
    table.push_back(shape("cross of a cell", Ground::Picture, Shape::Cross, middle, kRed));
    table.push_back(shape("line shallow", Ground::White, Shape::Line, {10, 10, 200, 57}, kRed));
    table.push_back(shape("line steep backwards", Ground::White, Shape::Line, {300, 400, 250, 20}, kRed));
    table.push_back(shape("line dashed long", Ground::White, Shape::Line, {5, 300, 560, 310}, kGreen, PS_DASH));
    return table;
}

// --- Our canvas ---------------------------------------------------------

// The game picture as the game loads it; empty when it cannot be read.
const Canvas& picture() {
    static IMAGE image;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        loadImage(&image, ".\\source\\main_page.png", 0, 0);
    }
    return *image.canvas;
}

void paintGround(Canvas& window, Ground ground) {
    const Canvas& art = picture();
    if (ground == Ground::Picture && art.width == kWidth && art.height == kHeight)
        window.pixels = art.pixels;
    else
        std::fill(window.pixels.begin(), window.pixels.end(),
                  ground == Ground::Black ? kBlack : kWhite);
}

std::vector<uint32_t> drawOnCanvas(const Row& row) {
    headlessReset();
    openWindow(kWidth, kHeight, 0);
    Canvas& window = headlessWindow();
    paintGround(window, row.ground);
    setBackgroundMode(row.mode);
    if (row.shape != Shape::Text && row.shape != Shape::Fill) {
        setLineStyle(row.style, 1);
        setLineColor(row.color);
    }
    switch (row.shape) {
    case Shape::Text:
        setTextColor(row.color);
        setTextStyle(row.height, row.width, L"\u5b8b\u4f53");
        drawTextInRect(row.text, row.l, row.t, row.r, row.b, kCentred);
        break;
    case Shape::Outline:
        rectangleOutline(row.l, row.t, row.r, row.b);
        break;
    case Shape::Fill:
        setFillStyle(BS_SOLID);
        setFillColor(row.color);
        setRasterMode(row.rop);
        fillRectangle(row.l, row.t, row.r, row.b);
        setRasterMode(R2_COPYPEN);
        break;
    case Shape::Line:
        line(row.l, row.t, row.r, row.b);
        break;
    case Shape::Circle:
        circleOutline(row.l, row.t, row.r);
        break;
    case Shape::Cross:
        line(row.l + 10, row.t + 10, row.r - 10, row.b - 10);
        line(row.l + 10, row.b - 10, row.r - 10, row.t + 10);
        break;
    }
    std::vector<uint32_t> pixels = window.pixels;
    closeWindow();
    return pixels;
}

// --- GDI ----------------------------------------------------------------

#ifdef _WIN32
uint32_t swapRedBlue(uint32_t c) { return (c & 0xFF00) | (c & 0xFF) << 16 | (c >> 16 & 0xFF); }

COLORREF colorRef(uint32_t c) { return RGB(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF); }

// The row drawn by GDI into a 32-bit top-down DIB section, the DC's settings
// first made those of a new target: opaque black background.
std::vector<uint32_t> drawWithGdi(const Row& row) {
    const BITMAPINFO info = topDownBitmapInfo(kWidth, kHeight);
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dc == nullptr || bitmap == nullptr) {
        std::fprintf(stderr, "gdi_rows: no DIB section\n");
        std::exit(2);
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    auto* pixels = static_cast<uint32_t*>(bits);
    Canvas ground;
    canvasResize(ground, kWidth, kHeight);
    paintGround(ground, row.ground);
    for (size_t i = 0; i < ground.pixels.size(); ++i) pixels[i] = swapRedBlue(ground.pixels[i]);

    SetBkColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, row.mode == TRANSPARENT ? 1 /* TRANSPARENT */ : 2 /* OPAQUE */);
    SetROP2(dc, row.rop);
    HGDIOBJ oldPen = nullptr;
    HGDIOBJ oldBrush = nullptr;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    switch (row.shape) {
    case Shape::Text: {
        // SimSun is the font Windows gives for 宋体; the test's Wine prefix
        // replaces it with AR PL UMing CN.
        font = CreateFontW(row.height, row.width, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, L"SimSun");
        oldFont = SelectObject(dc, font);
        SetTextColor(dc, colorRef(row.color));
        RECT rect{row.l, row.t, row.r, row.b};
        DrawTextW(dc, row.text, -1, &rect, kCentred);
        break;
    }
    case Shape::Outline:
    case Shape::Line:
    case Shape::Circle:
    case Shape::Cross:
        pen = CreatePen(row.style, 1, colorRef(row.color));
        oldPen = SelectObject(dc, pen);
        oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        if (row.shape == Shape::Outline) {
            Rectangle(dc, row.l, row.t, row.r + 1, row.b + 1);
        } else if (row.shape == Shape::Circle) {
            Ellipse(dc, row.l - row.r, row.t - row.r, row.l + row.r + 1, row.t + row.r + 1);
        } else if (row.shape == Shape::Line) {
            MoveToEx(dc, row.l, row.t, nullptr);
            LineTo(dc, row.r, row.b);
        } else {
            MoveToEx(dc, row.l + 10, row.t + 10, nullptr);
            LineTo(dc, row.r - 10, row.b - 10);
            MoveToEx(dc, row.l + 10, row.b - 10, nullptr);
            LineTo(dc, row.r - 10, row.t + 10);
        }
        break;
    case Shape::Fill:
        // Without a pen GDI's rectangle fills one pixel less on the right and
        // at the bottom: r + 2 and b + 2 fill up to r and b inclusive.
        brush = CreateSolidBrush(colorRef(row.color));
        oldBrush = SelectObject(dc, brush);
        oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Rectangle(dc, row.l, row.t, row.r + 2, row.b + 2);
        break;
    }
    GdiFlush();
    std::vector<uint32_t> out(pixels, pixels + static_cast<size_t>(kWidth) * kHeight);
    for (uint32_t& p : out) p = swapRedBlue(p) & 0xFFFFFF;

    if (oldFont != nullptr) SelectObject(dc, oldFont);
    if (oldPen != nullptr) SelectObject(dc, oldPen);
    if (oldBrush != nullptr) SelectObject(dc, oldBrush);
    if (font != nullptr) DeleteObject(font);
    if (pen != nullptr) DeleteObject(pen);
    if (brush != nullptr) DeleteObject(brush);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return out;
}
#endif

// --- Files and the comparison ---------------------------------------------

constexpr size_t kRowPixels = static_cast<size_t>(kWidth) * kHeight;

bool writeRows(const char* path, std::vector<uint32_t> (*draw)(const Row&)) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    bool ok = true;
    for (const Row& row : rows()) {
        std::vector<uint32_t> pixels = draw(row);
        ok = ok && std::fwrite(pixels.data(), sizeof(uint32_t), pixels.size(), file) == pixels.size();
    }
    return std::fclose(file) == 0 && ok;
}

std::vector<uint32_t> readRows(const char* path, size_t count) {
    std::vector<uint32_t> all(count * kRowPixels);
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr || std::fread(all.data(), sizeof(uint32_t), all.size(), file) != all.size()) {
        std::fprintf(stderr, "gdi_rows: cannot read %zu rows from %s\n", count, path);
        std::exit(2);
    }
    std::fclose(file);
    return all;
}

struct Difference {
    int pixels = 0;
    int level = 0;  // the largest difference of one channel
};

Difference compare(const uint32_t* a, const uint32_t* b) {
    Difference d;
    for (size_t i = 0; i < kRowPixels; ++i) {
        if (((a[i] ^ b[i]) & 0xFFFFFF) == 0) continue;
        ++d.pixels;
        for (int shift = 0; shift < 24; shift += 8) {
            const int delta = std::abs(static_cast<int>(a[i] >> shift & 0xFF) - static_cast<int>(b[i] >> shift & 0xFF));
            if (delta > d.level) d.level = delta;
        }
    }
    return d;
}

#ifndef _WIN32
void savePng(const std::string& path, const uint32_t* pixels) {
    writePng(path, Picture{kWidth, kHeight, std::vector<uint32_t>(pixels, pixels + kRowPixels)});
}

std::string fileName(const char* name) {
    std::string out;
    for (const char* c = name; *c != 0; ++c)
        out += (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '-'
                   ? *c
                   : '_';
    return out;
}
#endif

int compareRows(const char* gdiPath, const char* windowsPath, const char* pngDir) {
    const std::vector<Row> table = rows();
    const std::vector<uint32_t> gdi = readRows(gdiPath, table.size());
    const std::vector<uint32_t> windows = readRows(windowsPath, table.size());
    int failures = 0;
    std::printf("%-36s %14s %14s\n", "row", "Linux vs GDI", "Windows vs GDI");
    for (size_t i = 0; i < table.size(); ++i) {
        const Row& row = table[i];
        const std::vector<uint32_t> ours = drawOnCanvas(row);
        const uint32_t* reference = gdi.data() + i * kRowPixels;
        const uint32_t* windowsRow = windows.data() + i * kRowPixels;
        const Difference onLinux = compare(ours.data(), reference);
        const Difference onWindows = compare(windowsRow, reference);
        const bool ok = onLinux.pixels <= row.linuxTolerance && onWindows.pixels == 0;
        if (!ok) ++failures;
        std::printf("%-36s %7d px %3d  %7d px %3d%s\n", row.name.c_str(), onLinux.pixels, onLinux.level,
                    onWindows.pixels, onWindows.level, ok ? "" : "   past its tolerance");
#ifndef _WIN32
        if (pngDir != nullptr) {
            const std::string base = std::string(pngDir) + "/" + fileName(row.name.c_str());
            savePng(base + "-gdi.png", reference);
            savePng(base + "-linux.png", ours.data());
            savePng(base + "-windows.png", windowsRow);
        }
#else
        (void)pngDir;
#endif
    }
    std::printf("%d of %zu rows past their tolerance\n", failures, table.size());
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "canvas" && argc == 3) return writeRows(argv[2], drawOnCanvas) ? 0 : 2;
#ifdef _WIN32
    if (command == "gdi" && argc == 3) return writeRows(argv[2], drawWithGdi) ? 0 : 2;
#endif
    if (command == "compare" && (argc == 4 || argc == 5))
        return compareRows(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    std::fprintf(stderr, "usage: gdi_rows canvas FILE | gdi FILE | compare GDI WINDOWS [PNGDIR]\n");
    return 2;
}
