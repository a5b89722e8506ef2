// The SDL2 window's accessibility on Linux over ATK and atk-bridge, without GTK: the tree, its updates, its actions.
//
// The tree on the bus, rebuilt when the screen or its set of controls
// changes and otherwise updated in place:
//   application (the program's name)
//     frame (the caption; an AtkWindow, activated with the window's focus)
//       push buttons and toggle buttons ("checked" when chosen), in reading
//       order, each with one action, "click"
//       a 3 x 3 table "Board" of cells named "row 1, column 2, nought",
//       each with the action "click", where the board's first cell comes
//       a status bar: the result, whose move it is, the tally
//       a notification: the latest announcement, made showing anew for each
// Each announcement is also the frame's "announcement" signal. The control
// acted on takes the focus; a new screen gives it to its first control.
// "click" has the window thread make the mouse messages a click at the
// control's centre makes: a motion there, the left button down, then up.
//
// Every ATK object lives on the accessibility thread, which runs GLib's
// default main loop; nothing else in the program uses GLib. The other
// threads hand over copies through one slot and an idle callback.
#include "atspi.h"

#include <atk-bridge.h>
#include <atk/atk.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// --- Copies of the description -------------------------------------------

struct ControlCopy {
    DescribedControl control;  // its strings are not kept
    std::string name;
    std::string group;
};

struct DescriptionCopy {
    int16_t screen = DescribedBlack;
    std::vector<ControlCopy> controls;
    std::string status;
};

const char* contentWord(int16_t content) {
    switch (content) {
        case CellNought: return "nought";
        case CellCross: return "cross";
        default: return "empty";
    }
}

std::string cellName(const DescribedControl& cell) {
    return "row " + std::to_string(cell.row) + ", column " + std::to_string(cell.column) + ", " +
           contentWord(cell.content);
}

// The status bar's words: "You Win! Wins 1, ties 0, losses 0", "Your move".
std::string statusOf(const ScreenDescription& description) {
    std::string status;
    auto add = [&status](const std::string& part) {
        if (part.empty()) return;
        if (!status.empty()) status += ". ";
        status += part;
    };
    add(description.result);
    add(description.toMove);
    if (description.tallyShown)
        add("Wins " + std::to_string(description.wins) + ", ties " + std::to_string(description.ties) +
            ", losses " + std::to_string(description.losses));
    return status;
}

DescriptionCopy copyOf(const ScreenDescription& description) {
    DescriptionCopy copy;
    copy.screen = description.screen;
    const int count = description.controlCount < 0 ? 0
                      : description.controlCount > kMaxDescribedControls ? kMaxDescribedControls
                                                                          : description.controlCount;
    for (int k = 0; k < count; ++k) {
        ControlCopy control;
        control.control = description.controls[k];
        control.name = control.control.kind == ControlCell
                           ? cellName(control.control)
                           : std::string(control.control.name != nullptr ? control.control.name : "");
        control.group = control.control.group != nullptr ? control.control.group : "";
        control.control.name = control.control.group = "";
        copy.controls.push_back(std::move(control));
    }
    copy.status = statusOf(description);
    return copy;
}

// --- What the other threads hand over ----------------------------------------

enum class Bridge { Starting, On, Off };

std::mutex slotMutex;
Bridge bridge = Bridge::Off;  // Off until started, and once it cannot run or has stopped
bool described = false;       // latest holds a description not yet applied
DescriptionCopy latest;
std::vector<std::string> announcements;
bool focusChanged = false;
bool windowFocused = false;
bool idlePosted = false;

std::thread accessibilityThread;
std::atomic<int> windowLeft{0}, windowTop{0};  // the client area on the screen
int windowScale = 1, windowWidth = 0, windowHeight = 0;  // set before the thread starts
std::string applicationName, frameName;

gboolean takeSlot(gpointer);

// How long after atk-bridge's start the first description is applied.
constexpr guint kFirstWordsMs = 100;

