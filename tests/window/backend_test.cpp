// The SDL backend under Xvfb through the probe: the messages it makes, its queue, its presents.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "x_harness.h"

namespace {

const std::string kProbe = DRIVEN_PROGRAM;
const std::string kSourceDir = SOURCE_DIR;

constexpr int kStartMs = 10000;
constexpr int kLineMs = 3000;

// One line of the probe's output, as the message it printed.
struct Message {
    unsigned kind = 0;
    int x = 0, y = 0, keyCode = 0, scanCode = 0;
    int ctrl = 0, shift = 0, left = 0, middle = 0, right = 0, extended = 0, previousDown = 0;
    int wheel = 0;
};

bool parse(const std::string& line, Message& m) {
    return std::sscanf(line.c_str(), "%x %d %d %d %d %d %d %d %d %d %d %d %d", &m.kind, &m.x, &m.y,
                       &m.keyCode, &m.scanCode, &m.ctrl, &m.shift, &m.left, &m.middle, &m.right,
                       &m.extended, &m.previousDown, &m.wheel) == 13;
}

constexpr unsigned kKeyDown = 0x100, kKeyUp = 0x101, kMove = 0x200, kLeftDown = 0x201,
                   kLeftUp = 0x202, kRightDown = 0x204, kRightUp = 0x205, kMiddleDown = 0x207,
                   kMiddleUp = 0x208, kWheel = 0x20A;

// The probe on a private display, its window focused, the pointer at (50, 60)
// in it and the motions' messages already read.
class Backend : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.start()) GTEST_SKIP() << server.failure();
        server.parkPointer();
        ASSERT_TRUE(probe.start(kProbe, kSourceDir, server.displayName(), {"PROBE_UNDESCRIBED=1"}));
        ASSERT_TRUE(probe.waitForLine("open", kStartMs)) << probe.errorOutput();
        window = server.findWindow("window_probe", kStartMs);
        ASSERT_NE(window, 0u);
        server.focus(window);
        // X sends the keyboard's state right behind the crossing into the window,
        // and SDL then takes the server's present state for its own: a key the
        // test pressed before SDL got that far would come down twice. So the
        // pointer enters a pixel off and moves on; that second motion's message
        // comes after SDL has read the state.
        server.movePointer(window, 51, 60);
        Message m;
        ASSERT_TRUE(next(m));
        ASSERT_EQ(m.kind, kMove);
        server.movePointer(window, 50, 60);
        ASSERT_TRUE(next(m));
        ASSERT_EQ(m.kind, kMove);
        ASSERT_EQ(m.x, 50);
    }

    // The next message line, skipping the probe's answers to commands.
    bool next(Message& m) {
        std::string line;
        while (probe.readLine(line, kLineMs))
            if (parse(line, m)) return true;
        return false;
    }

    uint32_t centre() { return server.screenshot(window).at(287, 350); }
    uint32_t top() { return server.screenshot(window).at(287, 100); }

    XServer server;
    Process probe;
    Window window = 0;
};

struct Expected {
    unsigned kind;
    int x, y;
    int left, middle, right;
    int wheel;
};

struct MouseCase {
    const char* name;
    std::function<void(XServer&, Window)> act;
    std::vector<Expected> messages;
};

