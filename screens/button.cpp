// Button hover outline.
#include "screens/button.h"

#include "platform.h"
#include "screens/current_message.h"
#include "screens/palette.h"

uint32_t outlineRestoreColor = kPalette.white;

bool isOnButton(const ButtonRect& button, int16_t x, int16_t y) {
    return button.left <= x && x <= button.right && button.top <= y && y <= button.bottom;
}

void drawButtonOutline(const ButtonRect& button) {
    if (isOnButton(button, currentMessage.x, currentMessage.y)) {
        // This pixel lies just inside the one-pixel outline, so a repeated hover does not pick up
        // the green drawn before. For a button whose corner is (443, 142) it is (444, 143).
        outlineRestoreColor = readPixel(button.left + 1, button.top + 1);
        setLineStyle(PS_DASH, 1);
        setLineColor(kPalette.brightGreen);
    } else {
        setLineStyle(PS_SOLID, 1);
        setLineColor(outlineRestoreColor);
    }
    rectangleOutline(button.left, button.top, button.right, button.bottom);
}