// With slotMutex held: something waits in the slot.
void postSlot() {
    if (bridge != Bridge::On || idlePosted) return;
    idlePosted = true;
    g_idle_add(takeSlot, nullptr);
}

// --- The ATK objects ------------------------------------------------------

enum class Part { Application, Frame, Button, Choice, Board, Cell, Status, Notification };

struct Node {
    Part part = Part::Application;
    std::vector<AtkObject*> children;  // owned
    DescribedControl control;          // buttons, choices, cells: where and what
    bool showing = true;
    bool focused = false;
};

struct NoughtsAccessible {
    AtkObject parent;
    Node* node;
};
struct NoughtsAccessibleClass {
    AtkObjectClass parent;
};

Node& nodeOf(gpointer object) { return *reinterpret_cast<NoughtsAccessible*>(object)->node; }

gint childCount(AtkObject* object) { return static_cast<gint>(nodeOf(object).children.size()); }

AtkObject* refChild(AtkObject* object, gint index) {
    const Node& node = nodeOf(object);
    if (index < 0 || index >= static_cast<gint>(node.children.size())) return nullptr;
    return ATK_OBJECT(g_object_ref(node.children[static_cast<size_t>(index)]));
}

gint indexInParent(AtkObject* object) {
    AtkObject* parent = atk_object_get_parent(object);
    if (parent == nullptr) return -1;
    const std::vector<AtkObject*>& siblings = nodeOf(parent).children;
    for (size_t k = 0; k < siblings.size(); ++k)
        if (siblings[k] == object) return static_cast<gint>(k);
    return -1;
}

bool acts(Part part) { return part == Part::Button || part == Part::Choice || part == Part::Cell; }

AtkStateSet* refStateSet(AtkObject* object) {
    AtkStateSet* states = atk_state_set_new();
    const Node& node = nodeOf(object);
    if (node.part == Part::Application) return states;
    const bool enabled = !acts(node.part) || node.control.enabled;
    if (enabled) {
        atk_state_set_add_state(states, ATK_STATE_ENABLED);
        atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    }
    if (node.showing) {
        atk_state_set_add_state(states, ATK_STATE_VISIBLE);
        atk_state_set_add_state(states, ATK_STATE_SHOWING);
    }
    if (node.part == Part::Frame && node.focused) atk_state_set_add_state(states, ATK_STATE_ACTIVE);
    if (acts(node.part)) {
        atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
        if (node.focused) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    }
    if (node.part == Part::Choice) {
        atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
        if (node.control.chosen) atk_state_set_add_state(states, ATK_STATE_CHECKED);
    }
    return states;
}

GObjectClass* baseParentClass = nullptr;

void finalizeAccessible(GObject* object) {
    Node* node = reinterpret_cast<NoughtsAccessible*>(object)->node;
    for (AtkObject* child : node->children) g_object_unref(child);
    delete node;
    baseParentClass->finalize(object);
}

void initAccessible(GTypeInstance* instance, gpointer) {
    reinterpret_cast<NoughtsAccessible*>(instance)->node = new Node;
}

void initAccessibleClass(gpointer classPointer, gpointer) {
    baseParentClass = G_OBJECT_CLASS(g_type_class_peek_parent(classPointer));
    G_OBJECT_CLASS(classPointer)->finalize = finalizeAccessible;
    AtkObjectClass* atkClass = ATK_OBJECT_CLASS(classPointer);
    atkClass->get_n_children = childCount;
    atkClass->ref_child = refChild;
    atkClass->get_index_in_parent = indexInParent;
    atkClass->ref_state_set = refStateSet;
}

// Where the node is on the screen, in screen pixels.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

Box boxOfControl(const DescribedControl& control) {
    return {windowLeft.load() + control.left * windowScale, windowTop.load() + control.top * windowScale,
            (control.right - control.left + 1) * windowScale,
            (control.bottom - control.top + 1) * windowScale};
}

