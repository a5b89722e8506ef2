// Pixel primitives on a canvas: outlines, fills, lines, circles and image copies.
#include "core/canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// A cosmetic dashed pen of width 1: 18 pixels on, then 6 off, starting "on".
// The pattern restarts with every drawing call and advances one step for each
// pixel of the figure, clipped pixels included.
constexpr int kDashOn = 18;
constexpr int kDashPeriod = 24;

// How one drawing call paints its pixels, taken from the canvas settings. Lines
// are always one pixel wide, the only thickness the game sets.
struct Pen {
    uint32_t color = 0;
    uint32_t gapColor = 0;  // dash gaps, when paintGaps
    bool dashed = false;
    bool paintGaps = false;
    bool mask = false;  // R2_MASKPEN: AND with the pixel there; otherwise copy
};

Pen linePen(const Canvas& canvas) {
    const TargetSettings& s = canvas.state;
    Pen pen;
    pen.color = s.lineColor;
    pen.gapColor = s.backgroundColor;
    pen.dashed = s.lineStyle == PS_DASH;
    // Dash gaps are painted in the background colour when the background is
    // opaque, as a cosmetic pen does; transparent leaves them alone.
    pen.paintGaps = s.backgroundMode != TRANSPARENT;
    pen.mask = s.rasterMode == R2_MASKPEN;
    return pen;
}

inline void paint(uint32_t& pixel, uint32_t color, bool mask) {
    pixel = mask ? (pixel & color) : color;
}

// Paints the pixel at pattern step `step` of the figure; clipped outside.
inline void plot(Canvas& canvas, const Pen& pen, int64_t x, int64_t y, int64_t step) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
    uint32_t& pixel = canvas.pixels[static_cast<size_t>(y) * canvas.width + static_cast<size_t>(x)];
    if (!pen.dashed || step % kDashPeriod < kDashOn) {
        paint(pixel, pen.color, pen.mask);
    } else if (pen.paintGaps) {
        paint(pixel, pen.gapColor, pen.mask);
    }
}

// Pixels (x + i*dx, y + i*dy) for 0 <= i < count, at pattern steps step + i;
// dx, dy are -1, 0 or 1. Only the steps that land inside the canvas are visited.
void run(Canvas& canvas, const Pen& pen, int64_t x, int64_t y, int dx, int dy, int64_t count,
         int64_t step) {
    int64_t first = 0;
    int64_t last = count - 1;
    auto clipAxis = [&](int64_t start, int d, int64_t size) {
        if (d == 0) {
            if (start < 0 || start >= size) last = -1;
        } else if (d > 0) {
            first = std::max(first, -start);
            last = std::min(last, size - 1 - start);
        } else {
            first = std::max(first, start - (size - 1));
            last = std::min(last, start);
        }
    };
    clipAxis(x, dx, canvas.width);
    clipAxis(y, dy, canvas.height);
    for (int64_t i = first; i <= last; ++i) plot(canvas, pen, x + i * dx, y + i * dy, step + i);
}

// Offsets from the centre of one quarter of Zingl's "ellipse in a rectangle"
// for the box -radius..radius in both axes (diameter 2 * radius, so the centre
// is a pixel): from (radius, 0) to (0, radius), 8-connected, each offset once.
void circleQuarter(int64_t radius, std::vector<int64_t>& quarter) {
    quarter.clear();
    const int64_t a = 2 * radius;
    const int64_t b = 2 * radius;
    const int64_t b1 = b & 1;
    int64_t dx = 4 * (1 - a) * b * b;
    int64_t dy = 4 * (b1 + 1) * a * a;
    int64_t err = dx + dy + b1 * a * a;
    int64_t x0 = -radius;
    int64_t x1 = radius;
    int64_t y0 = -radius + (b + 1) / 2;
    int64_t y1 = y0 - b1;
    const int64_t a8 = 8 * a * a;
    const int64_t b8 = 8 * b * b;
    do {
        quarter.push_back(x1);
        quarter.push_back(y0);
        const int64_t e2 = 2 * err;
        if (e2 <= dy) {
            ++y0;
            --y1;
            err += dy += a8;
        }
        if (e2 >= dx || 2 * err > dy) {
            ++x0;
            --x1;
            err += dx += b8;
        }
    } while (x0 <= x1);
    while (y0 - y1 < b) {  // the tips of very flat ellipses
        quarter.push_back(x1 + 1);
        quarter.push_back(y0);
        ++y0;
        --y1;
    }
}

