// The picture cache behind loadImage: the last few pictures decoded, their pixels lent to the images loaded from them.
#include "core/picture_cache.h"

#include <array>
#include <cstring>

#include "core/canvas.h"
#include "core/png.h"

namespace {

// The last few pictures decoded, with the file bytes they came from.
struct DecodedPicture {
    std::vector<uint8_t> bytes;
    Canvas image;
    IMAGE* lentTo = nullptr;
};
// Two: the setup and game pictures, which are loaded again and again.
constexpr size_t kKeptPictures = 2;
constexpr size_t kLargestKeptPixels = 4u << 20;  // larger pictures are decoded every time
// Never destroyed: images that live until exit (the board view's) give their
// pixels back from their own destructors, in whatever order statics go.
std::array<DecodedPicture, kKeptPictures>& keptPictures = *new std::array<DecodedPicture, kKeptPictures>;
size_t nextKept = 0;

// The bytes of the last file that would not decode, so that a broken picture
// loaded for every message is not decoded again each time.
std::vector<uint8_t>& undecodable = *new std::vector<uint8_t>;

bool sameBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

DecodedPicture* findKept(const std::vector<uint8_t>& bytes) {
    for (DecodedPicture& kept : keptPictures)
        if (!kept.bytes.empty() && kept.lentTo == nullptr && sameBytes(kept.bytes, bytes)) return &kept;
    return nullptr;
}

// The picture just decoded into image, kept as lent to it.
void keep(std::vector<uint8_t>& bytes, IMAGE* image) {
    if (image->canvas->pixels.size() > kLargestKeptPixels) return;
    DecodedPicture& slot = keptPictures[nextKept];
    nextKept = (nextKept + 1) % kKeptPictures;
    slot.bytes.swap(bytes);
    slot.image.width = image->canvas->width;
    slot.image.height = image->canvas->height;
    slot.image.pixels.clear();
    slot.lentTo = image;
}

}  // namespace

void loadPicture(std::vector<uint8_t>& bytes, IMAGE* image) {
    Canvas& canvas = *image->canvas;
    if (DecodedPicture* kept = findKept(bytes)) {
        canvas.width = kept->image.width;
        canvas.height = kept->image.height;
        canvas.pixels.swap(kept->image.pixels);
        kept->lentTo = image;
        return;
    }
    if (!bytes.empty() && sameBytes(bytes, undecodable)) {
        canvasResize(canvas, 0, 0);
        return;
    }
    if (decodePng(bytes.data(), bytes.size(), canvas)) {
        keep(bytes, image);
    } else {
        canvasResize(canvas, 0, 0);
        undecodable.swap(bytes);
    }
}

void giveBackPicture(IMAGE* image) {
    for (DecodedPicture& kept : keptPictures)
        if (kept.lentTo == image) {
            kept.image.pixels.swap(image->canvas->pixels);
            kept.lentTo = nullptr;
        }
}

void forgetPicture(IMAGE* image) {
    for (DecodedPicture& kept : keptPictures)
        if (kept.lentTo == image) {
            kept.bytes.clear();
            kept.lentTo = nullptr;
        }
}