Box screenBox(AtkObject* object) {
    const Node& node = nodeOf(object);
    const Box window{windowLeft.load(), windowTop.load(), windowWidth * windowScale,
                     windowHeight * windowScale};
    switch (node.part) {
        case Part::Button:
        case Part::Choice:
        case Part::Cell:
            return boxOfControl(node.control);
        case Part::Board: {
            if (node.children.empty()) return {window.x, window.y, 0, 0};
            const Box first = screenBox(node.children.front());
            const Box last = screenBox(node.children.back());
            return {first.x, first.y, last.x + last.width - first.x, last.y + last.height - first.y};
        }
        case Part::Frame:
            return window;
        default:  // no place of its own
            return {window.x, window.y, 0, 0};
    }
}

void getExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                AtkCoordType coordinates) {
    AtkObject* object = ATK_OBJECT(component);
    Box box = screenBox(object);
    if (coordinates == ATK_XY_WINDOW) {
        box.x -= windowLeft.load();
        box.y -= windowTop.load();
    } else if (coordinates == ATK_XY_PARENT) {
        AtkObject* parent = atk_object_get_parent(object);
        if (parent != nullptr && ATK_IS_COMPONENT(parent)) {
            const Box outer = screenBox(parent);
            box.x -= outer.x;
            box.y -= outer.y;
        }
    }
    if (x != nullptr) *x = box.x;
    if (y != nullptr) *y = box.y;
    if (width != nullptr) *width = box.width;
    if (height != nullptr) *height = box.height;
}

void focusNode(AtkObject* object);

gboolean grabFocus(AtkComponent* component) {
    focusNode(ATK_OBJECT(component));
    return TRUE;
}

void initComponent(gpointer iface, gpointer) {
    auto* component = static_cast<AtkComponentIface*>(iface);
    component->get_extents = getExtents;
    component->grab_focus = grabFocus;
}

gint actionCount(AtkAction*) { return 1; }

const gchar* actionName(AtkAction*, gint index) { return index == 0 ? "click" : nullptr; }

gboolean doAction(AtkAction* action, gint index) {
    if (index != 0) return FALSE;
    AtkObject* object = ATK_OBJECT(action);
    const DescribedControl& control = nodeOf(object).control;
    focusNode(object);
    clickForAccessibility((control.left + control.right) / 2, (control.top + control.bottom) / 2);
    return TRUE;
}

void initAction(gpointer iface, gpointer) {
    auto* action = static_cast<AtkActionIface*>(iface);
    action->get_n_actions = actionCount;
    action->get_name = actionName;
    action->get_localized_name = actionName;
    action->do_action = doAction;
}

// The board's cells, in cell order.
AtkObject* refCellAt(AtkTable* table, gint row, gint column) {
    if (row < 0 || row > 2 || column < 0 || column > 2) return nullptr;
    return refChild(ATK_OBJECT(table), row * 3 + column);
}
gint cellIndexAt(AtkTable*, gint row, gint column) {
    return row < 0 || row > 2 || column < 0 || column > 2 ? -1 : row * 3 + column;
}
gint rowOfIndex(AtkTable*, gint index) { return index >= 0 && index < 9 ? index / 3 : -1; }
gint columnOfIndex(AtkTable*, gint index) { return index >= 0 && index < 9 ? index % 3 : -1; }
gint threeLines(AtkTable*) { return 3; }
gint oneCell(AtkTable*, gint, gint) { return 1; }

void initTable(gpointer iface, gpointer) {
    auto* table = static_cast<AtkTableIface*>(iface);
    table->ref_at = refCellAt;
    table->get_index_at = cellIndexAt;
    table->get_row_at_index = rowOfIndex;
    table->get_column_at_index = columnOfIndex;
    table->get_n_rows = threeLines;
    table->get_n_columns = threeLines;
    table->get_row_extent_at = oneCell;
    table->get_column_extent_at = oneCell;
}