TEST_F(Backend, TurnsMouseEventsIntoWindowsMessages) {
    const std::vector<MouseCase> cases = {
        {"motion",
         [](XServer& s, Window w) { s.movePointer(w, 10, 20); },
         {{kMove, 10, 20, 0, 0, 0, 0}}},
        {"left click",
         [](XServer& s, Window) { s.click(1); },
         {{kLeftDown, 10, 20, 1, 0, 0, 0}, {kLeftUp, 10, 20, 0, 0, 0, 0}}},
        {"middle click",
         [](XServer& s, Window) { s.click(2); },
         {{kMiddleDown, 10, 20, 0, 1, 0, 0}, {kMiddleUp, 10, 20, 0, 0, 0, 0}}},
        {"right click",
         [](XServer& s, Window) { s.click(3); },
         {{kRightDown, 10, 20, 0, 0, 1, 0}, {kRightUp, 10, 20, 0, 0, 0, 0}}},
        {"quick second click: no double-click kind",
         [](XServer& s, Window) {
             s.click(1);
             s.click(1);
         },
         {{kLeftDown, 10, 20, 1, 0, 0, 0},
          {kLeftUp, 10, 20, 0, 0, 0, 0},
          {kLeftDown, 10, 20, 1, 0, 0, 0},
          {kLeftUp, 10, 20, 0, 0, 0, 0}}},
        {"drag with the left button",
         [](XServer& s, Window w) {
             s.button(1, true);
             s.movePointer(w, 300, 400);
             s.button(1, false);
         },
         {{kLeftDown, 10, 20, 1, 0, 0, 0},
          {kMove, 300, 400, 1, 0, 0, 0},
          {kLeftUp, 300, 400, 0, 0, 0, 0}}},
        {"wheel a notch away and back",
         [](XServer& s, Window) {
             s.click(4);
             s.click(5);
         },
         {{kWheel, 300, 400, 0, 0, 0, 120}, {kWheel, 300, 400, 0, 0, 0, -120}}},
        {"a pointer that leaves the window and comes back: nothing while outside",
         [](XServer& s, Window w) {
             s.movePointer(w, -20, 500);
             s.movePointer(w, 600, 10);
             s.movePointer(w, 30, 40);
         },
         {{kMove, 30, 40, 0, 0, 0, 0}}},
        {"a drag out of the window and back: nothing while outside",
         [](XServer& s, Window w) {
             s.button(1, true);
             s.movePointer(w, 700, 300);
             s.movePointer(w, 300, -50);
             s.movePointer(w, 200, 100);
             s.button(1, false);
         },
         {{kLeftDown, 30, 40, 1, 0, 0, 0},
          {kMove, 200, 100, 1, 0, 0, 0},
          {kLeftUp, 200, 100, 0, 0, 0, 0}}},
        {"a drag released outside: the release is not seen; the window's own edge is",
         [](XServer& s, Window w) {
             s.button(1, true);
             s.movePointer(w, 573, 500);
             s.button(1, false);
             s.movePointer(w, 100, 467);
             s.movePointer(w, 100, 60);
         },
         {{kLeftDown, 200, 100, 1, 0, 0, 0},
          {kMove, 100, 467, 0, 0, 0, 0},
          {kMove, 100, 60, 0, 0, 0, 0}}},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(server, window);
        for (const Expected& e : c.messages) {
            Message m;
            ASSERT_TRUE(next(m));
            EXPECT_EQ(m.kind, e.kind);
            EXPECT_EQ(m.x, e.x);
            EXPECT_EQ(m.y, e.y);
            EXPECT_EQ(m.left, e.left);
            EXPECT_EQ(m.middle, e.middle);
            EXPECT_EQ(m.right, e.right);
            EXPECT_EQ(m.wheel, e.wheel);
        }
    }
}

struct KeyCase {
    unsigned long keysym;
    int keyCode;
    int scanCode;
    int extended;
};

TEST_F(Backend, TurnsKeysIntoVirtualKeyCodesWithThePointerPosition) {
    const KeyCase cases[] = {
        {XK_a, 0x41, 0x1E, 0},     {XK_z, 0x5A, 0x2C, 0},       {XK_1, 0x31, 0x02, 0},
        {XK_0, 0x30, 0x0B, 0},     {XK_Return, 13, 0x1C, 0},    {XK_space, 32, 0x39, 0},
        {XK_Tab, 9, 0x0F, 0},      {XK_BackSpace, 8, 0x0E, 0},  {XK_Left, 37, 0x4B, 1},
        {XK_Up, 38, 0x48, 1},      {XK_Right, 39, 0x4D, 1},     {XK_Down, 40, 0x50, 1},
        {XK_F1, 112, 0x3B, 0},     {XK_F12, 123, 0x58, 0},      {XK_Shift_L, 16, 0x2A, 0},
        {XK_Shift_R, 16, 0x36, 0}, {XK_Control_L, 17, 0x1D, 0}, {XK_Control_R, 17, 0x1D, 1},
        {XK_Alt_L, 18, 0x38, 0},   {XK_Insert, 45, 0x52, 1},    {XK_Delete, 46, 0x53, 1},
        {XK_Home, 36, 0x47, 1},    {XK_End, 35, 0x4F, 1},       {XK_Prior, 33, 0x49, 1},
        {XK_Next, 34, 0x51, 1},    {XK_KP_Add, 0x6B, 0x4E, 0},  {XK_KP_Enter, 13, 0x1C, 1},
        {XK_minus, 0xBD, 0x0C, 0}, {XK_slash, 0xBF, 0x35, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string("keysym ") + std::to_string(c.keysym));
        server.tap(c.keysym);
        for (unsigned kind : {kKeyDown, kKeyUp}) {
            Message m;
            ASSERT_TRUE(next(m));
            EXPECT_EQ(m.kind, kind);
            EXPECT_EQ(m.keyCode, c.keyCode);
            EXPECT_EQ(m.scanCode, c.scanCode);
            EXPECT_EQ(m.extended, c.extended);
            EXPECT_EQ(m.previousDown, kind == kKeyUp ? 1 : 0);
            EXPECT_EQ(m.x, 50);  // the last pointer position
            EXPECT_EQ(m.y, 60);
        }
    }
}

