/* The X side of the Wine window test: finds the game's window, reads its pixels, sends it input. */
/*
 * Usage: xwin COMMAND ARGS... on $DISPLAY; exit status 0 when the check holds
 * or the action was done, 1 when it does not hold, 2 on a usage or X fault.
 *   find TITLE MS          prints the id of the first viewable top-level window
 *                          named TITLE (searched depth-first), waiting up to MS
 *   size WIN               prints "WIDTH HEIGHT" of the window
 *   black WIN              holds when every pixel of the window is black
 *   same WIN PNG           holds when the window shows the picture at (0, 0)
 *                          exactly (over black; the rest of the window not read)
 *   similar WIN PNG PCT    holds when at least PCT percent of the picture's
 *                          pixels show on the window unchanged
 *   count WIN RRGGBB       prints how many pixels have that colour; holds if any
 *   pixel WIN X Y          prints the colour of that pixel as RRGGBB
 *   wait-black WIN MS, wait-same WIN PNG MS, wait-similar WIN PNG PCT MS,
 *   wait-count WIN RRGGBB MS, wait-pixel WIN X Y RRGGBB MS,
 *   wait-scaled WIN PNG S MS (every S x S block of the window is the
 *                          picture's pixel there)
 *                          the same checks, retried every 10 ms for up to MS
 *   shot WIN FILE          writes the window's pixels as a binary PPM
 *   move WIN X Y           moves the pointer to (X, Y) of the window, through XTest
 *   park                   moves the pointer to the screen's bottom-right corner
 *   click WIN X Y          moves there and clicks the left button
 *   button N               presses and releases pointer button N where the pointer is
 *   down N, up N           presses, or releases, pointer button N where the pointer is
 *   clicks WIN X Y N       N left clicks there, 2 ms apart, as fast as a person never could
 *   key WIN KEYSYM         gives the window the focus and taps the key
 *   keycode WIN N          the same with the key of X keycode N, whatever it means
 *   hold WIN KEYSYM MS     gives the window the focus and holds the key down for
 *                          MS with the server's auto-repeat on
 *   chord WIN MOD KEYSYM   the same with the modifier key MOD held down
 *   close WIN              sends WM_PROTOCOLS / WM_DELETE_WINDOW, as a window
 *                          manager does for the close box
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <spng.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static Display* display;

static int fail(const char* what) {
    fprintf(stderr, "xwin: %s\n", what);
    return 2;
}

static long long nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

static void sleepMs(int ms) {
    struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

static int nameIs(Window window, const char* title) {
    char* name = NULL;
    int same = 0;
    if (XFetchName(display, window, &name) && name != NULL) {
        same = strcmp(name, title) == 0;
        XFree(name);
    }
    return same;
}

static Window search(Window under, const char* title) {
    Window root, parent, *children = NULL;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && nameIs(children[i], title))
            found = children[i];
        if (found == 0) found = search(children[i], title);
    }
    if (children != NULL) XFree(children);
    return found;
}

/* The window's pixels as 0xRRGGBB, row by row; NULL on a fault. */
static uint32_t* grab(Window window, int* width, int* height) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return NULL;
    XImage* image = XGetImage(display, window, 0, 0, (unsigned)attributes.width,
                              (unsigned)attributes.height, AllPlanes, ZPixmap);
    if (image == NULL) return NULL;
    uint32_t* pixels = malloc(sizeof(uint32_t) * (size_t)attributes.width * (size_t)attributes.height);
    for (int y = 0; pixels != NULL && y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            pixels[(size_t)y * attributes.width + x] = (uint32_t)XGetPixel(image, x, y) & 0xFFFFFFu;
    XDestroyImage(image);
    *width = attributes.width;
    *height = attributes.height;
    return pixels;
}