void initNothing(gpointer, gpointer) {}

// The types: a plain node (the application), one with a place on the screen
// (status, notification), and the frame, controls and board with their
// interfaces. All share the one instance record.
GType plainType = 0, placedType = 0, frameType = 0, controlType = 0, boardType = 0;

GType registerType(GType parent, const char* name, GClassInitFunc classInit) {
    GTypeInfo info{};
    info.class_size = sizeof(NoughtsAccessibleClass);
    info.class_init = classInit;
    info.instance_size = sizeof(NoughtsAccessible);
    info.instance_init = classInit != nullptr ? initAccessible : nullptr;
    return g_type_register_static(parent, name, &info, static_cast<GTypeFlags>(0));
}

void addInterface(GType type, GType iface, GInterfaceInitFunc init) {
    GInterfaceInfo info{};
    info.interface_init = init;
    g_type_add_interface_static(type, iface, &info);
}

void registerTypes() {
    plainType = registerType(ATK_TYPE_OBJECT, "NoughtsAccessible", initAccessibleClass);
    placedType = registerType(plainType, "NoughtsPlaced", nullptr);
    addInterface(placedType, ATK_TYPE_COMPONENT, initComponent);
    frameType = registerType(placedType, "NoughtsFrame", nullptr);
    addInterface(frameType, ATK_TYPE_WINDOW, initNothing);
    controlType = registerType(placedType, "NoughtsControl", nullptr);
    addInterface(controlType, ATK_TYPE_ACTION, initAction);
    boardType = registerType(placedType, "NoughtsBoard", nullptr);
    addInterface(boardType, ATK_TYPE_TABLE, initTable);
}

GType typeOf(Part part) {
    switch (part) {
        case Part::Application: return plainType;
        case Part::Frame: return frameType;
        case Part::Button:
        case Part::Choice:
        case Part::Cell: return controlType;
        case Part::Board: return boardType;
        default: return placedType;
    }
}

AtkRole roleOf(Part part) {
    switch (part) {
        case Part::Application: return ATK_ROLE_APPLICATION;
        case Part::Frame: return ATK_ROLE_FRAME;
        case Part::Button: return ATK_ROLE_PUSH_BUTTON;
        case Part::Choice: return ATK_ROLE_TOGGLE_BUTTON;
        case Part::Board: return ATK_ROLE_TABLE;
        case Part::Cell: return ATK_ROLE_TABLE_CELL;
        case Part::Status: return ATK_ROLE_STATUSBAR;
        default: return ATK_ROLE_NOTIFICATION;
    }
}

AtkObject* makeNode(Part part, const std::string& name, AtkObject* parent) {
    AtkObject* object = ATK_OBJECT(g_object_new(typeOf(part), nullptr));
    nodeOf(object).part = part;
    atk_object_initialize(object, nullptr);
    atk_object_set_role(object, roleOf(part));
    atk_object_set_name(object, name.c_str());
    if (parent != nullptr) {
        atk_object_set_parent(object, parent);
        nodeOf(parent).children.push_back(object);
    }
    return object;
}

// --- The tree and its updates (the accessibility thread only) ---------------

AtkObject* application = nullptr;
AtkObject* frame = nullptr;
AtkObject* board = nullptr;
AtkObject* status = nullptr;
AtkObject* notification = nullptr;
std::vector<AtkObject*> controls;  // in the description's order; cells inside the board
AtkObject* focused = nullptr;
DescriptionCopy shown;
bool haveAnnouncementSignal = false;

AtkObject* getRoot() { return application; }
const gchar* toolkitName() { return "noughts"; }
const gchar* toolkitVersion() { return "1.0"; }

void setFocus(AtkObject* object, bool on) {
    if (object == nullptr || nodeOf(object).focused == on) return;
    nodeOf(object).focused = on;
    atk_object_notify_state_change(object, ATK_STATE_FOCUSED, on);
}

