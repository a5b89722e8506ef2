// Soak test: long random message streams through the whole program, its invariants checked after every message.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/program.h"
#include "layout.h"
#include "support.h"

// The messages are made one at a time: the wait hook, called once the
// previous message has been handled in full, checks the window and the game's
// records against a model of the screens kept from the messages sent, then
// queues the next message, aimed at what the model says is on screen. A run
// of the program ends when it quits by its close buttons, or when its share
// of messages is spent and the backend hands out Escape presses.
//
// NOUGHTS_SOAK_MESSAGES sets the number of messages (50000 by default),
// NOUGHTS_SOAK_SEED the seed (printed either way).

namespace {

using namespace layout;

// The setup screen's options as [field][value - 1].
enum Field { FieldMark, FieldDifficulty, FieldTurn };
// The rows must keep the order of Field and the columns the order of the values, since
// setupMessage, framePoint and target index by both. Difficulty 2, for example, is
// kOptions[FieldDifficulty][1], which is kHard.
constexpr Rect kOptions[3][2] = {{kCircle, kCross}, {kEasy, kHard}, {kYouFirst, kComputerFirst}};

// Where the program draws over its pictures: outlines and frames, the board,
// the tally and the band of the banner.
std::vector<Rect> drawnOver() {
    // choosePoints drops the grid points that fall in these rectangles. Anything new the program
    // draws over a picture has to be added here, or checkPicture will take it for a wrong picture.
    std::vector<Rect> drawn;
    for (const Rect& r : kSetupButtons) drawn.push_back(r.grown(3));
    for (const Rect& r : {kBack, kGameClose, kRestart, kNextGame}) drawn.push_back(r.grown(3));
    drawn.push_back(kBoard.grown(2));
    for (const Rect& r : kTally) drawn.push_back(r.grown(2));
    // The full width of the rows 190 to 280, the same rows in which the banner's magenta pixels
    // are counted.
    drawn.push_back({0, 190, kWidth - 1, 280});
    return drawn;
}

const uint32_t kCircleColors[] = {kGreen, kMaskedGreen};  // plain, under the highlight
const uint32_t kCrossColors[] = {kRed, kMaskedRed};

// A window-sized picture's pixel.
uint32_t at(const std::vector<uint32_t>& picture, Point p) { return picture[p.y * kWidth + p.x]; }

bool isOneOf(uint32_t color, const uint32_t (&colors)[2]) {
    return color == colors[0] || color == colors[1];
}

// A pixel of the cell highlight that no mark reaches: its top-left corner.
constexpr Point highlightCorner(int cell) { return {highlightOf(cell).left, highlightOf(cell).top}; }

// The frame around a chosen option: its top edge's middle.
constexpr Point framePoint(int field, int value) {
    // The value must be 1 or 2; Unset has no rectangle and must not be passed.
    const Rect frame = frameOf(kOptions[field][value - 1]);
    return {frame.left + 51, frame.top};
}

// Compares the first word of each line with the key, which therefore has to include the colon, as
// in "VmRSS:". Returns -1 when the file cannot be read or has no such line.
long statusKilobytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string name;
    long value = 0;
    while (status >> name) {
        if (name == key) {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

// An unset or empty variable gives the fallback. Text that does not start with a number gives 0,
// as strtol does.
long envNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

// Kept apart from the model's screen because the picture lags behind it: after the first message
// the next screen is the setup screen, but the window still shows the welcome picture.
enum class Shows { Black, Welcome, Setup, Game };

// Control runs through the wait hook: run starts the program, and at each wait onWait passes the
// finished message to handled, which moves the model on, then lets checkPicture compare the window
// and queues the next message. loadPictures and choosePoints must come first, since the checks
// read what they fill in. The model, the tally and the budget start afresh with each run; the
// random generator, the statistics and the failure flag carry on through them.
class Soak {
public:
    Soak(uint64_t seed, long messages) : random_(seed), total_(messages) {}

    bool loadPictures() {
        welcome_ = picturePixels(".\\source\\wel.png");
        setup_ = picturePixels(".\\source\\mode.png");
        game_ = picturePixels(".\\source\\main_page.png");
        const size_t size = size_t{kWidth} * kHeight;
        // The pictures are indexed by pixel without a bounds check later on, so a missing or
        // differently sized one has to be caught here.
        return welcome_.size() == size && setup_.size() == size && game_.size() == size;
    }

    // The pixels the program never draws over, on a grid; the pictures must
    // differ there, and show no mark or frame colour where those are looked for.
    void choosePoints() {
        const std::vector<Rect> drawnRects = drawnOver();
        for (int y = 3; y < kHeight; y += 11)
            for (int x = 2; x < kWidth; x += 13) {
                bool drawn = false;
                for (const Rect& r : drawnRects) drawn = drawn || r.holds(x, y);
                // Stored as an index into the pixel array; checkPicture gets the coordinates back
                // as p % kWidth and p / kWidth.
                if (!drawn) points_.push_back(y * kWidth + x);
            }
        // Counts the chosen points at which two pictures differ. With more than 20 for each pair,
        // black included, one picture cannot pass for another.
        auto differing = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
            int n = 0;
            for (int p : points_) n += a[p] != b[p];
            return n;
        };
        const std::vector<uint32_t> black(size_t{kWidth} * kHeight, 0);
        EXPECT_GT(differing(welcome_, setup_), 20);
        EXPECT_GT(differing(welcome_, game_), 20);
        EXPECT_GT(differing(setup_, game_), 20);
        EXPECT_GT(differing(black, setup_), 20);
        EXPECT_GT(differing(black, game_), 20);
        EXPECT_GT(differing(black, welcome_), 20);
        for (int cell = 0; cell < 9; ++cell) {
            // A mark is recognised by the colour of a single pixel. If the picture itself had a
            // mark colour there, plain or darkened by the highlight, an empty cell would look
            // taken.
            for (Point p : {circleTop(cell), crossStart(cell)})
                for (uint32_t c : {at(game_, p), at(game_, p) & kGrey})
                    EXPECT_FALSE(isOneOf(c, kCircleColors) || isOneOf(c, kCrossColors)) << "cell " << cell;
            // The highlight shows as the picture's colour masked with kGrey, so the mask must
            // change this pixel or a highlighted cell would look like a plain one.
            const Point corner = highlightCorner(cell);
            EXPECT_NE(at(game_, corner), at(game_, corner) & kGrey) << "cell " << cell;
        }
        for (int field = 0; field < 3; ++field)
            for (int value = 1; value <= 2; ++value)
                EXPECT_NE(at(setup_, framePoint(field, value)), kGreen);
    }

    // One run of the whole program on at most budget messages.
    void run(long budget) {
        // The program runs many times in one process, so its globals and the model have to go back
        // to their starting state together.
        resetGameGlobals();
        model_ = Model();
        tally_ = {0, 0, 0};
        budget_ = budget;
        pending_ = false;
        firstWait_ = true;
        headlessOnWait([this] { onWait(); });

        const int status = runProgram();
        ++runs_;
        // Still pending with an empty queue means the program took the message and ended without
        // waiting again, so onWait never followed it. That is right only after a close button: the
        // press sets the model to ScreenQuit, and the message after it ends the loop.
        if (pending_ && headlessQueued() == 0) {
            pending_ = false;
            // The program ended on a message of ours: it must have been told to quit.
            if (!(model_.screen == ScreenQuit && !model_.inGame)) fail("the program ended unasked");
        }
        EXPECT_EQ(status, 0);
        EXPECT_LE(headlessRunOut(), 2) << "Escape did not end the program";
        EXPECT_EQ(headlessCounters().windowsClosed, 1);
        headlessReset();
    }

    bool failed() const { return failed_; }
    // Counts messages that were followed by another wait. The one a run ends on is left out.
    long sent() const { return consumed_; }

    void report(double seconds) {
        std::printf("soak: %ld messages in %d runs, %.1f s; %ld games played, %ld decided: "
                    "%ld won, %ld lost, %ld tied; %ld restarted after the end, %ld during play; "
                    "%ld times back\n",
                    consumed_, runs_, seconds, gamesEntered_, decided_[0] + decided_[1] + decided_[2],
                    decided_[0], decided_[1], decided_[2], restartsAfter_, restartsDuring_, backs_);
        std::printf("soak: VmRSS %ld kB after 10%% of the messages, %ld kB at the end; VmHWM %ld kB\n",
                    rssEarly_, statusKilobytes("VmRSS:"), statusKilobytes("VmHWM:"));
    }

private:
    // What the program does with the next message, as far as the test knows it.
    struct Model {
        Screen screen = ScreenWelcome;  // the screen loop's, between game-screen calls
        bool inGame = false;            // inside a game-screen call
        bool over = false;              // in its wait after a decided game
        int16_t settings[3] = {Unset, Unset, Unset};  // by Field
        // Who began the current game. Restart uses it again and the next game swaps it, whatever
        // turn has become meanwhile.
        int16_t firstMover = Unset;
        // Whose move the model expects next. It is back at the player by the end of a message the
        // computer answers, as the answer comes within the same message.
        int16_t turn = Unset;
        Shows shows = Shows::Black;
        int hovered = kNoCell;          // the highlighted cell during a game
        int pointerX = 0, pointerY = 0;  // the last mouse message's, which key messages carry
        int16_t framed[3] = {Unset, Unset, Unset};  // the frames drawn for the last setup message
        // The frames are compared only once the setup screen has handled a message and framed
        // holds what it drew.
        bool setupDrew = false;
    };

    void fail(const std::string& what) {
        // Only the first failure is reported, because after it the model and the program have
        // parted and later mismatches say nothing new. The flag also keeps onWait from queuing
        // more, so the run winds down.
        if (failed_) return;
        failed_ = true;
        const InputMessage& m = last_;
        ADD_FAILURE() << what << "\n  after message " << consumed_ << " (kind 0x" << std::hex << m.kind
                      << std::dec << " at " << m.x << ", " << m.y << ", key " << int(m.keyCode)
                      << "), run " << runs_ + 1 << "; board " << boardText() << "; tally "
                      << scoreBoard.wins << "/" << scoreBoard.losses << "/" << scoreBoard.ties
                      << ", expected " << tally_.wins << "/" << tally_.losses << "/" << tally_.ties;
    }

    static std::string boardText() {
        std::string text;
        // An empty board reads as nine dots, which is the text the checks for a cleared board
        // compare with. A value outside 0 to 2 shows as a question mark.
        for (int i = 0; i < 9; ++i) text += ".OX?"[cellAt(i) >= 0 && cellAt(i) <= 2 ? cellAt(i) : 3];
        return text;
    }

    // Whatever is not a circle counts as a cross, Unset too, so the answer means something only
    // once the mark has been chosen.
    Mark humanMark() const { return model_.settings[FieldMark] == MarkCircle ? MarkCircle : MarkCross; }
    Mark computerMark() const { return humanMark() == MarkCircle ? MarkCross : MarkCircle; }

    // A winning outcome has the same value as the winner's mark, so comparing it with the player's
    // mark tells a win from a loss. The step is +1 when a game is decided and -1 when a restart
    // takes it back: a won game makes the tally 1/0/0, restarting it 0/0/0.
    void count(Outcome outcome, int by) {
        int16_t* counter = outcome == OutcomeTie ? &tally_.ties
                           : outcome == humanMark() ? &tally_.wins
                                                    : &tally_.losses;
        *counter = static_cast<int16_t>(*counter + by);
    }

    void onWait() {
        if (headlessQueued() > 63) fail("more messages queued than the window's queue holds");
        for (int i = 0; i < 9; ++i)
            if (cellAt(i) != MarkNone && cellAt(i) != MarkCircle && cellAt(i) != MarkCross)
                fail("the board holds a value that is no mark");
        if (firstWait_) {
            firstWait_ = false;
            // Seeding rand from the soak's own generator makes what the program draws from it
            // repeat under the same soak seed.
            std::srand(static_cast<unsigned>(random_()));  // after the program's own seeding
            // No message has been handled yet, so the window must still be black.
            checkPicture();
        } else if (headlessRunOut() > 0) {
            return;  // the program is on its way out
        } else if (pending_) {
            // The message was queued at the last wait. An empty queue now shows that the program
            // has taken it and finished with it.
            if (headlessQueued() != 0) fail("the program waited again before taking its message");
            pending_ = false;
            ++consumed_;
            // With fewer than 10 messages in total this is never reached, and the report shows -1.
            if (consumed_ == total_ / 10) rssEarly_ = statusKilobytes("VmRSS:");
            // The model has to move on before the picture is checked, since the window already
            // shows the effect of this message.
            handled(last_);
            checkPicture();
        }
        // Once nothing more is queued, the backend runs out of messages and its Escape presses end
        // the program.
        if (failed_ || budget_ <= 0) return;
        last_ = nextMessage();
        headlessQueue(last_);
        pending_ = true;
        --budget_;
    }

    // The model follows the message the program has just handled, and checks
    // what that message did to the board and the tally.
    void handled(const InputMessage& m) {
        const bool press = m.kind == WM_LBUTTONDOWN;
        // Key messages get random coordinates from nextMessage as well. They must not move the
        // pointer, which stays where the last mouse message put it.
        if (m.kind != WM_KEYDOWN && m.kind != WM_KEYUP) {
            model_.pointerX = m.x;
            model_.pointerY = m.y;
        }
        // A copy, because gameMessage swaps another board into the global for a moment.
        Board now = board;
        // Tested before the screen, which stays at ScreenGame for as long as the game lasts.
        if (model_.inGame) {
            gameMessage(m, press, now);
        } else if (model_.screen == ScreenQuit) {
            fail("the program went on after it was told to quit");
        } else if (model_.screen == ScreenWelcome) {
            model_.shows = Shows::Welcome;
            model_.screen = ScreenSetup;
            model_.setupDrew = false;
        } else if (model_.screen == ScreenSetup) {
            setupMessage(m, press);
        } else if (model_.screen == ScreenGame) {
            // The message that enters the game screen serves only the quit tests.
            model_.inGame = true;
            model_.over = false;
            model_.firstMover = model_.settings[FieldTurn];
            // Even when the computer begins, the board must still be empty after this message; its
            // first mark is expected with the next one.
            model_.turn = model_.firstMover;
            model_.shows = Shows::Game;
            model_.hovered = kNoCell;
            ++gamesEntered_;
            if (boardText() != ".........") fail("a game began on a board that is not empty");
            int magenta = 0;
            for (int y = 190; y <= 280; ++y)
                for (int x = 0; x < kWidth; ++x) magenta += windowPixel(x, y) == kMagenta;
            if (magenta != 0) fail("a new game shows a banner");
        }
        if (scoreBoard.wins != tally_.wins || scoreBoard.losses != tally_.losses ||
            scoreBoard.ties != tally_.ties)
            fail("the tally is not the games decided less those restarted after the end");
        // Must come last: gameMessage compares the board after a message with this copy from
        // before it.
        before_ = board;
    }

    void setupMessage(const InputMessage& m, bool press) {
        model_.shows = Shows::Setup;
        model_.setupDrew = true;
        // Copied before the press is applied, because a choice is framed only from the next
        // message on. Pressing kHard with nothing chosen sets the difficulty to 2 while framed
        // stays Unset until then.
        for (int f = 0; f < 3; ++f) model_.framed[f] = model_.settings[f];
        if (!press) return;
        for (int f = 0; f < 3; ++f)
            for (int v = 1; v <= 2; ++v)
                if (kOptions[f][v - 1].holds(m.x, m.y)) model_.settings[f] = static_cast<int16_t>(v);
        if (kSetupClose.holds(m.x, m.y)) model_.screen = ScreenQuit;
        // Start leads to the game only with all three settings made; otherwise the press changes
        // nothing.
        const bool chosen = model_.settings[0] != Unset && model_.settings[1] != Unset &&
                            model_.settings[2] != Unset;
        if (kStart.holds(m.x, m.y) && chosen) model_.screen = ScreenGame;
    }

    void leaveGame(Screen next) {
        model_.inGame = false;
        model_.screen = next;
        // On quitting, the board may keep the marks of the last game, so it is checked only when
        // another screen follows. The expected picture is left alone, as the game's stays in the
        // window until the next message.
        if (next != ScreenQuit && boardText() != ".........") fail("the board was not cleared");
    }

    // Back forgets more than the other ways out: the settings and the tally start over and the
    // window goes black, while a restart or a next game keeps the mark, the difficulty and the
    // tally.
    void goBack() {
        ++backs_;
        leaveGame(ScreenSetup);
        model_.shows = Shows::Black;
        model_.setupDrew = false;
        for (int16_t& setting : model_.settings) setting = Unset;
        tally_ = {0, 0, 0};
    }

    // Works out from the board before the message what should stand on it now, and compares that
    // with now, the board the program left. A decided game takes the first branch, where only a
    // left press on one of four buttons has an effect.
    void gameMessage(const InputMessage& m, bool press, const Board& now) {
        const int cell = cellUnder(m.x, m.y);
        if (model_.over) {
            if (!press) {
            } else if (kBack.holds(m.x, m.y)) {
                goBack();
            } else if (kNextGame.holds(m.x, m.y)) {
                // The players take turns at beginning: after a game the player began, the computer
                // begins the next.
                model_.settings[FieldTurn] = model_.firstMover == TurnHuman ? TurnComputer : TurnHuman;
                leaveGame(ScreenGame);
            } else if (kRestart.holds(m.x, m.y)) {
                ++restartsAfter_;
                // Restarting a decided game takes its result out of the tally again, using the
                // outcome remembered when it ended.
                count(decidedOutcome_, -1);
                model_.settings[FieldTurn] = model_.firstMover;
                leaveGame(ScreenGame);
            } else if (kGameClose.holds(m.x, m.y)) {
                leaveGame(ScreenQuit);
            }
            // Still in the game means no button was hit, so the board must be the same byte for
            // byte.
            if (model_.inGame && std::memcmp(&now, &before_, sizeof now) != 0)
                fail("the board changed after the game was decided");
            return;
        }

        // The highlight follows the pointer, then the player's move and the
        // computer's answer while the game is open.
        model_.hovered = cellUnder(model_.pointerX, model_.pointerY);
        Board expected = before_;
        bool computerDue = false;
        // The player's mark is expected only in the player's turn and on an empty cell; a press on
        // a taken cell changes nothing and gets no answer.
        if (model_.turn == TurnHuman && press && cell != kNoCell &&
            expected.cells[cell / 3][cell % 3] == MarkNone) {
            expected.cells[cell / 3][cell % 3] = humanMark();
            model_.turn = TurnComputer;
        }
        // Reached after a move by the player, and also at the first message of a game the computer
        // begins.
        if (model_.turn == TurnComputer) {
            // findOutcome looks at the global board, so the expected one is put in its place for
            // the call and the real one put back afterwards.
            const Board saved = board;
            board = expected;
            // A move that decides the game gets no answer, so the computer is due only while the
            // outcome is still open.
            computerDue = findOutcome() == OutcomeOpen;
            board = saved;
            if (computerDue) model_.turn = TurnHuman;
        }

        // These presses leave before the marks are compared, as they clear the board or end the
        // game. A press on kNextGame is not among them: during play it does nothing.
        if (press && kBack.holds(m.x, m.y)) return goBack();
        if (press && kRestart.holds(m.x, m.y)) {
            ++restartsDuring_;
            model_.settings[FieldTurn] = model_.firstMover;
            return leaveGame(ScreenGame);
        }
        if (press && kGameClose.holds(m.x, m.y)) return leaveGame(ScreenQuit);

        int answers = 0;
        for (int i = 0; i < 9; ++i) {
            // The expected board already holds the player's new mark, so any further mark must be
            // the computer's. If the player opens in cell 4, one mark is expected there and
            // exactly one more elsewhere.
            const Mark was = expected.cells[i / 3][i % 3];
            const Mark is = now.cells[i / 3][i % 3];
            if (was != MarkNone && is != was) fail("a mark on the board changed or went missing");
            if (was == MarkNone && is != MarkNone) {
                ++answers;
                if (is != computerMark()) fail("a new mark is not the computer's");
            }
        }
        if (answers != (computerDue ? 1 : 0))
            fail(computerDue ? "the computer did not answer once" : "a mark appeared out of turn");

        const Outcome outcome = findOutcome();
        if (outcome != OutcomeOpen) {
            // From here on messages are checked by the branch for decided games, which also leaves
            // hovered alone: the highlight must stay on the cell it had at the deciding message.
            model_.over = true;
            decidedOutcome_ = outcome;
            count(outcome, +1);
            // The index follows the order won, lost, tied.
            ++decided_[outcome == OutcomeTie ? 2 : outcome == humanMark() ? 0 : 1];
            int magenta = 0;
            for (int y = 190; y <= 280; ++y)
                for (int x = 0; x < kWidth; ++x) magenta += windowPixel(x, y) == kMagenta;
            if (magenta < 100) fail("a decided game shows no banner");
        }
    }

    // The window against the model: the picture behind it, the marks, the frames.
    void checkPicture() {
        const std::vector<uint32_t>* picture = nullptr;
        switch (model_.shows) {
            case Shows::Black: break;
            case Shows::Welcome: picture = &welcome_; break;
            case Shows::Setup: picture = &setup_; break;
            case Shows::Game: picture = &game_; break;
        }
        const std::vector<uint32_t>& window = headlessWindow().pixels;
        for (int p : points_)
            if (window[p] != (picture != nullptr ? (*picture)[p] : 0)) {
                fail("the window does not show the expected picture at (" + std::to_string(p % kWidth) +
                     ", " + std::to_string(p / kWidth) + ")");
                break;
            }
        if (model_.inGame) {
            for (int cell = 0; cell < 9; ++cell) {
                const Point top = circleTop(cell), start = crossStart(cell);
                const bool circle = isOneOf(windowPixel(top.x, top.y), kCircleColors);
                const bool cross = isOneOf(windowPixel(start.x, start.y), kCrossColors);
                // Compared in both directions, so a mark missing on screen fails as well as one
                // the board does not have.
                if (circle != (cellAt(cell) == MarkCircle) || cross != (cellAt(cell) == MarkCross))
                    fail("cell " + std::to_string(cell) + " on screen does not match the board");
                const Point corner = highlightCorner(cell);
                const uint32_t art = at(game_, corner);
                if (windowPixel(corner.x, corner.y) != (cell == model_.hovered ? art & kGrey : art))
                    fail("cell " + std::to_string(cell) + (cell == model_.hovered ? " is not highlighted"
                                                                                 : " is highlighted"));
            }
        }
        if (model_.shows == Shows::Setup && model_.setupDrew) {
            for (int f = 0; f < 3; ++f)
                for (int v = 1; v <= 2; ++v) {
                    const Point frame = framePoint(f, v);
                    // At most one option per setting may be framed, and none while the setting is
                    // Unset.
                    if ((windowPixel(frame.x, frame.y) == kGreen) != (model_.framed[f] == v))
                        fail("the frames do not match the settings");
                }
        }
    }

    // Aimed at what the screen offers: presses fall on options, cells and
    // buttons often enough that whole games are played.
    InputMessage nextMessage() {
        InputMessage m;
        const int kind = pick(100);
        // The thresholds add up to shares of 100: 30 moves, 30 left presses, 8 left releases, 10
        // for the other buttons, 4 wheel turns and 18 keys. A draw of 45, for example, is a left
        // press.
        m.kind = kind < 30   ? WM_MOUSEMOVE
                 : kind < 60 ? WM_LBUTTONDOWN
                 : kind < 68 ? WM_LBUTTONUP
                 : kind < 71 ? WM_RBUTTONDOWN
                 : kind < 74 ? WM_RBUTTONUP
                 : kind < 76 ? WM_MBUTTONDOWN
                 : kind < 78 ? WM_MBUTTONUP
                 : kind < 82 ? WM_MOUSEWHEEL
                 : kind < 91 ? WM_KEYDOWN
                             : WM_KEYUP;
        int x, y;
        // Of 100 messages about 70 aim at a target, 20 anywhere in the window, 5 at x from -40 to
        // 613 and y from -40 to 507, and 5 anywhere in the 16-bit range.
        const int where = pick(100);
        if (where < 70) {
            const Rect r = target();
            // The +1 makes the right and bottom edges reachable, as they belong to the rectangle.
            x = r.left + pick(r.right - r.left + 1);
            y = r.top + pick(r.bottom - r.top + 1);
        } else if (where < 90) {
            x = pick(kWidth);
            y = pick(kHeight);
        } else if (where < 95) {
            x = pick(654) - 40;
            y = pick(548) - 40;
        } else {
            x = pick(65536) - 32768;
            y = pick(65536) - 32768;
        }
        m.x = static_cast<int16_t>(x);
        m.y = static_cast<int16_t>(y);
        if (m.kind == WM_KEYDOWN || m.kind == WM_KEYUP) {
            // Escape would end the program, which the model does not follow and run would report
            // as an ending nobody asked for.
            do m.keyCode = static_cast<uint8_t>(pick(256));
            while (m.keyCode == VK_ESCAPE);
            m.scanCode = static_cast<uint8_t>(pick(256));
        }
        if (m.kind == WM_MOUSEWHEEL) m.wheel = static_cast<int16_t>((pick(7) - 3) * 120);
        // The flags are drawn independently of the kind, so a left press may claim that no button
        // is down. The model ignores them, and so the program's behaviour must not depend on them.
        const int flags = pick(128);
        m.ctrl = flags & 1;
        m.shift = flags & 2;
        m.leftButton = flags & 4;
        m.middleButton = flags & 8;
        m.rightButton = flags & 16;
        m.extended = flags & 32;
        m.previousDown = flags & 64;
        return m;
    }

    // A rectangle worth pointing at, weighted by screen.
    Rect target() {
        if (!model_.inGame && model_.screen == ScreenSetup) {
            // The options share 600 of 752 draws, start gets 150 and close 2, so that most visits
            // lead to a game. A draw of 350 gives field 350 / 200 = 1 and option 350 / 100 % 2 =
            // 1, which is kHard.
            const int n = pick(752);
            if (n < 600) return kOptions[n / 200][(n / 100) % 2];
            if (n < 750) return kStart;
            return kSetupClose;
        }
        if (model_.inGame && !model_.over) {
            // Each cell gets 100 of 934 draws, so games are mostly played to the end, and close
            // gets a single one.
            const int n = pick(934);
            if (n < 900) return kCells[n / 100];
            if (n < 915) return kRestart;
            if (n < 925) return kNextGame;
            if (n < 933) return kBack;
            return kGameClose;
        }
        if (model_.inGame) {
            const int n = pick(446);
            if (n < 100) return kNextGame;
            if (n < 160) return kRestart;
            if (n < 175) return kBack;
            if (n < 176) return kGameClose;
            // The 270 draws from 176 to 445 give 30 to each of the nine cells; presses there must
            // leave the decided game unchanged.
            return kCells[(n - 176) / 30];
        }
        return {0, 0, 573, 467};
    }

    // Gives 0 to n - 1, so n must be at least 1. The standard leaves the distribution's method to
    // the library, so a seed repeats the same messages only with the same standard library.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::mt19937_64 random_;
    long total_;
    std::vector<uint32_t> welcome_, setup_, game_;
    std::vector<int> points_;

    Model model_;
    ScoreBoard tally_ = {0, 0, 0};
    // The board as the previous message left it.
    Board before_ = {};
    Outcome decidedOutcome_ = OutcomeOpen;
    InputMessage last_;
    long budget_ = 0;
    // True from queuing a message until the wait that shows it was handled.
    bool pending_ = false;
    bool firstWait_ = true;
    bool failed_ = false;

    long consumed_ = 0;
    int runs_ = 0;
    long gamesEntered_ = 0;
    long decided_[3] = {0, 0, 0};  // won, lost, tied
    long restartsAfter_ = 0;
    long restartsDuring_ = 0;
    long backs_ = 0;
    long rssEarly_ = -1;
};

TEST(Soak, RandomMessagesKeepTheGameConsistent) {
    const long messages = envNumber("NOUGHTS_SOAK_MESSAGES", 50000);
    const uint64_t seed = static_cast<uint64_t>(envNumber("NOUGHTS_SOAK_SEED", std::random_device{}()));
    std::printf("soak: seed %llu (NOUGHTS_SOAK_SEED=%llu repeats it), %ld messages\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed), messages);
    // Flushed at once so that the seed is on record even if the program crashes later.
    std::fflush(stdout);
    RecordProperty("seed", std::to_string(seed));

    Soak soak(seed, messages);
    ASSERT_TRUE(soak.loadPictures()) << "the pictures in source/ are missing; run from the repository root";
    soak.choosePoints();

    // The lengths of the runs come from a generator of their own, also started from the seed, so
    // they repeat with it and take nothing from the message stream.
    std::mt19937 chunks(static_cast<unsigned>(seed));
    const auto start = std::chrono::steady_clock::now();
    while (soak.sent() < messages && !soak.failed()) {
        const long left = messages - soak.sent();
        // A share is between 1000 and 5999 messages, cut to what is left. A run that quits early
        // uses less, and the loop starts another until the total is reached or a check fails.
        soak.run(std::min(left, 1000 + static_cast<long>(chunks() % 5000)));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    soak.report(seconds);
    EXPECT_FALSE(soak.failed()) << "seed " << seed;
}

}  // namespace
