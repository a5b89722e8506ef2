// The picture cache behind loadImage: the last few pictures decoded, their pixels lent to the images loaded from them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform.h"

// A file is read in full on every load, and decoded again only when its bytes
// differ from every picture kept, so a changed file shows at its next load.
// At most two pictures of at most 4 Mi pixels each are kept (the setup and
// game pictures, which are loaded again and again).
//
// Pixel lending: a kept picture's pixels are not copied but lent, swapped
// into the one image loaded from it; while lent, the picture serves no other
// load (that one decodes the file again).
//
// Game thread only; every image handed in is alive.

// Fills image with the picture whose file holds bytes: lent pixels when a
// kept picture was decoded from the same bytes, else decoded, and then kept
// as lent to image (bytes may be taken for it). A file that will not decode
// leaves image empty, and its bytes are remembered so that the same broken
// file, loaded again, is refused without decoding it again. image has been
// given back first (giveBackPicture).
void loadPicture(std::vector<uint8_t>& bytes, IMAGE* image);

// Give-back: image is released or loaded again; the pixels it was lent go
// back to the kept picture, which serves the next load of the same bytes.
void giveBackPicture(IMAGE* image);

// Forget: image is about to be drawn on or grabbed into; the pixels it was
// lent stay with it, and the kept picture is dropped, to be decoded again at
// its next load.
void forgetPicture(IMAGE* image);
