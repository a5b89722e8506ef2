// The built game under Xvfb: played with hostile pictures, closed and ended from outside in each state of play.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "game_driver.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = DRIVEN_PROGRAM;
const std::string kSourceDir = SOURCE_DIR;

constexpr int kStepMs = 5000;    // one answer to input, an 8000 x 8000 decode included
constexpr int kCloseMs = 2000;   // gone this soon after the close request
constexpr long kPeakMemoryLimitKb = 300 * 1000;  // 300 MB resident for the pictures at the most

using namespace layout;

// Where to click for a move: centre and corners first.
constexpr int kMoveOrder[9] = {4, 0, 2, 6, 8, 1, 3, 5, 7};

// Over no button and no cell on either screen.
constexpr Point kNowhere = kRest;

// --- What the board shows ------------------------------------------------

enum class Mark { none, circle, cross };

// A circle's top point or a cross's first point, in full colour or masked.
Mark markIn(const Picture& shot, int cell) {
    if (circleIn(shot, cell)) return Mark::circle;
    if (crossIn(shot, cell)) return Mark::cross;
    return Mark::none;
}

int countMarks(const Picture& shot, Mark mark) {
    int count = 0;
    for (int cell = 0; cell < 9; ++cell) count += markIn(shot, cell) == mark ? 1 : 0;
    return count;
}

// Each number area: its top-left corner white and a digit inside, black
// text smoothed to greys.
bool showsTally(const Picture& shot) {
    for (const Rect& area : kTally) {
        if (shot.at(area.left, area.top) != kWhite) return false;
        bool digit = false;
        for (int y = area.top; y <= area.bottom && !digit; ++y)
            for (int x = area.left; x <= area.right && !digit; ++x) {
                const uint32_t pixel = shot.at(x, y);
                const uint32_t red = pixel & 0xFF;
                digit = red < 0xC0 && pixel == rgb(red, red, red);
            }
        if (!digit) return false;
    }
    return true;
}

bool showsFrame(const Picture& shot, const Rect& frame) {
    return shot.at(frame.left, (frame.top + frame.bottom) / 2) == kGreen;
}

// The dashed outline starts at the top-right corner with a dash.
bool showsHover(const Picture& shot, const Rect& button) {
    return shot.at(button.right, button.top) == kBrightGreen;
}

// --- Pictures to put in a source folder ----------------------------------

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
}

bool writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

void putBigEndian(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void putChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    putBigEndian(png, static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    putBigEndian(png, static_cast<uint32_t>(crc32_z(0, png.data() + start, png.size() - start)));
}

// An RGBA picture of width x height whose image data stops after two rows:
// one stored deflate block that is not the last, and no more.
std::vector<uint8_t> shortPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBigEndian(header, width);
    putBigEndian(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, not interlaced
    putChunk(png, "IHDR", header);
    const size_t rows = 2 * (1 + static_cast<size_t>(width) * 4);
    std::vector<uint8_t> data = {0x78, 0x01, 0x00};  // zlib header; a stored block follows
    data.push_back(static_cast<uint8_t>(rows));
    data.push_back(static_cast<uint8_t>(rows >> 8));
    data.push_back(static_cast<uint8_t>(~rows));
    data.push_back(static_cast<uint8_t>(~rows >> 8));
    data.resize(data.size() + rows, 0);
    putChunk(png, "IDAT", data);
    putChunk(png, "IEND", {});
    return png;
}

// A complete, valid black picture of 1-bit grey pixels: a small file that
// inflates to width x height pixels.
std::vector<uint8_t> blackPng(uint32_t width, uint32_t height) {
    const std::vector<uint8_t> rows(static_cast<size_t>((width + 7) / 8) * height, 0);
    return encodePng(width, height, kPngGrey, 1, rows);
}

Picture filled(int width, int height, uint32_t pixel) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * height, pixel);
    return picture;
}

// The picture in the top-left corner of a larger one of blue.
Picture padded(const Picture& picture, int width, int height) {
    Picture larger = filled(width, height, rgb(0, 0, 255));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            larger.pixels[static_cast<size_t>(y) * width + x] = picture.at(x, y);
    return larger;
}