// The focus moves to object (a control), and is said when the window has it.
void focusNode(AtkObject* object) {
    if (object == focused) return;
    setFocus(focused, false);
    focused = object;
    if (nodeOf(frame).focused) setFocus(focused, true);
}

bool sameControls(const DescriptionCopy& a, const DescriptionCopy& b) {
    if (a.screen != b.screen || a.controls.size() != b.controls.size()) return false;
    for (size_t k = 0; k < a.controls.size(); ++k)
        if (a.controls[k].control.kind != b.controls[k].control.kind) return false;
    return true;
}

Part partOf(int16_t kind) {
    return kind == ControlChoice ? Part::Choice : kind == ControlCell ? Part::Cell : Part::Button;
}

// Empties the frame, saying so, and fills it for description.
void rebuild(const DescriptionCopy& description) {
    Node& frameNode = nodeOf(frame);
    std::vector<AtkObject*> old;
    old.swap(frameNode.children);
    for (size_t k = old.size(); k-- > 0;)
        g_signal_emit_by_name(frame, "children-changed::remove", static_cast<guint>(k), old[k]);
    focused = nullptr;
    controls.clear();
    board = nullptr;
    for (const ControlCopy& copy : description.controls) {
        const Part part = partOf(copy.control.kind);
        AtkObject* parent = frame;
        if (part == Part::Cell) {
            if (board == nullptr) board = makeNode(Part::Board, "Board", frame);
            parent = board;
        }
        AtkObject* object = makeNode(part, copy.name, parent);
        nodeOf(object).control = copy.control;
        if (!copy.group.empty()) atk_object_set_description(object, copy.group.c_str());
        controls.push_back(object);
    }
    status = makeNode(Part::Status, description.status, frame);
    notification = makeNode(Part::Notification, "", frame);
    nodeOf(notification).showing = false;
    for (size_t k = 0; k < frameNode.children.size(); ++k)
        g_signal_emit_by_name(frame, "children-changed::add", static_cast<guint>(k),
                              frameNode.children[k]);
    for (AtkObject* object : old) {
        atk_object_set_parent(object, nullptr);
        g_object_unref(object);
    }
    if (!controls.empty()) focusNode(controls.front());
}

void setName(AtkObject* object, const std::string& name) {
    const char* now = atk_object_get_name(object);
    if (now == nullptr || name != now) atk_object_set_name(object, name.c_str());
}

void update(const DescriptionCopy& description) {
    for (size_t k = 0; k < controls.size(); ++k) {
        Node& node = nodeOf(controls[k]);
        const DescribedControl& now = description.controls[k].control;
        setName(controls[k], description.controls[k].name);
        const bool wasChosen = node.control.chosen, wasEnabled = node.control.enabled;
        node.control = now;
        if (wasChosen != now.chosen) atk_object_notify_state_change(controls[k], ATK_STATE_CHECKED, now.chosen);
        if (wasEnabled != now.enabled) {
            atk_object_notify_state_change(controls[k], ATK_STATE_ENABLED, now.enabled);
            atk_object_notify_state_change(controls[k], ATK_STATE_SENSITIVE, now.enabled);
        }
    }
    setName(status, description.status);
}

void announce(const std::string& text) {
    Node& node = nodeOf(notification);
    if (node.showing) {
        node.showing = false;
        atk_object_notify_state_change(notification, ATK_STATE_SHOWING, FALSE);
    }
    atk_object_set_name(notification, text.c_str());
    node.showing = true;
    atk_object_notify_state_change(notification, ATK_STATE_SHOWING, TRUE);
    if (haveAnnouncementSignal) g_signal_emit_by_name(frame, "announcement", text.c_str());
}

void windowFocus(bool on) {
    Node& node = nodeOf(frame);
    if (node.focused == on) return;
    node.focused = on;
    atk_object_notify_state_change(frame, ATK_STATE_ACTIVE, on);
    g_signal_emit_by_name(frame, on ? "activate" : "deactivate");
    setFocus(focused, on);
}