// Two changed rectangles become their union when it holds at most this many
// pixels more than the two: each rectangle a present copies costs a call of
// its own, which this many pixels cost about as much as.
constexpr int64_t kMergeSlack = 4096;

int64_t area(const CanvasRect& r) {
    return static_cast<int64_t>(r.right - r.left) * static_cast<int64_t>(r.bottom - r.top);
}

CanvasRect unite(const CanvasRect& a, const CanvasRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// What the union of a and b holds beyond their own pixels.
int64_t mergeCost(const CanvasRect& a, const CanvasRect& b) { return area(unite(a, b)) - area(a) - area(b); }

// Circles whose (cubic) error terms stay inside 64 bits; larger ones draw nothing.
constexpr int kMaxRadius = 1 << 18;

// Copies all of source onto target with its top-left at (x, y), row by row,
// clipped at the target's four edges.
void copyOnto(Canvas& target, int64_t x, int64_t y, const Canvas& source) {
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(x + source.width, target.width);
    const int64_t y1 = std::min<int64_t>(y + source.height, target.height);
    if (x0 >= x1 || y0 >= y1) return;
    canvasTouched(target, x0, y0, x1, y1);
    const size_t bytes = static_cast<size_t>(x1 - x0) * sizeof(uint32_t);
    if (x == 0 && source.width == target.width) {
        // Whole rows on both sides: the clipped rows are one run of memory.
        std::memcpy(target.pixels.data() + static_cast<size_t>(y0) * target.width,
                    source.pixels.data() + static_cast<size_t>(y0 - y) * source.width,
                    bytes * static_cast<size_t>(y1 - y0));
        return;
    }
    for (int64_t row = y0; row < y1; ++row) {
        const uint32_t* from = source.pixels.data() + static_cast<size_t>(row - y) * source.width +
                               static_cast<size_t>(x0 - x);
        uint32_t* to = target.pixels.data() + static_cast<size_t>(row) * target.width +
                       static_cast<size_t>(x0);
        std::memcpy(to, from, bytes);
    }
}

}  // namespace

void addChange(ChangedArea& area, const CanvasRect& rect) {
    if (rect.left >= rect.right || rect.top >= rect.bottom) return;
    CanvasRect joined = rect;
    // Whatever joins the new rectangle leaves the list and grows it; the
    // grown one may then join others.
    for (int i = 0; i < area.count;) {
        if (mergeCost(area.rects[i], joined) <= kMergeSlack) {
            joined = unite(joined, area.rects[i]);
            area.rects[i] = area.rects[--area.count];
            i = 0;
        } else {
            ++i;
        }
    }
    while (area.count == kMaxChangedRects) {
        // Full: the pair, the new one among them, that costs least becomes one.
        int best = 0;
        int other = -1;  // -1: joined itself
        int64_t cheapest = mergeCost(area.rects[0], joined);
        for (int i = 0; i < area.count; ++i) {
            for (int j = -1; j < i; ++j) {
                const int64_t cost = mergeCost(area.rects[i], j < 0 ? joined : area.rects[j]);
                if (cost < cheapest) {
                    cheapest = cost;
                    best = i;
                    other = j;
                }
            }
        }
        if (other < 0) {
            joined = unite(joined, area.rects[best]);
        } else {
            area.rects[other] = unite(area.rects[other], area.rects[best]);
        }
        area.rects[best] = area.rects[--area.count];
    }
    area.rects[area.count++] = joined;
}

void addChanges(ChangedArea& area, const ChangedArea& more) {
    for (int i = 0; i < more.count; ++i) addChange(area, more.rects[i]);
}

