// The game's window whatever the accessibility bus does: one that takes the connection and never
// answers, a session bus killed or stopped during the game. The game plays on, and Escape ends it within a
// second with status 0.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game_driver.h"

namespace {

const std::string kProgram = DRIVEN_PROGRAM;
const std::string kSourceDir = SOURCE_DIR;

// The test waits up to 3000 ms for the exit and then holds the measured time against this limit.
// An exit after 1400 ms therefore fails with its time in the message, and only a longer hang stops
// at the wait.
constexpr int kQuitMs = 1000;

enum class BusFault { NeverAnswers, KilledDuringTheGame, StoppedDuringTheGame };

struct BusCase {
    const char* name;
    BusFault fault;
};

// The bus has to be in place before launch, because the program learns its address from the
// environment it starts with. SetUp records what it has made in the fields below, and TearDown
// goes by them, so it also copes with a SetUp that stopped halfway.
class BusWindow : public DrivenGame, public ::testing::WithParamInterface<BusCase> {
protected:
    void SetUp() override {
        std::string address;
        if (GetParam().fault == BusFault::NeverAnswers) {
            // A socket that takes connections (the kernel's backlog) and is never read.
            char folder[] = "/tmp/noughts-bus-XXXXXX";
            // mkdtemp writes the folder's real name over the X's, so the template has to be a
            // writable array.
            ASSERT_NE(mkdtemp(folder), nullptr);
            socketPath = std::string(folder) + "/bus";
            listener = socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(listener, 0);
            sockaddr_un where{};
            where.sun_family = AF_UNIX;
            std::snprintf(where.sun_path, sizeof where.sun_path, "%s", socketPath.c_str());
            ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
            ASSERT_EQ(listen(listener, 16), 0);
            address = "unix:path=" + socketPath;
        } else {
            // With --fork the started command returns while the bus runs on in the background, so
            // pclose does not wait for the bus to end. The address is read first and the process
            // id second.
            FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
            ASSERT_NE(daemon, nullptr);
            char line[512] = {}, pid[32] = {};
            const bool read = std::fgets(line, sizeof line, daemon) != nullptr &&
                              std::fgets(pid, sizeof pid, daemon) != nullptr;
            pclose(daemon);
            if (!read) GTEST_SKIP() << "no dbus-daemon";
            address = line;
            // Cuts the newline that fgets keeps. Were the line nothing but newlines, npos + 1
            // wraps to 0 and the address becomes empty.
            address.erase(address.find_last_not_of("\n") + 1);
            // atoi gives 0 for text that is no number. TearDown signals only ids above 0, since
            // kill with 0 would reach the test's own process group.
            busPid = std::atoi(pid);
        }
        Desktop desktop;
        // The silent socket stands for the accessibility bus alone, which
        // atk-bridge reaches by AT_SPI_BUS_ADDRESS: SDL itself opens the
        // session bus as video starts, without a time-out either.
        desktop.environment = GetParam().fault == BusFault::NeverAnswers
                                  ? std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS=", "AT_SPI_BUS_ADDRESS=" + address}
                                  : std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS=" + address};
        launch(kProgram, kSourceDir, desktop);
    }

    void TearDown() override {
        if (busPid > 0) {
            kill(busPid, SIGCONT);
            kill(busPid, SIGKILL);
        }
        if (listener >= 0) close(listener);
        if (!socketPath.empty()) {
            // The socket file goes first, as rmdir removes only an empty folder. The folder is the
            // path up to its last slash.
            unlink(socketPath.c_str());
            rmdir(socketPath.substr(0, socketPath.rfind('/')).c_str());
        }
    }

    // -1 means no socket, as 0 is a valid descriptor.
    int listener = -1;
    std::string socketPath;
    pid_t busPid = -1;
};

TEST_P(BusWindow, PlaysOnAndEscapeEndsTheGameWithinASecond) {
    if (window == 0) return;
    ScreenPictures pictures;
    ASSERT_TRUE(pictures.read(kSourceDir));
    server.focus(window);
    server.tap(XK_space);
    Picture shot;
    // shot is captured by reference, so a time-out saves the last picture polled.
    ASSERT_TRUE(waitUntil(5000, [&] {
        shot = server.screenshot(window);
        return matchesOnGrid(shot, pictures.setup);
    })) << "no setup screen; screenshot in " << keep(shot, "bus-setup");
    // The fault comes only once the setup screen has shown, so the game has started with a working
    // bus. NeverAnswers needs nothing here: its socket has been silent since launch.
    if (GetParam().fault == BusFault::KilledDuringTheGame) kill(busPid, SIGKILL);
    if (GetParam().fault == BusFault::StoppedDuringTheGame) kill(busPid, SIGSTOP);

    // The game goes on: a click chooses Easy, framed from the next message.
    player->clickAt(layout::kEasy.centreX(), layout::kEasy.centreY());
    player->moveTo(480, 400);
    const layout::Rect frame = layout::frameOf(layout::kEasy);
    ASSERT_TRUE(waitUntil(5000, [&] {
        shot = server.screenshot(window);
        // The width is compared first, so the pixel is looked up only in a picture of the expected
        // width.
        return shot.width == layout::kWidth && shot.at(frame.left, frame.centreY()) == layout::kGreen;
    })) << "Easy not framed; screenshot in " << keep(shot, "bus-easy");

    server.focus(window);
    // Taken before the tap, so the time includes the key's way to the game.
    const auto pressed = std::chrono::steady_clock::now();
    server.tap(XK_Escape);
    ASSERT_TRUE(program.waitForExit(3000)) << "still running 3 s after Escape";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - pressed).count();
    EXPECT_LT(took, kQuitMs) << "Escape took " << took << " ms to end the game";
    EXPECT_EQ(program.status(), 0) << program.errorOutput();
}

const BusCase kBusCases[] = {
    {"NeverAnswers", BusFault::NeverAnswers},
    {"KilledDuringTheGame", BusFault::KilledDuringTheGame},
    {"StoppedDuringTheGame", BusFault::StoppedDuringTheGame},
};

// The case's name becomes the end of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BusWindow, ::testing::ValuesIn(kBusCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