gboolean takeSlot(gpointer) {
    bool haveDescription, haveFocus, focus;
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
    }
    if (haveDescription) {
        if (sameControls(description, shown) && status != nullptr)
            update(description);
        else
            rebuild(description);
        shown = std::move(description);
    }
    if (haveFocus) windowFocus(focus);
    for (const std::string& text : texts) announce(text);
    return G_SOURCE_REMOVE;
}

gboolean quitLoop(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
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

void runAccessibility(bool initiallyFocused) {
    g_log_set_default_handler(dropLogMessage, nullptr);
    registerTypes();
    auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = getRoot;
    util->get_toolkit_name = toolkitName;
    util->get_toolkit_version = toolkitVersion;
    g_type_class_unref(util);
    application = makeNode(Part::Application, applicationName, nullptr);
    // AtkObject's class exists now: the signal of ATK 2.46 on.
    haveAnnouncementSignal = g_signal_lookup("announcement", ATK_TYPE_OBJECT) != 0;
    frame = makeNode(Part::Frame, frameName, application);
    nodeOf(frame).focused = initiallyFocused;
    rebuild(DescriptionCopy{});
    const bool on = atk_bridge_adaptor_init(nullptr, nullptr) == 0;
    {
        std::lock_guard<std::mutex> lock(slotMutex);
        if (on && bridge == Bridge::Starting) {
            bridge = Bridge::On;
            mainLoop = g_main_loop_new(nullptr, FALSE);
            // atk-bridge sends only the events that the registry says someone
            // listens for, and learns them from an answer that comes after its
            // start: what is said before is lost. The first description waits.
            idlePosted = true;
            g_timeout_add(kFirstWordsMs, takeSlot, nullptr);
        } else {
            bridge = Bridge::Off;
            announcements.clear();
        }
    }
    if (mainLoop != nullptr) {
        g_main_loop_run(mainLoop);
        g_main_loop_unref(mainLoop);
        mainLoop = nullptr;
    }
    if (on) atk_bridge_adaptor_cleanup();
    g_object_unref(application);
    application = frame = board = status = notification = focused = nullptr;
    controls.clear();
}

}  // namespace

void startAccessibility(const char* programName, int width, int height, int windowX, int windowY,
                        int scale, bool focused) {
    const char* off = std::getenv("NO_AT_BRIDGE");
    if ((off != nullptr && std::string(off) == "1") || !busConfigured()) return;
    applicationName = frameName = programName;
    windowWidth = width;
    windowHeight = height;
    windowScale = scale;
    windowLeft = windowX;
    windowTop = windowY;
    {
        std::lock_guard<std::mutex> lock(slotMutex);
        bridge = Bridge::Starting;
    }
    accessibilityThread = std::thread(runAccessibility, focused);
}

void accessibleWindowMoved(int windowX, int windowY) {
    windowLeft = windowX;
    windowTop = windowY;
}

void accessibleWindowFocused(bool focused) {
    std::lock_guard<std::mutex> lock(slotMutex);
    if (bridge == Bridge::Off) return;
    focusChanged = true;
    windowFocused = focused;
    postSlot();
}

void describeAccessibleScreen(const ScreenDescription& description) {
    std::lock_guard<std::mutex> lock(slotMutex);
    if (bridge == Bridge::Off) return;
    latest = copyOf(description);
    described = true;
    if (description.announcement[0] != 0)
        announcements.emplace_back(description.announcement,
                                   strnlen(description.announcement, sizeof description.announcement));
    postSlot();
}

void stopAccessibility() {
    if (!accessibilityThread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(slotMutex);
        if (bridge == Bridge::On) g_idle_add(quitLoop, mainLoop);
        bridge = Bridge::Off;
    }
    accessibilityThread.join();
}
