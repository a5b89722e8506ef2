// The whole-number scale of the desktop windows: how it is found, and pointer positions back in game pixels.
#include "window/window_scale.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

int scaleOverride() {
    const char* value = std::getenv("NOUGHTS_SCALE");
    if (value == nullptr) return 0;
    char* end = nullptr;
    errno = 0;
    const long scale = std::strtol(value, &end, 10);
    // Trailing text ("2x"), no digits or a number beyond long gives 0, as when unset.
    if (errno != 0 || end == value || *end != 0 || scale < 1 || scale > kMaxScale) return 0;
    return static_cast<int>(scale);
}

int scaleForDpi(double dpi, int width, int height, int roomWidth, int roomHeight) {
    if (!(dpi > 0)) return 1;
    // Adding half a unit makes the cast round: 143 dpi gives 1.98, so 1. Clamping first keeps a
    // huge dpi within int.
    int scale = static_cast<int>(std::clamp((dpi + 48) / 96, 1.0, static_cast<double>(kMaxScale)));
    if (scale > 1 && roomWidth > 0 && roomHeight > 0 && width > 0 && height > 0)
        scale = std::clamp(std::min(roomWidth / width, roomHeight / height), 1, scale);
    return scale;
}

int toGamePixels(int position, int scale) {
    // Division truncates towards zero, so negatives round away from it by hand: at scale 2, -1 and
    // -2 give -1, -3 gives -2.
    return position >= 0 ? position / scale : -((-position + scale - 1) / scale);
}
