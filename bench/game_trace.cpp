// Loaded into the game with LD_PRELOAD: logs when each present and each setup-picture read happens.
//
// The file named by NOUGHTS_TRACE gets one line per event, times in
// nanoseconds of CLOCK_MONOTONIC (std::chrono::steady_clock on Linux):
//   P start end  a present of the whole window: from the window thread's
//                start of the present (noughtsPresentBegins) to the return of
//                the call that hands the pixels to the display
//                (noughtsPresentEnds): on X11 the shared-memory put, flushed
//                to the server, or SDL_UpdateWindowSurface elsewhere;
//   Q start end  a present of some rectangles: the same;
//   A count pixels  the rectangles of that present: how many, and their
//                pixels together;
//   R time       an open of a path ending in "mode.png": the setup screen
//                reads its picture once per message.
// Without NOUGHTS_TRACE nothing is written. The SDL2 backend calls the two
// present functions when they are defined (weak symbols); open is passed on
// unchanged.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

long long nowNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

int traceFd() {
    static const int fd = [] {
        const char* path = std::getenv("NOUGHTS_TRACE");
        return path != nullptr ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644)
                               : -1;
    }();
    return fd;
}

// One line in one write, so lines from the two threads never interleave.
void trace(char kind, long long first, long long second) {
    const int fd = traceFd();
    if (fd < 0) return;
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%c %lld %lld\n", kind, first, second);
    if (write(fd, line, static_cast<size_t>(length)) < 0) return;
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool isSetupPicture(const char* path) {
    const size_t length = std::strlen(path);
    return length >= 8 && std::strcmp(path + length - 8, "mode.png") == 0;
}

// Start of the present under way on this thread.
thread_local long long presentStart = 0;

}  // namespace

extern "C" void noughtsPresentBegins() { presentStart = nowNs(); }

extern "C" void noughtsPresentEnds(const SDL_Rect* rects, int count) {
    const long long end = nowNs();
    if (count == 0) {
        trace('P', presentStart, end);
        return;
    }
    trace('Q', presentStart, end);
    long long pixels = 0;
    for (int i = 0; i < count; ++i) pixels += static_cast<long long>(rects[i].w) * rects[i].h;
    trace('A', count, pixels);
}

// The loader opens the picture with open(2); the mode argument is there only with O_CREAT.
extern "C" int open(const char* path, int flags, ...) {
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    if (isSetupPicture(path)) trace('R', nowNs(), 0);
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    return real(path, flags, mode);
}
