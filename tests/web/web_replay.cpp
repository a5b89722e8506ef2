// Plays a script of messages through the whole program on the headless backend and writes the window's pixels.
//
// Usage: web_replay SCRIPT OUT. SCRIPT holds one message a line, "kind x y
// keyCode" (kind in hex, as 0x0200); the script's end hands out Escape, as
// the headless backend does. OUT receives the window as it was when the last
// scripted message had been handled: 0x00BBGGRR pixels, row by row, as
// little-endian 32-bit values. The web tests compare these with the page's
// canvas after the same messages.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/canvas.h"
#include "headless/headless.h"

// The page's C library draws its numbers so (musl's rand); both runs then
// see the same computer moves from the same seed, which the page takes from
// the clock the test sets and this run takes from kSeed.
namespace {
constexpr unsigned kSeed = 20262026;
uint64_t randomState = 0;
}  // namespace

extern "C" void srand(unsigned) { randomState = kSeed - 1; }
extern "C" int rand() {
    randomState = 6364136223846793005ULL * randomState + 1;
    return static_cast<int>(randomState >> 33);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: web_replay SCRIPT OUT\n";
        return 2;
    }
    std::ifstream script(argv[1]);
    std::string line;
    size_t count = 0;
    while (std::getline(script, line)) {
        std::istringstream fields(line);
        std::string kind;
        int x = 0, y = 0, keyCode = 0;
        if (!(fields >> kind >> x >> y >> keyCode)) continue;
        InputMessage message;
        message.kind = static_cast<uint16_t>(std::stoul(kind, nullptr, 16));
        message.x = static_cast<int16_t>(x);
        message.y = static_cast<int16_t>(y);
        message.keyCode = static_cast<uint8_t>(keyCode);
        headlessQueue(message);
        ++count;
    }
    // Taken at the first wait after the script ran out: every message handled.
    std::vector<uint32_t> last;
    int width = 0, height = 0;
    headlessOnWait([&] {
        if (headlessQueued() != 0 || !last.empty()) return;
        const Canvas& window = headlessWindow();
        last = window.pixels;
        width = window.width;
        height = window.height;
    });
    runProgram();
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(last.data()),
              static_cast<std::streamsize>(last.size() * sizeof(uint32_t)));
    std::cerr << "web_replay: " << count << " messages, " << width << " x " << height << "\n";
    return out ? 0 : 1;
}