// What one picture file is made of.
enum class Content {
    real,           // the repository's own picture
    truncated,      // the repository's picture cut in half
    text,           // a text file
    inflatesHuge,   // 16000 x 16000 pixels, complete, in a few tens of KB
    shortData,      // claims 8000 x 8000, within the bounds, but its data stops after two rows
    onePixel,       // 1 x 1
    larger,         // 800 x 600: the repository's picture with blue right of and below it
    directory,      // a folder of that name
    fifo,           // a named pipe that no one writes to
    device,         // a symbolic link to /dev/zero
    socket,         // a Unix socket bound to that name
    symlinkLoop,    // a symbolic link to itself
    unreadable,     // the repository's picture with no read permission
};

// The three pictures in the order wel.png, mode.png, main_page.png.
constexpr const char* kPictureNames[3] = {"wel.png", "mode.png", "main_page.png"};
constexpr uint32_t kOnePixelColours[3] = {rgb(0, 0, 255), rgb(255, 255, 0), rgb(0, 255, 255)};

// Makes the file; shown is what it must draw at (0, 0), left empty (0 x 0)
// when it must draw nothing.
bool makePicture(const fs::path& path, int which, Content content, Picture& shown) {
    const std::string real = kSourceDir + "/source/" + kPictureNames[which];
    shown = Picture();
    switch (content) {
        case Content::real:
            return readPng(real, shown) && fs::copy_file(real, path);
        case Content::truncated: {
            std::vector<uint8_t> bytes = fileBytes(real);
            bytes.resize(bytes.size() / 2);
            return !bytes.empty() && writeBytes(path, bytes);
        }
        case Content::text:
            return writeBytes(path, std::vector<uint8_t>({'n', 'o', 't', ' ', 'a', ' ', 'p', 'i',
                                                          'c', 't', 'u', 'r', 'e', '\n'}));
        case Content::inflatesHuge: {
            const std::vector<uint8_t> png = blackPng(16000, 16000);
            return !png.empty() && writeBytes(path, png);
        }
        case Content::shortData:
            return writeBytes(path, shortPng(8000, 8000));
        case Content::onePixel:
            shown = filled(1, 1, kOnePixelColours[which]);
            return writePng(path.string(), shown);
        case Content::larger: {
            Picture picture;
            if (!readPng(real, picture)) return false;
            shown = padded(picture, 800, 600);
            return writePng(path.string(), shown);
        }
        case Content::directory:
            return fs::create_directory(path);
        case Content::fifo:
            return mkfifo(path.c_str(), 0644) == 0;
        case Content::device:
            return symlink("/dev/zero", path.c_str()) == 0;
        case Content::socket: {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (path.string().size() >= sizeof address.sun_path) return false;
            std::strcpy(address.sun_path, path.c_str());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const bool bound =
                fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            if (fd >= 0) close(fd);  // the socket's name stays
            return bound;
        }
        case Content::symlinkLoop:
            return symlink(path.filename().c_str(), path.c_str()) == 0;
        case Content::unreadable:
            return fs::copy_file(real, path) && chmod(path.c_str(), 0) == 0;
    }
    return false;
}

// A working directory of the test's own, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = ::testing::TempDir() + "noughts-hostile-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    fs::path path;
};

// --- The game, started and driven ------------------------------------------

// The window as the test expects it to look below what the game draws over
// it: black, with each picture that must show put at (0, 0), clipped.
class ScreenModel {
public:
    ScreenModel() : picture(filled(kWidth, kHeight, kBlack)) {}

    void put(const Picture& shown) {
        for (int y = 0; y < std::min(shown.height, picture.height); ++y)
            for (int x = 0; x < std::min(shown.width, picture.width); ++x)
                picture.pixels[static_cast<size_t>(y) * picture.width + x] = shown.at(x, y);
    }

    // A 9 x 9 grid of sample points, none on an outline, a frame, the tally
    // or (with the pointer off the board) a cell highlight.
    bool matches(const Picture& shot) const {
        return shot.width == picture.width && shot.height == picture.height &&
               matchesOnGrid(shot, picture);
    }

private:
    Picture picture;
};