/* The PNG as 0xRRGGBB over black; NULL if it cannot be read. */
static uint32_t* readPng(const char* path, int* width, int* height) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) return NULL;
    spng_ctx* ctx = spng_ctx_new(0);
    struct spng_ihdr header;
    size_t bytes = 0;
    uint8_t* rgba = NULL;
    uint32_t* pixels = NULL;
    if (ctx != NULL && spng_set_png_file(ctx, file) == 0 && spng_get_ihdr(ctx, &header) == 0 &&
        spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &bytes) == 0 && (rgba = malloc(bytes)) != NULL &&
        spng_decode_image(ctx, rgba, bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0 &&
        (pixels = malloc(sizeof(uint32_t) * header.width * header.height)) != NULL) {
        for (size_t i = 0; i < (size_t)header.width * header.height; ++i) {
            const uint32_t a = rgba[4 * i + 3];
            uint32_t out = 0;
            for (int c = 0; c < 3; ++c) out = out << 8 | (rgba[4 * i + c] * a + 127) / 255;
            pixels[i] = out;
        }
        *width = (int)header.width;
        *height = (int)header.height;
    }
    free(rgba);
    if (ctx != NULL) spng_ctx_free(ctx);
    fclose(file);
    return pixels;
}

static Window windowArg(const char* text) { return (Window)strtoul(text, NULL, 0); }

/* 0: holds, 1: does not, 2: fault. */
static int checkBlack(Window window) {
    int width, height;
    uint32_t* pixels = grab(window, &width, &height);
    if (pixels == NULL) return 2;
    int holds = 1;
    for (size_t i = 0; i < (size_t)width * height; ++i)
        if (pixels[i] != 0) holds = 0;
    free(pixels);
    return holds ? 0 : 1;
}

/* The picture at path and the window's pixels, both as 0xRRGGBB: 0, or the
   status of the fault (2), with nothing left to free. */
static int pictureAndWindow(const char* path, Window window, uint32_t** picture, int* pictureWidth,
                            int* pictureHeight, uint32_t** pixels, int* width, int* height) {
    *picture = readPng(path, pictureWidth, pictureHeight);
    if (*picture == NULL) return fail("cannot read the picture");
    *pixels = grab(window, width, height);
    if (*pixels == NULL) {
        free(*picture);
        return 2;
    }
    return 0;
}

/* Holds when at least percent of the picture's pixels are on the window at (0, 0). */
static int checkSimilar(Window window, const char* path, double percent) {
    int pictureWidth, pictureHeight, width, height;
    uint32_t *picture, *pixels;
    const int fault =
        pictureAndWindow(path, window, &picture, &pictureWidth, &pictureHeight, &pixels, &width, &height);
    if (fault != 0) return fault;
    long equal = 0;
    if (width >= pictureWidth && height >= pictureHeight)
        for (int y = 0; y < pictureHeight; ++y)
            for (int x = 0; x < pictureWidth; ++x)
                if (pixels[(size_t)y * width + x] == picture[(size_t)y * pictureWidth + x]) ++equal;
    const long all = (long)pictureWidth * pictureHeight;
    free(picture);
    free(pixels);
    return percent >= 100.0 ? (equal == all ? 0 : 1) : (equal >= all * percent / 100.0 ? 0 : 1);
}

/* Holds when every scale x scale block of the window at (0, 0) is the
   picture's pixel there: the picture enlarged with sharp pixels. */
static int checkScaled(Window window, const char* path, int scale) {
    int pictureWidth, pictureHeight, width, height;
    uint32_t *picture, *pixels;
    const int fault =
        pictureAndWindow(path, window, &picture, &pictureWidth, &pictureHeight, &pixels, &width, &height);
    if (fault != 0) return fault;
    int holds = scale >= 1 && width >= pictureWidth * scale && height >= pictureHeight * scale;
    for (int y = 0; holds && y < pictureHeight * scale; ++y)
        for (int x = 0; holds && x < pictureWidth * scale; ++x)
            holds = pixels[(size_t)y * width + x] ==
                    picture[(size_t)(y / scale) * pictureWidth + x / scale];
    free(picture);
    free(pixels);
    return holds ? 0 : 1;
}

static long countColour(Window window, uint32_t colour) {
    int width, height;
    uint32_t* pixels = grab(window, &width, &height);
    if (pixels == NULL) return -1;
    long count = 0;
    for (size_t i = 0; i < (size_t)width * height; ++i)
        if (pixels[i] == colour) ++count;
    free(pixels);
    return count;
}

