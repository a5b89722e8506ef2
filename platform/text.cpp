// Text (placeholder).
#include "text.h"
#include "canvas.h"
void canvasDrawText(Canvas&, const wchar_t*, int, int, int, int, unsigned) {}