struct ModifierCase {
    const char* name;
    unsigned long modifier;
    int ctrl, shift;
};

// Alt combinations are ordinary key-downs and key-ups too.
TEST_F(Backend, ReportsModifiersAndKeepsAltCombinationsOrdinaryKeys) {
    const ModifierCase cases[] = {
        {"shift", XK_Shift_L, 0, 1}, {"ctrl", XK_Control_L, 1, 0}, {"alt", XK_Alt_L, 0, 0}};
    for (const ModifierCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.key(c.modifier, true);
        server.tap(XK_a);
        server.key(c.modifier, false);
        std::vector<Message> got(4);
        for (Message& m : got) ASSERT_TRUE(next(m));
        EXPECT_EQ(got[0].kind, kKeyDown);
        EXPECT_EQ(got[1].kind, kKeyDown);
        EXPECT_EQ(got[1].keyCode, 'A');
        EXPECT_EQ(got[1].ctrl, c.ctrl);
        EXPECT_EQ(got[1].shift, c.shift);
        EXPECT_EQ(got[2].kind, kKeyUp);
        EXPECT_EQ(got[2].keyCode, 'A');
        EXPECT_EQ(got[3].kind, kKeyUp);
    }
}

// X's auto-repeat of a held key is a release and a press at one server time.
// SDL 2.26 (X11_KeyRepeat in its X11 events) takes a release whose next
// event is a press of the same key less than 2 ms later for that: it drops
// the release and the press comes as a repeat. Two taps of Space whose
// release and press are that close are therefore one press held (and the
// keyboard layer ignores a repeated Space); 2 ms apart they are two taps. The
// events carry the server times written in, and are sent while the probe is
// stopped, so that SDL reads them all at once and has the press in hand as
// it takes the release, whatever the machine's load (sent to a running
// probe, SDL at times took the release before the press had come, and kept it).
struct TwoTapsCase {
    int gapMs;  // from the first tap's release to the second tap's press
    bool oneHeldPress;
};

TEST_F(Backend, TakesASecondTapOfAKeyWithinTwoMillisecondsForAutoRepeat) {
    const TwoTapsCase cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    Display* display = server.display();
    const unsigned keycode = server.keycodeOf(XK_space);
    Time time = 100000;
    for (const TwoTapsCase& c : cases) {
        SCOPED_TRACE("taps " + std::to_string(c.gapMs) + " ms apart");
        const auto send = [&](bool press, Time at) {
            XEvent event{};
            event.xkey.type = press ? KeyPress : KeyRelease;
            event.xkey.display = display;
            event.xkey.window = window;
            event.xkey.root = DefaultRootWindow(display);
            event.xkey.time = at;
            event.xkey.keycode = keycode;
            event.xkey.same_screen = True;
            XSendEvent(display, window, False, press ? KeyPressMask : KeyReleaseMask, &event);
        };
        ASSERT_EQ(kill(probe.id(), SIGSTOP), 0);
        siginfo_t stopped{};  // every thread of it stopped
        ASSERT_EQ(waitid(P_PID, static_cast<id_t>(probe.id()), &stopped, WSTOPPED), 0);
        send(true, time);
        send(false, time + 40);
        send(true, time + 40 + c.gapMs);
        send(false, time + 80 + c.gapMs);
        XSync(display, False);
        ASSERT_EQ(kill(probe.id(), SIGCONT), 0);
        time += 1000;
        const std::vector<std::pair<unsigned, int>> expected =
            c.oneHeldPress
                ? std::vector<std::pair<unsigned, int>>{{kKeyDown, 0}, {kKeyDown, 1}, {kKeyUp, 1}}
                : std::vector<std::pair<unsigned, int>>{
                      {kKeyDown, 0}, {kKeyUp, 1}, {kKeyDown, 0}, {kKeyUp, 1}};
        for (const auto& [kind, previousDown] : expected) {
            Message m;
            ASSERT_TRUE(next(m));
            EXPECT_EQ(m.kind, kind);
            EXPECT_EQ(m.keyCode, 32);
            EXPECT_EQ(m.previousDown, previousDown);
        }
    }
    // Nothing more came of them: the next message is this key's.
    server.tap(XK_a);
    Message m;
    ASSERT_TRUE(next(m));
    EXPECT_EQ(m.keyCode, 'A');
}