// The game started in a given working directory and played through its screens.
class Game : public DrivenGame {
protected:
    // Waits for the screenshot to pass; the last one taken is in shot.
    bool waitFor(const std::function<bool(const Picture&)>& passes, int timeoutMs = kStepMs) {
        return waitUntil(timeoutMs, [&] {
            shot = server.screenshot(window);
            return passes(shot);
        });
    }

    void click(Point at) {
        server.movePointer(window, at.x, at.y);
        server.click(1);
    }

    // The first motion; then the welcome picture, or with none the window
    // still black during the pause.
    void showWelcome(const ScreenModel& model, bool pictureShows) {
        server.movePointer(window, 100, 100);
        if (pictureShows) {
            ASSERT_TRUE(waitFor([&](const Picture& s) { return model.matches(s); }))
                << "the welcome picture did not show; screenshot in " << keep(shot, "welcome");
        } else {
            sleepFor(300);  // time in which nothing may be drawn
            shot = server.screenshot(window);
            ASSERT_TRUE(shot.allBlack()) << "drawn without a welcome picture; screenshot in "
                                         << keep(shot, "welcome");
        }
    }

    // Hovers the first option once the pause is over, then presses each in
    // turn, each framed in green by the message after its press.
    void choose(std::initializer_list<Rect> options) {
        const Rect& first = *options.begin();
        server.movePointer(window, first.centreX(), first.centreY());
        ASSERT_TRUE(waitFor([&](const Picture& s) { return showsHover(s, first); }))
            << "no dashed outline on the hovered option; screenshot in "
            << keep(shot, "setup-hover");
        for (const Rect& option : options) {
            click(option.centre());
            const Rect frame = frameOf(option);
            ASSERT_TRUE(waitFor([&](const Picture& s) { return showsFrame(s, frame); }))
                << "no green frame at (" << frame.left << ", " << frame.top
                << "); screenshot in " << keep(shot, "setup-frame");
        }
    }

    // Start, then a motion off the board: the game screen's first message
    // draws the tally.
    void startPlaying() {
        click(kStart.centre());
        server.movePointer(window, kNowhere.x, kNowhere.y);
        ASSERT_TRUE(waitFor(showsTally))
            << "no tally on the game screen; screenshot in " << keep(shot, "game-tally");
    }

    // Clicks the empty cell first in kMoveOrder and waits for the game's
    // answer: the player's circle, and the computer's cross or the banner.
    // decided tells whether the banner shows after it.
    void playOneMove(bool& decided) {
        shot = server.screenshot(window);
        int cell = -1;
        for (int candidate : kMoveOrder)
            if (cell < 0 && markIn(shot, candidate) == Mark::none) cell = candidate;
        ASSERT_GE(cell, 0) << "the board is full, yet no banner; screenshot in "
                           << keep(shot, "full-board");
        const int circles = countMarks(shot, Mark::circle);
        click(kCells[cell].centre());
        ASSERT_TRUE(waitFor([&](const Picture& s) {
            return showsBanner(s) || (markIn(s, cell) == Mark::circle &&
                                      countMarks(s, Mark::cross) == circles + 1);
        })) << "no circle in cell " << cell << " with an answer; screenshot in "
            << keep(shot, "move");
        decided = showsBanner(shot);
    }

    void playUntilDecided() {
        bool decided = false;
        for (int move = 0; move < 5 && !decided; ++move) {
            playOneMove(decided);
            if (::testing::Test::HasFatalFailure()) return;
        }
        ASSERT_TRUE(decided) << "five moves and no banner; screenshot in "
                             << keep(shot, "no-banner");
    }

    Picture shot;
};

// --- Hostile pictures -------------------------------------------------------

struct HostileCase {
    const char* name;
    bool sourceFolder;        // without it, no pictures at all
    Content pictures[3];      // wel.png, mode.png, main_page.png
};