void canvasTouched(Canvas& canvas, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    const CanvasRect rect{static_cast<int>(std::max<int64_t>(left, 0)), static_cast<int>(std::max<int64_t>(top, 0)),
                         static_cast<int>(std::min<int64_t>(right, canvas.width)),
                         static_cast<int>(std::min<int64_t>(bottom, canvas.height))};
    if (rect.left >= rect.right || rect.top >= rect.bottom) return;
    if (canvas.beforeChange != nullptr) canvas.beforeChange(rect);
    const int64_t pixels = area(rect);
    if (!canvas.settles || pixels > kHeldRectPixels ||
        canvas.heldPixels.size() + static_cast<size_t>(pixels) > kHeldPixels) {
        addChange(canvas.changed, rect);
        return;
    }
    // Text draws its glyphs over the box it has just filled: the box's old
    // pixels, held already, are the ones to compare with.
    for (const CanvasRect& h : canvas.held)
        if (h.left <= rect.left && rect.right <= h.right && h.top <= rect.top && rect.bottom <= h.bottom) return;
    canvas.held.push_back(rect);
    const size_t span = static_cast<size_t>(rect.right - rect.left);
    const size_t at = canvas.heldPixels.size();
    if (canvas.heldPixels.capacity() < kHeldPixels) canvas.heldPixels.reserve(kHeldPixels);
    canvas.heldPixels.resize(at + static_cast<size_t>(pixels));
    uint32_t* to = canvas.heldPixels.data() + at;
    const uint32_t* from = canvas.pixels.data() + static_cast<size_t>(rect.top) * canvas.width + rect.left;
    if (span == 1) {  // an outline's side, one pixel at a time
        for (int y = rect.top; y < rect.bottom; ++y, from += canvas.width) *to++ = *from;
        return;
    }
    for (int y = rect.top; y < rect.bottom; ++y, to += span, from += canvas.width)
        std::memcpy(to, from, span * sizeof(uint32_t));
}

void canvasSettle(Canvas& canvas) {
    const uint32_t* old = canvas.heldPixels.data();
    for (const CanvasRect& r : canvas.held) {
        const int span = r.right - r.left;
        CanvasRect box{r.right, r.bottom, r.left, r.top};
        for (int y = r.top; y < r.bottom; ++y, old += span) {
            const uint32_t* now = canvas.pixels.data() + static_cast<size_t>(y) * canvas.width + r.left;
            if (span == 1 ? *now == *old : std::memcmp(now, old, static_cast<size_t>(span) * sizeof(uint32_t)) == 0)
                continue;
            int first = 0;
            while (now[first] == old[first]) ++first;
            int last = span;
            while (now[last - 1] == old[last - 1]) --last;
            box.left = std::min(box.left, r.left + first);
            box.right = std::max(box.right, r.left + last);
            box.top = std::min(box.top, y);
            box.bottom = y + 1;
        }
        addChange(canvas.changed, box);  // nothing when no pixel differs
    }
    canvas.held.clear();
    canvas.heldPixels.clear();
}

void canvasResize(Canvas& canvas, int width, int height) {
    if (width <= 0 || height <= 0) width = height = 0;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    canvas.changed = {};
    canvas.held.clear();
    canvas.heldPixels.clear();
    addChange(canvas.changed, {0, 0, width, height});
}

void canvasClear(Canvas& canvas) {
    canvasTouched(canvas, 0, 0, canvas.width, canvas.height);
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), canvas.state.backgroundColor);
}

