// The graphics and input services the game calls: the one list of them.
//
// Colours are 32-bit values 0x00BBGGRR. Positions are window pixels (or an
// image's own pixels when an image is the working target). Every drawing
// target (the window, each IMAGE) keeps its own line, fill, raster and text
// settings; a new target starts with line white, PS_SOLID, width 1; fill white,
// BS_SOLID; R2_COPYPEN; text white on an opaque black background.
//
// On Windows it comes before <windows.h>, whose macros take over some of its
// names: the platform's Windows files include <windows.h> through windows_api.h.
#pragma once

#include <cstdint>

struct Canvas;

// An off-screen picture with its own drawing settings. Empty (0 x 0) when made;
// its pixels are released when it goes out of scope.
struct IMAGE {
    IMAGE();
    ~IMAGE();
    IMAGE(const IMAGE&) = delete;
    IMAGE& operator=(const IMAGE&) = delete;
    Canvas* canvas;
};

// One input event as wait for message hands it out.
struct InputMessage {
    uint16_t kind = 0;        // Windows message number (WM_*)
    int16_t x = 0;            // pointer position; key messages carry the last pointer position
    int16_t y = 0;
    uint8_t keyCode = 0;      // virtual-key code, key messages only
    uint8_t scanCode = 0;
    bool ctrl = false;
    bool shift = false;
    bool leftButton = false;
    bool middleButton = false;
    bool rightButton = false;
    bool extended = false;    // key messages: an extended key
    bool previousDown = false;// key messages: the key was already down (auto-repeat)
    int16_t wheel = 0;        // WM_MOUSEWHEEL: distance, 120 per notch
};

constexpr uint16_t WM_KEYDOWN = 0x0100;
constexpr uint16_t WM_KEYUP = 0x0101;
constexpr uint16_t WM_MOUSEMOVE = 0x0200;
constexpr uint16_t WM_LBUTTONDOWN = 0x0201;
constexpr uint16_t WM_LBUTTONUP = 0x0202;
constexpr uint16_t WM_RBUTTONDOWN = 0x0204;
constexpr uint16_t WM_RBUTTONUP = 0x0205;
constexpr uint16_t WM_MBUTTONDOWN = 0x0207;
constexpr uint16_t WM_MBUTTONUP = 0x0208;
constexpr uint16_t WM_MOUSEWHEEL = 0x020A;

constexpr uint8_t VK_ESCAPE = 27;

constexpr int kMessageMouse = 1;  // filters of waitForMessage, combined with |
constexpr int kMessageKey = 2;

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int BS_SOLID = 0;
constexpr int R2_MASKPEN = 9;
constexpr int R2_COPYPEN = 13;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_SINGLELINE = 0x0020;

constexpr uint32_t rgb(int red, int green, int blue) {
    return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 |
           static_cast<uint32_t>(blue) << 16;
}

// --- The window ---------------------------------------------------------

// Opens the window: client area width x height, shown at once, black, fixed
// size, captioned with the program file's name; it becomes the working
// target. Flags 0. The close box ends the program at once with status 0.
// Where no window can be opened, says so on stderr and exits with status 1.
void openWindow(int width, int height, int flags);

// Hides and releases the window.
void closeWindow();

// Blocks without a time-out until a message of the filter's kinds is queued,
// removes it and returns it. The queue holds 63 messages; more are lost.
InputMessage waitForMessage(int filter);

// No copy of the window reaches the screen between beginBatch and endBatch;
// endBatch shows the whole picture at once. Outside a batch a change reaches
// the screen within 16 ms.
void beginBatch();
void endBatch();

// Sleeps the calling thread; the window goes on collecting input meanwhile.
void sleepMilliseconds(int milliseconds);

// --- Pictures -----------------------------------------------------------

// Reads the PNG file at path (written ".\dir\name.png"; relative to the
// working directory) at its own size (width, height 0) into image, transparent
// parts over black. A file that cannot be read leaves the image empty.
void loadImage(IMAGE* image, const char* path, int width, int height);

// Copies the whole image onto the working target at (x, y), clipped at the
// target's edges; an empty image draws nothing. rop is SRCCOPY.
void putImage(int x, int y, const IMAGE* image, uint32_t rop);

// Resizes image to w x h and copies into it the w x h region of the working
// target at (x, y); what lies outside the target comes out black.
void grabImage(IMAGE* image, int x, int y, int w, int h);

// Later drawing and settings go to image, in its own coordinates, or to the
// window when image is null.
void setWorkingTarget(IMAGE* image);

// --- Drawing on the working target -------------------------------------