class HostilePictures : public Game, public ::testing::WithParamInterface<HostileCase> {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path.empty()) << "no scratch folder";
        const HostileCase& row = GetParam();
        if (row.sourceFolder) {
            const fs::path source = folder.path / "source";
            ASSERT_TRUE(fs::create_directory(source));
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(makePicture(source / kPictureNames[i], i, row.pictures[i], shown[i]))
                    << kPictureNames[i];
        }
        limitQuarantine();
        launch(kProgram, folder.path.string());
        if (window != 0) openedKb = program.peakMemoryKb();
    }

    // Under AddressSanitizer a freed block waits in a quarantine of 256 MB
    // before its memory is used again, so a freed picture stays resident
    // while the next load allocates. A small quarantine lets a large block go
    // at once, as without the sanitizer, and still holds ordinary objects.
    static void limitQuarantine() {
        const char* set = std::getenv("ASAN_OPTIONS");
        std::string options = set != nullptr ? set : "";
        if (options.find("quarantine_size_mb") != std::string::npos) return;
        options += options.empty() ? "quarantine_size_mb=16" : ":quarantine_size_mb=16";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
    }

    bool draws(int which) const { return shown[which].width > 0; }
    // Whether the picture covers the pixel that showsFrame reads.
    bool covers(int which, const Rect& frame) const {
        return frame.left < shown[which].width &&
               (frame.top + frame.bottom) / 2 < shown[which].height;
    }

    ScratchFolder folder;
    Picture shown[3];  // what each picture must draw; 0 x 0 for nothing
    long openedKb = 0;  // peak resident memory once the window is open, before any picture
};

// Every stage of a game is reached and drawn over whatever the window
// shows, and Escape still ends the program with status 0.
TEST_P(HostilePictures, LeaveTheGamePlayable) {
    const std::string name = GetParam().name;
    ScreenModel model;

    if (draws(0)) model.put(shown[0]);
    showWelcome(model, draws(0));
    if (HasFatalFailure()) return;

    // Hard, then Easy: Hard's frame stays where no setup picture covers it.
    choose({kHard, kEasy, kYouFirst, kCircle});
    if (HasFatalFailure()) return;
    if (draws(1)) model.put(shown[1]);
    EXPECT_TRUE(model.matches(shot)) << "the setup screen does not show what it should under "
                                        "its frames; screenshot in "
                                     << keep(shot, "hostile-" + name + "-setup");
    EXPECT_EQ(showsFrame(shot, frameOf(kHard)), !covers(1, frameOf(kHard)))
        << "the frame of the choice given up; screenshot in "
        << keep(shot, "hostile-" + name + "-setup");

    // The setup screen's frames stay where no game picture covers them.
    startPlaying();
    if (HasFatalFailure()) return;
    if (draws(2)) model.put(shown[2]);
    EXPECT_TRUE(model.matches(shot)) << "the game screen does not show what it should under "
                                        "its tally; screenshot in "
                                     << keep(shot, "hostile-" + name + "-game");
    EXPECT_EQ(showsFrame(shot, frameOf(kEasy)), !covers(2, frameOf(kEasy)))
        << "the setup screen's frame; screenshot in " << keep(shot, "hostile-" + name + "-game");

    server.movePointer(window, kRestart.centreX(), kRestart.centreY());
    EXPECT_TRUE(waitFor([](const Picture& s) { return showsHover(s, kRestart); }))
        << "no dashed outline on restart; screenshot in " << keep(shot, "hostile-restart");

    // The first move: the circle masked under the pointer, in full colour
    // once the pointer has left the cell.
    bool decided = false;
    playOneMove(decided);
    if (HasFatalFailure()) return;
    const Point top = circleTop(4);
    EXPECT_TRUE(waitFor([&](const Picture& s) { return s.at(top.x, top.y) == kMaskedGreen; }))
        << "the circle under the pointer is not masked; screenshot in " << keep(shot, "masked");
    server.movePointer(window, kNowhere.x, kNowhere.y);
    EXPECT_TRUE(waitFor([&](const Picture& s) { return s.at(top.x, top.y) == kGreen; }))
        << "the circle did not come back in full colour; screenshot in " << keep(shot, "restored");
    EXPECT_TRUE(showsTally(shot)) << "screenshot in " << keep(shot, "tally");
    keep(shot, "hostile-" + name + "-midgame");

    if (!decided) playUntilDecided();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(showsTally(shot)) << "screenshot in " << keep(shot, "tally");
    server.movePointer(window, kNextGame.centreX(), kNextGame.centreY());
    EXPECT_TRUE(waitFor([](const Picture& s) { return showsHover(s, kNextGame); }))
        << "no dashed outline on next game after the game; screenshot in "
        << keep(shot, "hostile-next-game");
    keep(shot, "hostile-" + name + "-decided");

    // What the pictures cost: the peak over what the program (and a
    // sanitizer's runtime) held with its window open and nothing loaded.
    const long peakKb = program.peakMemoryKb();
    RecordProperty("peak_memory_kb", std::to_string(peakKb));
    RecordProperty("opened_memory_kb", std::to_string(openedKb));
    EXPECT_LT(peakKb - openedKb, kPeakMemoryLimitKb)
        << "peak resident memory " << peakKb << " KiB, " << openedKb << " KiB before any picture";

    server.focus(window);
    server.tap(XK_Escape);
    expectExitWithStatusZero(kStepMs, "Escape");
}