// Dash order: from the top-right corner (r, t) left along the top, down the
// left edge, right along the bottom and up the right edge; each pixel once.
void canvasRectangleOutline(Canvas& canvas, int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const Pen pen = linePen(canvas);
    const int64_t l = left, t = top, r = right, b = bottom;
    const int64_t w = r - l;  // pixels per horizontal edge, minus one
    const int64_t h = b - t;
    // Each edge is a change of its own: the inside is left as it is.
    canvasTouched(canvas, l, t, r + 1, t + 1);
    canvasTouched(canvas, l, b, r + 1, b + 1);
    canvasTouched(canvas, l, t, l + 1, b + 1);
    canvasTouched(canvas, r, t, r + 1, b + 1);
    run(canvas, pen, r, t, -1, 0, w + 1, 0);
    run(canvas, pen, l, t + 1, 0, 1, h, w + 1);
    if (h > 0) run(canvas, pen, l + 1, b, 1, 0, w, w + 1 + h);
    if (w > 0) run(canvas, pen, r, b - 1, 0, -1, h - 1, 2 * w + 1 + h);
}

// The fill is always solid (BS_SOLID is the only fill style).
void canvasFillRectangle(Canvas& canvas, int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(right, canvas.width - 1);
    const int y1 = std::min(bottom, canvas.height - 1);
    if (x0 > x1 || y0 > y1) return;
    const uint32_t color = canvas.state.fillColor;
    const bool mask = canvas.state.rasterMode == R2_MASKPEN;
    const size_t span = static_cast<size_t>(x1 - x0) + 1;
    canvasTouched(canvas, x0, y0, x1 + 1, y1 + 1);
    for (int y = y0; y <= y1; ++y) {
        uint32_t* row = canvas.pixels.data() + static_cast<size_t>(y) * canvas.width + x0;
        if (mask) {
            for (size_t i = 0; i < span; ++i) row[i] &= color;
        } else {
            std::fill(row, row + span, color);
        }
    }
}

// Midpoint line along the longer axis (the x axis on an exact diagonal). On an
// exact half the smaller minor coordinate wins whichever way the line runs.
// Only the steps whose major coordinate lies inside the canvas are visited.
void canvasLine(Canvas& canvas, int x1, int y1, int x2, int y2) {
    const int64_t ddx = static_cast<int64_t>(x2) - x1;
    const int64_t ddy = static_cast<int64_t>(y2) - y1;
    if (ddx == 0 && ddy == 0) return;
    const bool xMajor = (ddx < 0 ? -ddx : ddx) >= (ddy < 0 ? -ddy : ddy);
    const int64_t majorStart = xMajor ? x1 : y1;
    const int64_t minorStart = xMajor ? y1 : x1;
    const int64_t majorDelta = xMajor ? ddx : ddy;
    const int64_t minorDelta = xMajor ? ddy : ddx;
    const int64_t majorSize = xMajor ? canvas.width : canvas.height;
    const int majorStep = majorDelta > 0 ? 1 : -1;
    const int minorStep = minorDelta > 0 ? 1 : -1;
    const uint64_t n = static_cast<uint64_t>(majorDelta > 0 ? majorDelta : -majorDelta);
    const uint64_t m = static_cast<uint64_t>(minorDelta > 0 ? minorDelta : -minorDelta);
    // Minor offset k at step i is m*i/n rounded; a tie rounds towards the
    // smaller minor coordinate: down when the minor axis grows, up otherwise.
    const bool tieSteps = minorStep < 0;

    int64_t first = 0;
    int64_t last = static_cast<int64_t>(n) - 1;  // the end point is not set
    if (majorStep > 0) {
        first = std::max(first, -majorStart);
        last = std::min(last, majorSize - 1 - majorStart);
    } else {
        first = std::max(first, majorStart - (majorSize - 1));
        last = std::min(last, majorStart);
    }
    if (first > last) return;

    // m*i < 2^64 since m <= n < 2^32 and i < n; the error term stays small.
    const uint64_t product = m * static_cast<uint64_t>(first);
    const uint64_t quotient = product / n;
    const uint64_t remainder = product % n;
    const bool roundUp = tieSteps ? 2 * remainder >= n : 2 * remainder > n;
    int64_t k = static_cast<int64_t>(quotient) + (roundUp ? 1 : 0);
    const int64_t nn = static_cast<int64_t>(n);
    // error = 2*m*i - (2k + 1)*n: step the minor axis when it turns positive.
    int64_t error = 2 * static_cast<int64_t>(remainder) - nn - (roundUp ? 2 * nn : 0);
    const int64_t grow = 2 * static_cast<int64_t>(m);

    // The steps drawn along the major axis, and the whole line's span across.
    {
        const int64_t majorA = majorStart + first * majorStep;
        const int64_t majorB = majorStart + last * majorStep;
        const int64_t major0 = std::min(majorA, majorB), major1 = std::max(majorA, majorB) + 1;
        const int64_t minorEnd = minorStart + minorDelta;
        const int64_t minor0 = std::min(minorStart, minorEnd), minor1 = std::max(minorStart, minorEnd) + 1;
        if (xMajor) {
            canvasTouched(canvas, major0, minor0, major1, minor1);
        } else {
            canvasTouched(canvas, minor0, major0, minor1, major1);
        }
    }
    const Pen pen = linePen(canvas);
    for (int64_t i = first; i <= last; ++i) {
        const int64_t major = majorStart + i * majorStep;
        const int64_t minor = minorStart + k * minorStep;
        if (xMajor) {
            plot(canvas, pen, major, minor, i);
        } else {
            plot(canvas, pen, minor, major, i);
        }
        error += grow;
        if (error > 0 || (tieSteps && error == 0)) {
            ++k;
            error -= 2 * nn;
        }
    }
}

