// PNG decoding (placeholder).
#include "png.h"
#include "canvas.h"
bool decodePng(const uint8_t*, size_t, Canvas&) { return false; }
