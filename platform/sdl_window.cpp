// The SDL2 window backend (placeholder).
#include "backend.h"
#include "canvas.h"
#include <cstdio>
#include <cstdlib>
namespace { Canvas window; }
Canvas& windowCanvas() { return window; }
void lockWindow() {}
void unlockWindow() {}
void windowChanged() {}
void openWindow(int w, int h, int) { canvasResize(window, w, h); }
void closeWindow() {}
InputMessage waitForMessage(int) { std::exit(0); }
void beginBatch() {}
void endBatch() {}
void sleepMilliseconds(int) {}
