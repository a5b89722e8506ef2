// Hover feedback for the buttons of both screens.
#pragma once

#include <cstdint>

#include "rules/pixel_rect.h"

// Window pixels; all four edges belong to the button.
using ButtonRect = PixelRect;

// The colour of resting outlines: white at start, then the pixel read at the
// most recently hovered button's (left + 1, top + 1). Shared by every button
// of both screens; written only by drawButtonOutline, never reset in play.
extern uint32_t outlineRestoreColor;

// True when (x, y) lies on the button, edges included, compared as 16-bit values.
bool isOnButton(const ButtonRect& button, int16_t x, int16_t y);

// Dashed bright-green outline while currentMessage's pointer is on the
// button, otherwise solid in outlineRestoreColor; leaves the line style and
// colour set on the window.
void drawButtonOutline(const ButtonRect& button);