using C = Content;
INSTANTIATE_TEST_SUITE_P(
    Cases, HostilePictures,
    ::testing::Values(
        HostileCase{"NoSourceFolder", false, {}},
        HostileCase{"EachPictureCutInHalf", true, {C::truncated, C::truncated, C::truncated}},
        HostileCase{"TextFilesNamedPng", true, {C::text, C::text, C::text}},
        HostileCase{"SmallFilesThatInflateTo16000Square", true,
                    {C::inflatesHuge, C::inflatesHuge, C::inflatesHuge}},
        HostileCase{"Claims8000SquareWithShortData", true,
                    {C::shortData, C::shortData, C::shortData}},
        HostileCase{"OnePixelPictures", true, {C::onePixel, C::onePixel, C::onePixel}},
        HostileCase{"PicturesLargerThanTheWindow", true, {C::larger, C::larger, C::larger}},
        HostileCase{"ADirectoryNamedModePng", true, {C::real, C::directory, C::real}},
        // Not regular files: each is found so without blocking, and draws nothing.
        HostileCase{"AFifoNamedModePng", true, {C::real, C::fifo, C::real}},
        HostileCase{"Fifos", true, {C::fifo, C::fifo, C::fifo}},
        HostileCase{"LinksToADevice", true, {C::device, C::device, C::device}},
        HostileCase{"Sockets", true, {C::socket, C::socket, C::socket}},
        HostileCase{"Directories", true, {C::directory, C::directory, C::directory}},
        HostileCase{"SymlinkLoops", true, {C::symlinkLoop, C::symlinkLoop, C::symlinkLoop}},
        HostileCase{"WithoutReadPermission", true,
                    {C::unreadable, C::unreadable, C::unreadable}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Ended from outside in each state of play -----------------------------

enum class State {
    blackWindow,                 // no message has come yet
    welcomePause,                // the game thread sleeps with the welcome picture up
    setupScreen,                 // an option chosen
    beforeTheFirstMove,          // the player begins; the board is empty
    beforeTheComputersFirstMove, // the computer begins; no message has come yet
    rightAfterAComputerMove,
    inTheGameOverWait,
};

struct StateCase {
    const char* name;
    State state;
};

// The game with the repository's pictures, brought to a state of play.
class InPlay : public Game {
protected:
    void SetUp() override { launch(kProgram, kSourceDir); }

    void reach(State state) {
        if (state == State::blackWindow) return;
        Picture welcome, gamePicture;
        ASSERT_TRUE(readPng(kSourceDir + "/source/wel.png", welcome));
        ASSERT_TRUE(readPng(kSourceDir + "/source/main_page.png", gamePicture));
        ScreenModel model;
        model.put(welcome);
        showWelcome(model, true);
        if (HasFatalFailure() || state == State::welcomePause) return;
        if (state == State::setupScreen) {
            choose({kEasy});
            return;
        }

        const bool computerBegins = state == State::beforeTheComputersFirstMove;
        choose({state == State::inTheGameOverWait ? kHard : kEasy,
                computerBegins ? kComputerFirst : kYouFirst, kCircle});
        if (HasFatalFailure()) return;

        model.put(gamePicture);
        if (computerBegins) {
            // Entered on the release of Start; the computer waits for the next message.
            click(kStart.centre());
            ASSERT_TRUE(waitFor([&](const Picture& s) { return model.matches(s); }))
                << "the game picture did not show; screenshot in " << keep(shot, "close-entry");
            sleepFor(200);  // time in which the computer may not move
            shot = server.screenshot(window);
            ASSERT_EQ(countMarks(shot, Mark::cross), 0)
                << "the computer moved unasked; screenshot in " << keep(shot, "close-entry");
        } else {
            startPlaying();
            if (HasFatalFailure()) return;
        }
        if (state == State::rightAfterAComputerMove) {
            bool decided = false;
            playOneMove(decided);
        }
        if (state == State::inTheGameOverWait) playUntilDecided();
    }
};

class CloseBoxInPlay : public InPlay, public ::testing::WithParamInterface<StateCase> {};

TEST_P(CloseBoxInPlay, EndsTheProgramAtOnceWithStatusZero) {
    reach(GetParam().state);
    if (HasFatalFailure()) return;
    server.sendCloseRequest(window);
    expectExitWithStatusZero(kCloseMs, "the close request");
}

INSTANTIATE_TEST_SUITE_P(
    States, CloseBoxInPlay,
    ::testing::Values(StateCase{"BeforeThePlayersFirstMove", State::beforeTheFirstMove},
                      StateCase{"BeforeTheComputersFirstMove", State::beforeTheComputersFirstMove},
                      StateCase{"RightAfterAComputerMove", State::rightAfterAComputerMove},
                      StateCase{"InTheGameOverWait", State::inTheGameOverWait}),
    [](const auto& info) { return std::string(info.param.name); });

// What ends the program from outside: its X server killed, or a signal.
struct EndingCase {
    const char* name;
    int signal;  // 0: the X server is killed
};

constexpr int kGoneMs = 1000;  // the program has ended this soon after

class EndedFromOutside : public InPlay,
                         public ::testing::WithParamInterface<std::tuple<StateCase, EndingCase>> {};

// A lost display: one line on stderr and status 1, never a hang or an abort
// (134). A signal: its default action, which for these three ends the
// program without a core (status 128 + the signal), with nothing on stderr;
// no handler of the libraries turns it into a message the game never reads.
TEST_P(EndedFromOutside, EndsTheProgramWithinASecond) {
    const auto& [stateCase, ending] = GetParam();
    reach(stateCase.state);
    if (HasFatalFailure()) return;
    const std::string display = server.displayName();
    if (ending.signal == 0)
        server.kill();
    else
        ASSERT_EQ(kill(program.id(), ending.signal), 0);
    ASSERT_TRUE(program.waitForExit(kGoneMs)) << "still running " << kGoneMs << " ms after it";
    const std::string error = program.errorOutput();
    if (ending.signal == 0) {
        EXPECT_EQ(program.status(), 1) << error;
        EXPECT_EQ(error, "noughts: lost the display " + display + "\n");
    } else {
        EXPECT_EQ(program.status(), 128 + ending.signal) << error;
        EXPECT_EQ(error, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndedFromOutside,
    ::testing::Combine(
        ::testing::Values(StateCase{"BlackWindow", State::blackWindow},
                          StateCase{"WelcomePause", State::welcomePause},
                          StateCase{"SetupScreen", State::setupScreen},
                          StateCase{"Playing", State::beforeTheFirstMove},
                          StateCase{"GameOverWait", State::inTheGameOverWait}),
        ::testing::Values(EndingCase{"XServerKilled", 0}, EndingCase{"Sigterm", SIGTERM},
                          EndingCase{"Sigint", SIGINT}, EndingCase{"Sighup", SIGHUP})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
