// The SDL2 window's accessibility on Linux over ATK and atk-bridge, without GTK: its thread, the bus, what the other threads hand over.
//
// Every ATK object lives on the accessibility thread, which runs GLib's
// default main loop; nothing else in the program uses GLib. The other
// threads hand over copies through one slot and an idle callback. The
// objects are in atspi_objects.cpp, the tree made of them in atspi_tree.cpp;
// here are ATK's root (AtkUtil) and atk-bridge's start and end.
#include "linux/atspi.h"

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "linux/atspi_libraries.h"
#include "linux/atspi_objects.h"
#include "linux/atspi_tree.h"

namespace {

using atspi::windowPlace;

// --- What the other threads hand over ----------------------------------------

enum class Bridge { Starting, On, Off };

std::mutex slotMutex;
Bridge bridge = Bridge::Off;  // Off until started, and once it cannot run or has stopped
bool described = false;       // latest holds a description not yet applied
DescriptionCopy latest;
std::vector<std::string> announcements;
bool focusChanged = false;
bool windowFocused = false;
bool keyboardMoved = false;  // keyboardFocus holds a move of the keyboard's focus
FocusPlace keyboardFocus;
bool idlePosted = false;

std::thread accessibilityThread;
// Set by the accessibility thread as it ends; stopAccessibility waits for it
// only so long.
std::condition_variable threadEnded;
bool threadDone = false;
constexpr auto kStopWait = std::chrono::milliseconds(500);
std::string applicationName, frameName;

gboolean takeSlot(gpointer);

// atk-bridge hooks ATK's signals (AtkUtil's add_global_event_listener) only
// once it knows that some client listens: from the registry's answer to its
// start, which comes some time after it, or from a client that registers
// later. Until then what the tree says leaves the program as nothing, so the
// first description waits in the slot until the hooks are in.
bool hooked = false;  // atk-bridge has hooked ATK's signals
guint (*atkAddListener)(GSignalEmissionHook, const gchar*) = nullptr;

// How long a description waits for the one that follows at once (the
// computer's opening move after a new game that a key or a screen reader
// started), so that both are said as one.
constexpr guint kJoinMs = 200;

// With slotMutex held: something waits in the slot; it is taken at once, or
// after kJoinMs when more is coming.
void postSlot(bool moreToCome = false) {
    if (bridge != Bridge::On || idlePosted) return;
    idlePosted = true;
    if (moreToCome)
        atspi::calls.g_timeout_add(kJoinMs, takeSlot, nullptr);
    else
        atspi::calls.g_idle_add(takeSlot, nullptr);
}

// --- The accessibility thread ----------------------------------------------

AtkObject* getRoot() { return atspi::treeRoot(); }
const gchar* toolkitName() { return "noughts"; }
const gchar* toolkitVersion() { return "1.0"; }

gboolean takeSlot(gpointer) {
    bool haveDescription, haveFocus, focus, haveMove;
    FocusPlace move;
    DescriptionCopy description;
    std::vector<std::string> texts;
    {
        std::lock_guard<std::mutex> lock(slotMutex);
        idlePosted = false;
        haveDescription = described;
        described = false;
        if (haveDescription) description = std::move(latest);
        texts.swap(announcements);
        haveFocus = focusChanged;
        focusChanged = false;
        focus = windowFocused;
        haveMove = keyboardMoved;
        keyboardMoved = false;
        move = keyboardFocus;
    }
    if (haveDescription) atspi::showDescription(std::move(description));
    if (haveMove) atspi::focusControl(move.serial, move.index);
    if (haveFocus) atspi::windowFocus(focus);
    // What came together is said as one: a screen reader reads the
    // notification's name when it hears of it, by then the last one's.
    std::string together;
    for (const std::string& text : texts) together += (together.empty() ? "" : " ") + text;
    if (!together.empty()) atspi::announce(together);
    return G_SOURCE_REMOVE;
}

// AtkUtil's add_global_event_listener as atk-bridge calls it: ATK's own, and
// the first time, the slot taken as soon as atk-bridge has hooked them all.
guint addListener(GSignalEmissionHook hook, const gchar* eventType) {
    const guint id = atkAddListener(hook, eventType);
    std::lock_guard<std::mutex> lock(slotMutex);
    if (!hooked) {
        hooked = true;
        if (bridge == Bridge::On) atspi::calls.g_idle_add(takeSlot, nullptr);
    }
    return id;
}

gboolean quitLoop(gpointer loop) {
    atspi::calls.g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}
GMainLoop* mainLoop = nullptr;

// Whether a bus may answer: atk-bridge would otherwise have libdbus start a
// session bus of its own ("autolaunch") where the desktop has none.
bool busConfigured() {
    for (const char* name : {"AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != 0) return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat socket {};
    return runtime != nullptr && *runtime != 0 &&
           stat((std::string(runtime) + "/bus").c_str(), &socket) == 0 && S_ISSOCK(socket.st_mode);
}

// GLib's and atk-bridge's warnings (no bus, a registry that does not
// answer) would reach stderr, which the game keeps for its own lines.
void dropLogMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void runAccessibility(bool initiallyFocused);

void accessibilityMain(bool initiallyFocused) {
    runAccessibility(initiallyFocused);
    std::lock_guard<std::mutex> lock(slotMutex);
    threadDone = true;
    threadEnded.notify_all();
}

void runAccessibility(bool initiallyFocused) {
    if (!atspi::loadAtspiCalls()) {
        std::lock_guard<std::mutex> lock(slotMutex);
        bridge = Bridge::Off;
        announcements.clear();
        return;
    }
    atspi::calls.g_log_set_default_handler(dropLogMessage, nullptr);
    atspi::registerTypes();
    auto* util = static_cast<AtkUtilClass*>(atspi::calls.g_type_class_ref(atspi::calls.atk_util_get_type()));
    util->get_root = getRoot;
    util->get_toolkit_name = toolkitName;
    util->get_toolkit_version = toolkitVersion;
    atkAddListener = util->add_global_event_listener;
    util->add_global_event_listener = addListener;
    atspi::calls.g_type_class_unref(util);
    atspi::makeTree(applicationName, frameName, initiallyFocused);
    const bool on = atspi::calls.atk_bridge_adaptor_init(nullptr, nullptr) == 0;
    {
        std::lock_guard<std::mutex> lock(slotMutex);
        if (on && bridge == Bridge::Starting) {
            bridge = Bridge::On;
            mainLoop = atspi::calls.g_main_loop_new(nullptr, FALSE);
            // Until atk-bridge hooks ATK's signals the first description waits
            // in the slot (addListener takes it).
            idlePosted = true;
            if (hooked) atspi::calls.g_idle_add(takeSlot, nullptr);
        } else {
            bridge = Bridge::Off;
            announcements.clear();
        }
    }
    if (mainLoop != nullptr) {
        atspi::calls.g_main_loop_run(mainLoop);
        atspi::calls.g_main_loop_unref(mainLoop);
        mainLoop = nullptr;
    }
    if (on) atspi::calls.atk_bridge_adaptor_cleanup();
    atspi::dropTree();
}

}  // namespace

void startAccessibility(const char* programName, int width, int height, int windowX, int windowY,
                        int scale, bool focused) {
    const char* off = std::getenv("NO_AT_BRIDGE");
    if ((off != nullptr && std::string(off) == "1") || !busConfigured()) return;
    applicationName = frameName = programName;
    windowPlace.width = width;
    windowPlace.height = height;
    windowPlace.scale = scale;
    windowPlace.left = windowX;
    windowPlace.top = windowY;
    {
        std::lock_guard<std::mutex> lock(slotMutex);
        bridge = Bridge::Starting;
    }
    accessibilityThread = std::thread(accessibilityMain, focused);
}

void accessibleWindowMoved(int windowX, int windowY) {
    windowPlace.left = windowX;
    windowPlace.top = windowY;
}

void accessibleWindowFocused(bool focused) {
    std::lock_guard<std::mutex> lock(slotMutex);
    if (bridge == Bridge::Off) return;
    focusChanged = true;
    windowFocused = focused;
    postSlot();
}

void describeAccessibleScreen(const ScreenDescription& description, FocusPlace focus, bool moreToCome) {
    std::lock_guard<std::mutex> lock(slotMutex);
    if (bridge == Bridge::Off) return;
    latest = copyOf(description);
    latest.serial = focus.serial;
    latest.focus = focus.index;
    described = true;
    if (description.announcement[0] != 0)
        announcements.emplace_back(description.announcement,
                                   strnlen(description.announcement, sizeof description.announcement));
    postSlot(moreToCome);
}

void accessibleFocusMoved(FocusPlace focus) {
    std::lock_guard<std::mutex> lock(slotMutex);
    if (bridge == Bridge::Off) return;
    keyboardMoved = true;
    keyboardFocus = focus;
    postSlot();
}

// The bus never holds the window: atk-bridge's start and end talk to it
// without a time-out (dbus_bus_register blocks for good on a bus that takes
// the connection and never answers, a stopped bus daemon for one). The
// thread is waited for only so long; one still stuck is left behind, and
// ends with the program.
void stopAccessibility() {
    if (!accessibilityThread.joinable()) return;
    std::unique_lock<std::mutex> lock(slotMutex);
    if (bridge == Bridge::On) atspi::calls.g_idle_add(quitLoop, mainLoop);
    bridge = Bridge::Off;
    if (threadEnded.wait_for(lock, kStopWait, [] { return threadDone; })) {
        lock.unlock();
        accessibilityThread.join();
    } else {
        accessibilityThread.detach();
    }
}