// Zingl's "ellipse in a rectangle" in the inclusive box x-radius..x+radius,
// y-radius..y+radius, so the outline is symmetric about (x, y). Dash order:
// clockwise on screen from (x + radius, y): down to the bottom, left, up, right.
void canvasCircleOutline(Canvas& canvas, int x, int y, int radius) {
    if (radius < 0 || radius > kMaxRadius) return;
    const int64_t cx = x, cy = y, r = radius;
    if (cx + r < 0 || cy + r < 0 || cx - r >= canvas.width || cy - r >= canvas.height) return;
    canvasTouched(canvas, cx - r - 1, cy - r - 1, cx + r + 2, cy + r + 2);  // a tip may stand one out
    const Pen pen = linePen(canvas);
    if (radius == 0) {
        plot(canvas, pen, cx, cy, 0);
        return;
    }
    static thread_local std::vector<int64_t> quarter;
    circleQuarter(r, quarter);
    const size_t count = quarter.size() / 2;
    auto dxAt = [&](size_t i) { return quarter[2 * i]; };
    auto dyAt = [&](size_t i) { return quarter[2 * i + 1]; };
    // The four mirrors of an offset on an axis coincide in pairs; each mirror
    // is kept only where it differs from the ones before it.
    int64_t step = 0;
    for (size_t i = 0; i < count; ++i) plot(canvas, pen, cx + dxAt(i), cy + dyAt(i), step++);
    for (size_t j = count; j-- > 0;)
        if (dxAt(j) != 0) plot(canvas, pen, cx - dxAt(j), cy + dyAt(j), step++);
    for (size_t i = 0; i < count; ++i)
        if (dyAt(i) != 0) plot(canvas, pen, cx - dxAt(i), cy - dyAt(i), step++);
    for (size_t j = count; j-- > 0;)
        if (dxAt(j) != 0 && dyAt(j) != 0) plot(canvas, pen, cx + dxAt(j), cy - dyAt(j), step++);
}

uint32_t canvasReadPixel(const Canvas& canvas, int x, int y) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return 0;
    return canvas.pixels[static_cast<size_t>(y) * canvas.width + x];
}

// A plain copy: the raster mode does not apply to images.
void canvasPut(Canvas& target, int x, int y, const Canvas& source) { copyOnto(target, x, y, source); }

void canvasGrab(Canvas& image, const Canvas& source, int x, int y, int w, int h) {
    if (&image == &source) {
        const Canvas copy = source;
        canvasGrab(image, copy, x, y, w, h);
        return;
    }
    canvasResize(image, w, h);
    // The region's top-left is where source's own top-left lands in image.
    copyOnto(image, -static_cast<int64_t>(x), -static_cast<int64_t>(y), source);
}
