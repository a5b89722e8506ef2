// The picture cache behind loadImage: which loads get a kept picture's pixels back and which decode the file again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "headless/headless.h"
#include "platform.h"

namespace {

const char* const kPicture = ".\\source\\wel.png";
const char* const kOthers[] = {".\\source\\mode.png", ".\\source\\main_page.png"};

// What happens to the first image, which holds kPicture, before a second
// image loads kPicture too.
enum class Between {
    nothing,            // it still holds the picture
    released,           // destroyed
    loadedAnother,      // loaded again, with another picture
    loadedTheSame,      // loaded again, with the same picture
    drawnOn,            // drawn on, then released
    grabbedInto,        // a part of the window grabbed into it, then released
    drawnOnThenLoaded,  // drawn on, then loaded again with the same picture
    oneOtherLoaded,     // released, then one other picture loaded and released
    twoOthersLoaded,    // released, then two other pictures loaded and released
};

// What an image shows: the file's pixels as decoded, or the pixels the first
// image held, marked by the test behind the platform's back (which only the
// cache's lending can hand on).
enum class Shows { file, marked, unread };

struct CacheCase {
    const char* name;
    Between between;
    Shows second;
    Shows first;  // unread: released, or drawn on
};

void PrintTo(const CacheCase& c, std::ostream* out) { *out << c.name; }

void drawOn(IMAGE* image) {
    setWorkingTarget(image);
    setFillColor(rgb(1, 2, 3));
    fillRectangle(10, 10, 20, 20);
    setWorkingTarget(nullptr);
}

void loadAndRelease(const char* path) {
    IMAGE image;
    loadImage(&image, path, 0, 0);
    ASSERT_GT(image.canvas->width, 0) << path;
}

// Each case starts with no picture kept: each one loaded is drawn on, which
// makes the cache forget it, a few times over for copies kept twice.
class PictureCache : public ::testing::TestWithParam<CacheCase> {
protected:
    void SetUp() override {
        openWindow(574, 468, 0);
        for (int round = 0; round < 3; ++round)
            for (const char* path : {kPicture, kOthers[0], kOthers[1]}) {
                IMAGE image;
                loadImage(&image, path, 0, 0);
                drawOn(&image);
            }
    }
    void TearDown() override { headlessReset(); }
};

TEST_P(PictureCache, LendsAKeptPictureOnlyWhenNoImageHoldsOrChangedIt) {
    const CacheCase& c = GetParam();
    auto first = std::make_unique<IMAGE>();
    loadImage(first.get(), kPicture, 0, 0);
    const std::vector<uint32_t> file = first->canvas->pixels;
    ASSERT_FALSE(file.empty()) << kPicture;
    first->canvas->pixels[0] ^= 0xFFFFFF;
    first->canvas->pixels.back() ^= 0xFFFFFF;
    const std::vector<uint32_t> marked = first->canvas->pixels;

    switch (c.between) {
    case Between::nothing: break;
    case Between::released: first.reset(); break;
    case Between::loadedAnother: loadImage(first.get(), kOthers[0], 0, 0); break;
    case Between::loadedTheSame: loadImage(first.get(), kPicture, 0, 0); break;
    case Between::drawnOn:
        drawOn(first.get());
        first.reset();
        break;
    case Between::grabbedInto:
        grabImage(first.get(), 0, 0, first->canvas->width, first->canvas->height);
        first.reset();
        break;
    case Between::drawnOnThenLoaded:
        drawOn(first.get());
        loadImage(first.get(), kPicture, 0, 0);
        break;
    case Between::oneOtherLoaded:
        first.reset();
        loadAndRelease(kOthers[0]);
        break;
    case Between::twoOthersLoaded:
        first.reset();
        loadAndRelease(kOthers[0]);
        loadAndRelease(kOthers[1]);
        break;
    }

    IMAGE second;
    loadImage(&second, kPicture, 0, 0);
    auto expected = [&](Shows shows) { return shows == Shows::marked ? marked : file; };
    EXPECT_TRUE(second.canvas->pixels == expected(c.second))
        << (second.canvas->pixels == marked ? "the second image shows the first one's pixels"
                                            : "the second image shows something else");
    if (c.first != Shows::unread) {
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->canvas->pixels == expected(c.first)) << "the first image, loaded again";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureCache,
    ::testing::Values(
        // Held: a second load decodes its own pixels, and the first keeps its.
        CacheCase{"StillHeld", Between::nothing, Shows::file, Shows::marked},
        // Given back: the next load gets the same pixels without decoding.
        CacheCase{"Released", Between::released, Shows::marked, Shows::unread},
        CacheCase{"LoadedWithAnother", Between::loadedAnother, Shows::marked, Shows::unread},
        CacheCase{"LoadedWithTheSame", Between::loadedTheSame, Shows::file, Shows::marked},
        // Forgotten: pixels drawn on or grabbed into never come back.
        CacheCase{"DrawnOn", Between::drawnOn, Shows::file, Shows::unread},
        CacheCase{"GrabbedInto", Between::grabbedInto, Shows::file, Shows::unread},
        CacheCase{"DrawnOnThenLoadedAgain", Between::drawnOnThenLoaded, Shows::file, Shows::file},
        // Two pictures are kept, the setup and game pictures; a third pushes out the oldest.
        CacheCase{"OneOtherPictureSince", Between::oneOtherLoaded, Shows::marked, Shows::unread},
        CacheCase{"TwoOtherPicturesSince", Between::twoOthersLoaded, Shows::file, Shows::unread}),
    [](const ::testing::TestParamInfo<CacheCase>& info) { return std::string(info.param.name); });

}  // namespace