TEST_F(Backend, RepeatsAHeldKeyAsKeyDownsWithPreviousDownSet) {
    XKeyboardControl control;
    control.auto_repeat_mode = AutoRepeatModeOn;
    XChangeKeyboardControl(server.display(), KBAutoRepeatMode, &control);
    // Held until two repeats have come, however long X's delay and the
    // machine take; then released.
    server.key(XK_a, true);
    std::vector<Message> got;
    Message m;
    while (got.size() < 3 && next(m)) got.push_back(m);
    server.key(XK_a, false);
    while (next(m)) {
        got.push_back(m);
        if (m.kind == kKeyUp) break;
    }
    ASSERT_GE(got.size(), 3u) << "no repeats";
    EXPECT_EQ(got.front().kind, kKeyDown);
    EXPECT_EQ(got.front().previousDown, 0);
    for (size_t i = 1; i + 1 < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, kKeyDown);
        EXPECT_EQ(got[i].previousDown, 1);
    }
    EXPECT_EQ(got.back().kind, kKeyUp);
}

TEST_F(Backend, GivesEveryMotionItsOwnMessage) {
    constexpr int kMotions = 150;
    for (int i = 1; i <= kMotions; ++i) {
        server.movePointer(window, 100 + i, 200 + i / 2);
        sleepFor(1);  // a quick mouse's pace, not a wait for anything
    }
    for (int i = 1; i <= kMotions; ++i) {
        Message m;
        ASSERT_TRUE(next(m)) << "motion " << i;
        ASSERT_EQ(m.kind, kMove);
        ASSERT_EQ(m.x, 100 + i);
        ASSERT_EQ(m.y, 200 + i / 2);
    }
}

// While the game thread sleeps the queue keeps the first 63 messages and
// loses the rest.
TEST_F(Backend, HoldsSixtyThreeMessagesAndLosesTheRest) {
    server.tap(XK_s);  // the probe sleeps 1500 ms on the key-down
    Message m;
    ASSERT_TRUE(next(m));
    ASSERT_EQ(m.keyCode, 'S');
    for (int x = 1; x <= 100; ++x) server.movePointer(window, x, 300);
    ASSERT_TRUE(probe.waitForLine("awake", kLineMs));
    ASSERT_TRUE(next(m));
    EXPECT_EQ(m.kind, kKeyUp);
    for (int x = 1; x <= 62; ++x) {
        ASSERT_TRUE(next(m));
        ASSERT_EQ(m.kind, kMove);
        ASSERT_EQ(m.x, x);
    }
    server.tap(XK_m);
    ASSERT_TRUE(next(m));
    EXPECT_EQ(m.kind, kKeyDown) << "motion to x = " << m.x << " was kept";
    EXPECT_EQ(m.keyCode, 'M');
}

// Drawing shows without a batch; inside one nothing shows until endBatch,
// which shows the whole picture, even when another batch begins at once.
TEST_F(Backend, PresentsNothingInsideABatchAndAllAtItsEnd) {
    const uint32_t red = rgb(170, 0, 0), green = rgb(0, 170, 0), blue = rgb(0, 0, 170),
                   yellow = rgb(255, 255, 0);
    server.tap(XK_f);
    ASSERT_TRUE(probe.waitForLine("filled", kLineMs));
    EXPECT_TRUE(waitUntil(1000, [&] { return centre() == red; }));

    server.tap(XK_b);
    ASSERT_TRUE(probe.waitForLine("batch", kLineMs));
    EXPECT_EQ(centre(), red);
    sleepFor(300);  // time in which nothing may show
    EXPECT_EQ(centre(), red) << "a present inside the batch";
    server.tap(XK_e);
    ASSERT_TRUE(probe.waitForLine("ended", kLineMs));
    EXPECT_TRUE(waitUntil(1000, [&] { return centre() == green; }));

    server.tap(XK_d);
    ASSERT_TRUE(probe.waitForLine("second", kLineMs));
    EXPECT_TRUE(waitUntil(400, [&] { return centre() == blue; })) << "the first batch did not show";
    EXPECT_EQ(top(), blue) << "the second batch showed before its end";
    server.tap(XK_e);
    ASSERT_TRUE(probe.waitForLine("ended", kLineMs));
    EXPECT_TRUE(waitUntil(1000, [&] { return top() == yellow; }));
    EXPECT_EQ(centre(), blue);
}

TEST_F(Backend, CloseWindowReturnsAndTheProgramEndsWithStatusZero) {
    server.tap(XK_Escape);
    ASSERT_TRUE(probe.waitForLine("closed", kLineMs));
    ASSERT_TRUE(probe.waitForExit(2000));
    EXPECT_EQ(probe.status(), 0) << probe.errorOutput();
}

}  // namespace