void clearScreen();  // fills the whole target with its background colour (black)
void setLineColor(uint32_t color);
void setLineStyle(int style, int thickness);  // PS_SOLID or PS_DASH; thickness 1
void setFillColor(uint32_t color);
void setFillStyle(int style);  // BS_SOLID
void setRasterMode(int mode);  // R2_COPYPEN paints over; R2_MASKPEN ANDs with what is there
void rectangleOutline(int left, int top, int right, int bottom);  // all four edges inclusive
void fillRectangle(int left, int top, int right, int bottom);     // l <= x <= r, t <= y <= b, no outline
void line(int x1, int y1, int x2, int y2);                        // the end point is not set
void circleOutline(int x, int y, int radius);
uint32_t readPixel(int x, int y);  // black outside the target

// --- Text ---------------------------------------------------------------

void setTextColor(uint32_t color);
// height: cell height in pixels; width: average character width in pixels.
void setTextStyle(int height, int width, const wchar_t* face);
void setBackgroundMode(int mode);  // TRANSPARENT or OPAQUE
// The whole text on one line centred in the rectangle (format DT_CENTER |
// DT_VCENTER | DT_SINGLELINE), clipped to it, in the current font and colour.
void drawTextInRect(const wchar_t* text, int left, int top, int right, int bottom,
                    unsigned format);

// --- The screen description ---------------------------------------------
// What the screen shows, in words and rectangles, for players who do not see
// it or do not point at it: screen readers, keyboard play. The game makes it
// from its own records (never from pixels) and hands it over with
// describeScreen; what is drawn does not depend on it.

constexpr int16_t DescribedBlack = 0;    // the black window before the first input
constexpr int16_t DescribedWelcome = 1;  // the welcome picture
constexpr int16_t DescribedSetup = 2;
constexpr int16_t DescribedGame = 3;
constexpr int16_t DescribedEnded = 4;    // the game has ended; the window closes next

constexpr int16_t ControlButton = 1;  // a push button: Start, Close, Back, Restart, Next game
constexpr int16_t ControlChoice = 2;  // one option of a setup row: chosen or not
constexpr int16_t ControlCell = 3;    // one of the nine cells of the board

constexpr int16_t CellEmpty = 0;
constexpr int16_t CellNought = 1;
constexpr int16_t CellCross = 2;

struct DescribedControl {
    int16_t kind = ControlButton;
    // Where a click presses it: window pixels, all four edges inclusive. A
    // click at the centre, (left + right) / 2 and (top + bottom) / 2, presses it.
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    // UTF-8, as the picture shows it: "Easy", "Start", "Next game"; a cell's
    // place on the board ("top left corner", "centre").
    const char* name = "";
    const char* group = "";  // choices: the row they belong to ("Difficulty"); else ""
    // choices: the option the settings hold. A press chooses at once; the
    // picture frames it from the next message on.
    bool chosen = false;
    // false where a click does nothing now: Next game while playing, Start
    // before every row has a choice, a taken cell, any cell once decided.
    bool enabled = true;
    int16_t row = 0, column = 0;  // cells: 1 to 3, top to bottom and left to right
    int16_t content = CellEmpty;  // cells: CellEmpty, CellNought or CellCross
};

constexpr int kMaxDescribedControls = 20;

struct ScreenDescription {
    int16_t screen = DescribedBlack;
    // In reading order: top to bottom, left to right, the board's nine cells
    // together in cell order where the board begins (Back, Close, the cells,
    // Restart, Next game).
    int16_t controlCount = 0;
    DescribedControl controls[kMaxDescribedControls];
    const char* result = "";  // the banner's words, "You Win!", "You Lose...", "Tie"; "" while none
    bool tallyShown = false;  // the game screen's tally, as it reads now
    int16_t wins = 0, ties = 0, losses = 0;
    char tallyWords[48] = {};  // the same in words, "Wins 1, ties 0, losses 0"; "" where not shown
    const char* toMove = "";  // whose move it is, in words ("Your move"); "" where no move is due
    // A game begins with this description (Start, Restart, Next game): its
    // board's cells are new ones, not those of the game before.
    bool newGame = false;
    // The computer is to open the game, and makes its move at the next message.
    bool computerMoveDue = false;
    // What has just changed, in words, to be said once ("You played the
    // centre. The computer played the top left corner."); "" where nothing
    // worth saying changed (a hover, a key that does nothing).
    char announcement[256] = {};
};

// Called by the game once for each message it has handled (the computer's
// answer to it included), once when the window opens and once before it
// closes, from the game's thread. Between a screen's last message and the
// next screen's picture (after Start, Restart, Next game, Back) it already
// describes the screen that the next message acts on. The description and its
// strings are valid during the call only: a backend copies what it keeps. A
// backend may ignore it.
void describeScreen(const ScreenDescription* description);
