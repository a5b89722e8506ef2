// The drawing services of platform.h over the current target, shared by every backend.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "backend.h"
#include "core/canvas.h"
#include "core/picture_cache.h"
#include "platform.h"
#include "core/png.h"
#include "core/text.h"

#ifdef _WIN32
#include "windows/windows_api.h"  // after our headers: its macros take over some of their names
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

// Null while the window is the working target.
IMAGE* workingImage = nullptr;

// Runs one drawing step on the working target; the window is locked for it
// and marked changed when the step drew.
template <typename Step>
void onTarget(bool draws, Step step) {
    if (workingImage != nullptr) {
        if (draws) forgetPicture(workingImage);
        step(*workingImage->canvas);
        return;
    }
    lockWindow();
    step(windowCanvas());
    if (draws) windowChanged();
    unlockWindow();
}

// ".\source\wel.png" names source/wel.png below the working directory.
std::string localPath(const char* path) {
    std::string local(path);
    for (char& c : local)
        if (c == '\\') c = '/';
    return local;
}

// Reads the whole file into bytes, which keeps its capacity between calls.
// Only a regular file of at most kMaxPictureBytes is read. Nothing else at
// the path makes the load wait: a FIFO, a device or a socket is opened
// without blocking (or not at all) and refused before any read, as are a
// directory, a symlink loop and a file the program may not read.
#ifdef _WIN32
bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open at all.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER size{};
    bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
              (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && GetFileSizeEx(file, &size) &&
              size.QuadPart >= 0 && static_cast<unsigned long long>(size.QuadPart) <= kMaxPictureBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        size_t got = 0;
        while (ok && got < bytes.size()) {
            DWORD part = 0;
            const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - got, 1u << 30));
            ok = ReadFile(file, bytes.data() + got, want, &part, nullptr) && part > 0;
            got += part;
        }
    }
    CloseHandle(file);
    return ok;
}
#else
bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) return false;
    struct stat info {};
    bool ok = fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              static_cast<unsigned long long>(info.st_size) <= kMaxPictureBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        while (ok && got < bytes.size()) {
            const ssize_t part = read(file, bytes.data() + got, bytes.size() - got);
            if (part < 0 && errno == EINTR) continue;
            ok = part > 0;  // a file cut short while it is read is refused
            if (ok) got += static_cast<size_t>(part);
        }
    }
    close(file);
    return ok;
}
#endif

}  // namespace

IMAGE::IMAGE() : canvas(new Canvas) {}

IMAGE::~IMAGE() {
    if (workingImage == this) workingImage = nullptr;
    giveBackPicture(this);
    delete canvas;
}

void loadImage(IMAGE* image, const char* path, int, int) {
    static std::vector<uint8_t> bytes;  // reused: the setup picture is loaded for every message
    giveBackPicture(image);
    if (!readFile(localPath(path), bytes)) {
        canvasResize(*image->canvas, 0, 0);
        return;
    }
    loadPicture(bytes, image);
}

void putImage(int x, int y, const IMAGE* image, uint32_t) {
    const Canvas& source = *image->canvas;
    if (source.width == 0 || source.height == 0) return;
    onTarget(true, [&](Canvas& target) { canvasPut(target, x, y, source); });
}

void grabImage(IMAGE* image, int x, int y, int w, int h) {
    forgetPicture(image);
    onTarget(false, [&](Canvas& source) { canvasGrab(*image->canvas, source, x, y, w, h); });
}

void setWorkingTarget(IMAGE* image) { workingImage = image; }

void clearScreen() {
    onTarget(true, [](Canvas& c) { canvasClear(c); });
}

void setLineColor(uint32_t color) {
    onTarget(false, [&](Canvas& c) { c.state.lineColor = color; });
}

void setLineStyle(int style, int thickness) {
    onTarget(false, [&](Canvas& c) {
        c.state.lineStyle = style;
        c.state.lineThickness = thickness;
    });
}

void setFillColor(uint32_t color) {
    onTarget(false, [&](Canvas& c) { c.state.fillColor = color; });
}

void setFillStyle(int style) {
    onTarget(false, [&](Canvas& c) { c.state.fillStyle = style; });
}

void setRasterMode(int mode) {
    onTarget(false, [&](Canvas& c) { c.state.rasterMode = mode; });
}

void rectangleOutline(int left, int top, int right, int bottom) {
    onTarget(true, [&](Canvas& c) { canvasRectangleOutline(c, left, top, right, bottom); });
}

void fillRectangle(int left, int top, int right, int bottom) {
    onTarget(true, [&](Canvas& c) { canvasFillRectangle(c, left, top, right, bottom); });
}

void line(int x1, int y1, int x2, int y2) {
    onTarget(true, [&](Canvas& c) { canvasLine(c, x1, y1, x2, y2); });
}

void circleOutline(int x, int y, int radius) {
    onTarget(true, [&](Canvas& c) { canvasCircleOutline(c, x, y, radius); });
}

uint32_t readPixel(int x, int y) {
    uint32_t color = 0;
    onTarget(false, [&](Canvas& c) { color = canvasReadPixel(c, x, y); });
    return color;
}

void setTextColor(uint32_t color) {
    onTarget(false, [&](Canvas& c) { c.state.textColor = color; });
}

void setTextStyle(int height, int width, const wchar_t* face) {
    onTarget(false, [&](Canvas& c) {
        c.state.textHeight = height;
        c.state.textWidth = width;
        c.state.textFace = face;
    });
}

void setBackgroundMode(int mode) {
    onTarget(false, [&](Canvas& c) { c.state.backgroundMode = mode; });
}

namespace {
std::function<void(const Canvas&, const wchar_t*)> textWatcher;
}  // namespace

void watchDrawnTexts(std::function<void(const Canvas&, const wchar_t*)> hook) {
    textWatcher = std::move(hook);
}

void drawTextInRect(const wchar_t* text, int left, int top, int right, int bottom,
                    unsigned format) {
    onTarget(true, [&](Canvas& c) {
        if (textWatcher && text != nullptr) textWatcher(c, text);
        canvasDrawText(c, text, left, top, right, bottom, format);
    });
}