/* The colour of one pixel as 0xRRGGBB, or -1. */
static long pixelAt(Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == NULL) return -1;
    const long colour = (long)(XGetPixel(image, 0, 0) & 0xFFFFFFu);
    XDestroyImage(image);
    return colour;
}

static void movePointer(Window window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XSync(display, False);
}

int main(int argc, char** argv) {
    if (argc < 2) return fail("no command");
    display = XOpenDisplay(NULL);
    if (display == NULL) return fail("cannot open the display");
    const char* command = argv[1];
    int status = 0;

    if (strcmp(command, "find") == 0 && argc == 4) {
        const long long end = nowMs() + atoi(argv[3]);
        Window found = 0;
        while ((found = search(DefaultRootWindow(display), argv[2])) == 0 && nowMs() < end) sleepMs(20);
        if (found == 0) status = 1;
        else printf("0x%lx\n", (unsigned long)found);
    } else if (strcmp(command, "size") == 0 && argc == 3) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, windowArg(argv[2]), &attributes)) status = 2;
        else printf("%d %d\n", attributes.width, attributes.height);
    } else if (strcmp(command, "black") == 0 && argc == 3) {
        status = checkBlack(windowArg(argv[2]));
    } else if (strcmp(command, "same") == 0 && argc == 4) {
        status = checkSimilar(windowArg(argv[2]), argv[3], 100.0);
    } else if (strcmp(command, "similar") == 0 && argc == 5) {
        status = checkSimilar(windowArg(argv[2]), argv[3], atof(argv[4]));
    } else if (strcmp(command, "pixel") == 0 && argc == 5) {
        const long colour = pixelAt(windowArg(argv[2]), atoi(argv[3]), atoi(argv[4]));
        if (colour < 0) status = 2;
        else printf("%06lx\n", colour);
    } else if (strcmp(command, "count") == 0 && argc == 4) {
        const long count = countColour(windowArg(argv[2]), (uint32_t)strtoul(argv[3], NULL, 16));
        if (count < 0) status = 2;
        else printf("%ld\n", count);
        if (count == 0) status = 1;
    } else if (strncmp(command, "wait-", 5) == 0 && argc >= 4) {
        const Window window = windowArg(argv[2]);
        const long long end = nowMs() + atoi(argv[argc - 1]);
        do {
            if (strcmp(command, "wait-black") == 0 && argc == 4) status = checkBlack(window);
            else if (strcmp(command, "wait-same") == 0 && argc == 5)
                status = checkSimilar(window, argv[3], 100.0);
            else if (strcmp(command, "wait-scaled") == 0 && argc == 6)
                status = checkScaled(window, argv[3], atoi(argv[4]));
            else if (strcmp(command, "wait-similar") == 0 && argc == 6)
                status = checkSimilar(window, argv[3], atof(argv[4]));
            else if (strcmp(command, "wait-pixel") == 0 && argc == 7)
                status = pixelAt(window, atoi(argv[3]), atoi(argv[4])) == strtol(argv[5], NULL, 16) ? 0 : 1;
            else if (strcmp(command, "wait-count") == 0 && argc == 5)
                status = countColour(window, (uint32_t)strtoul(argv[3], NULL, 16)) > 0 ? 0 : 1;
            else return fail("bad wait command");
            if (status != 1) break;
            sleepMs(10);
        } while (nowMs() < end);
    } else if (strcmp(command, "shot") == 0 && argc == 4) {
        int width, height;
        uint32_t* pixels = grab(windowArg(argv[2]), &width, &height);
        FILE* file = pixels != NULL ? fopen(argv[3], "wb") : NULL;
        if (file == NULL) {
            status = 2;
        } else {
            fprintf(file, "P6\n%d %d\n255\n", width, height);
            for (size_t i = 0; i < (size_t)width * height; ++i) {
                const unsigned char rgb[3] = {pixels[i] >> 16, pixels[i] >> 8 & 0xFF, pixels[i] & 0xFF};
                fwrite(rgb, 1, 3, file);
            }
            fclose(file);
        }
        free(pixels);
    } else if (strcmp(command, "move") == 0 && argc == 5) {
        movePointer(windowArg(argv[2]), atoi(argv[3]), atoi(argv[4]));
    } else if (strcmp(command, "park") == 0 && argc == 2) {
        Screen* screen = DefaultScreenOfDisplay(display);
        XTestFakeMotionEvent(display, DefaultScreen(display), WidthOfScreen(screen) - 1,
                             HeightOfScreen(screen) - 1, CurrentTime);
        XSync(display, False);
    } else if (strcmp(command, "click") == 0 && argc == 5) {
        movePointer(windowArg(argv[2]), atoi(argv[3]), atoi(argv[4]));
        sleepMs(30);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XSync(display, False);
        sleepMs(30);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    } else if (strcmp(command, "clicks") == 0 && argc == 6) {
        movePointer(windowArg(argv[2]), atoi(argv[3]), atoi(argv[4]));
        for (int i = atoi(argv[5]); i > 0; --i) {
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XSync(display, False);
            sleepMs(2);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            XSync(display, False);
            sleepMs(2);
        }
    } else if (strcmp(command, "button") == 0 && argc == 3) {
        XTestFakeButtonEvent(display, (unsigned)atoi(argv[2]), True, CurrentTime);
        XSync(display, False);
        sleepMs(30);
        XTestFakeButtonEvent(display, (unsigned)atoi(argv[2]), False, CurrentTime);
        XSync(display, False);
    } else if ((strcmp(command, "down") == 0 || strcmp(command, "up") == 0) && argc == 3) {
        XTestFakeButtonEvent(display, (unsigned)atoi(argv[2]), command[0] == 'd', CurrentTime);
        XSync(display, False);
    } else if ((strcmp(command, "key") == 0 && argc == 4) ||
               (strcmp(command, "keycode") == 0 && argc == 4) ||
               (strcmp(command, "hold") == 0 && argc == 5)) {
        const int holds = strcmp(command, "hold") == 0;
        KeyCode code = 0;
        if (strcmp(command, "keycode") == 0) {
            code = (KeyCode)atoi(argv[3]);
        } else {
            const KeySym keysym = XStringToKeysym(argv[3]);
            if (keysym != NoSymbol) code = XKeysymToKeycode(display, keysym);
        }
        if (code == 0) return fail("unknown key");
        XSetInputFocus(display, windowArg(argv[2]), RevertToParent, CurrentTime);
        XSync(display, False);
        sleepMs(50);
        if (holds) {
            XKeyboardControl control;
            control.auto_repeat_mode = AutoRepeatModeOn;
            XChangeKeyboardControl(display, KBAutoRepeatMode, &control);
        }
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XSync(display, False);
        sleepMs(holds ? atoi(argv[4]) : 30);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
    } else if (strcmp(command, "chord") == 0 && argc == 5) {
        const KeySym modSym = XStringToKeysym(argv[3]);
        const KeySym keySym = XStringToKeysym(argv[4]);
        const KeyCode mod = modSym == NoSymbol ? 0 : XKeysymToKeycode(display, modSym);
        const KeyCode code = keySym == NoSymbol ? 0 : XKeysymToKeycode(display, keySym);
        if (mod == 0 || code == 0) return fail("unknown key");
        XSetInputFocus(display, windowArg(argv[2]), RevertToParent, CurrentTime);
        XSync(display, False);
        sleepMs(50);
        const KeyCode sequence[4] = {mod, code, code, mod};
        for (int i = 0; i < 4; ++i) {
            XTestFakeKeyEvent(display, sequence[i], i < 2, CurrentTime);
            XSync(display, False);
            sleepMs(30);
        }
    } else if (strcmp(command, "close") == 0 && argc == 3) {
        XEvent event;
        memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = windowArg(argv[2]);
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        if (!XSendEvent(display, event.xclient.window, False, NoEventMask, &event)) status = 2;
        XSync(display, False);
    } else {
        status = fail("unknown command or wrong arguments");
    }
    XCloseDisplay(display);
    return status;
}
