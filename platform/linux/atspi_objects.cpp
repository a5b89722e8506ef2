// The ATK objects of the window's accessibility: one GObject type per kind, their states, places, actions and the board's table.
//
// The types: a plain node (the application), one with a place on the screen
// (status, notification), and the frame, controls and board with their
// interfaces. All share the one instance record, which holds a Node.
// "click" has the window thread make the mouse messages a click at the
// control's centre makes (clickForAccessibility, atspi.h).
#include "linux/atspi_objects.h"

#include "linux/atspi.h"
#include "linux/atspi_tree.h"

namespace atspi {

// Implements the accessible objects that a screen reader queries through ATK. registerTypes has to
// run first, once the library calls are loaded; makeNode then builds the objects and hangs them
// under their parents, whose child lists own them. ATK calls back through the function tables
// filled here, and the callbacks answer from the object's Node, or from its ATK name for text.
// Screen positions combine a control's rectangle in game pixels with windowPlace, whose left and
// top the window's side may change meanwhile. Focus and click requests go through
// focusFromScreenReader before anything else changes.
WindowPlace windowPlace;

namespace {

struct NoughtsAccessible {
    // Has to be the first member, because GObject and ATK treat a pointer to this record as a
    // pointer to its AtkObject.
    AtkObject parent;
    Node* node;
};
struct NoughtsAccessibleClass {
    AtkObjectClass parent;
};

}  // namespace

// Casts without a check, so the object has to be of a type registered here. An interface pointer
// such as AtkTable* works too, since it is the same address as the instance.
Node& nodeOf(gpointer object) { return *reinterpret_cast<NoughtsAccessible*>(object)->node; }

namespace {

gint childCount(AtkObject* object) { return static_cast<gint>(nodeOf(object).children.size()); }

AtkObject* refChild(AtkObject* object, gint index) {
    const Node& node = nodeOf(object);
    if (index < 0 || index >= static_cast<gint>(node.children.size())) return nullptr;
    // The caller gets a reference of its own to release. The parentheses keep GLib's g_object_ref
    // macro from expanding on the member's name.
    return asAtkObject((calls.g_object_ref)(node.children[static_cast<size_t>(index)]));
}

gint indexInParent(AtkObject* object) {
    AtkObject* parent = calls.atk_object_get_parent(object);
    if (parent == nullptr) return -1;
    const std::vector<AtkObject*>& siblings = nodeOf(parent).children;
    for (size_t k = 0; k < siblings.size(); ++k)
        if (siblings[k] == object) return static_cast<gint>(k);
    return -1;
}

// The parts that can be focused and clicked. typeOf gives these same three controlType, the one
// type with the action interface, so the two have to change together.
bool acts(Part part) { return part == Part::Button || part == Part::Choice || part == Part::Cell; }

AtkAttributeSet* withAttribute(AtkAttributeSet* set, const char* name, gint value) {
    // The record and its strings come from GLib's allocator because the receiver of the set frees
    // them through GLib.
    auto* attribute = static_cast<AtkAttribute*>(calls.g_malloc(sizeof(AtkAttribute)));
    attribute->name = calls.g_strdup_printf("%s", name);
    attribute->value = calls.g_strdup_printf("%d", static_cast<int>(value));
    return calls.g_slist_prepend(set, attribute);
}

// An option's place in its row, 1-based, as the object attributes that a
// web page's controls give ("posinset", "setsize"), for clients that read
// them rather than count the panel's children.
AtkAttributeSet* attributesOf(AtkObject* object) {
    const Node& node = nodeOf(object);
    AtkObject* parent = calls.atk_object_get_parent(object);
    const gint index = indexInParent(object);
    if (node.defunct || node.part != Part::Choice || parent == nullptr || index < 0) return nullptr;
    // For the second of three options, setsize is 3 and posinset is 1 + 1 = 2.
    AtkAttributeSet* set = withAttribute(nullptr, "setsize", childCount(parent));
    return withAttribute(set, "posinset", index + 1);
}

AtkStateSet* refStateSet(AtkObject* object) {
    AtkStateSet* states = calls.atk_state_set_new();
    const Node& node = nodeOf(object);
    if (node.defunct) {
        calls.atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    if (node.part == Part::Application) return states;
    const bool enabled = !acts(node.part) || node.control.enabled;
    if (enabled) {
        calls.atk_state_set_add_state(states, ATK_STATE_ENABLED);
        calls.atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    }
    if (node.showing) {
        calls.atk_state_set_add_state(states, ATK_STATE_VISIBLE);
        calls.atk_state_set_add_state(states, ATK_STATE_SHOWING);
    }
    // The focused flag has two meanings: the active window on a frame, the keyboard focus on a
    // control.
    if (node.part == Part::Frame && node.focused) calls.atk_state_set_add_state(states, ATK_STATE_ACTIVE);
    if (acts(node.part)) {
        calls.atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
        if (node.focused) calls.atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    }
    if (node.part == Part::Choice) {
        calls.atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
        if (node.control.chosen) calls.atk_state_set_add_state(states, ATK_STATE_CHECKED);
    }
    return states;
}

GObjectClass* baseParentClass = nullptr;

void finalizeAccessible(GObject* object) {
    Node* node = reinterpret_cast<NoughtsAccessible*>(object)->node;
    // Gives up the references that makeNode stored in the list; a child that someone else still
    // holds lives on.
    for (AtkObject* child : node->children) calls.g_object_unref(child);
    delete node;
    baseParentClass->finalize(object);
}

void initAccessible(GTypeInstance* instance, gpointer) {
    reinterpret_cast<NoughtsAccessible*>(instance)->node = new Node;
}

void initAccessibleClass(gpointer classPointer, gpointer) {
    baseParentClass = static_cast<GObjectClass*>(calls.g_type_class_peek_parent(classPointer));
    static_cast<GObjectClass*>(classPointer)->finalize = finalizeAccessible;
    AtkObjectClass* atkClass = static_cast<AtkObjectClass*>(classPointer);
    atkClass->get_n_children = childCount;
    atkClass->ref_child = refChild;
    atkClass->get_index_in_parent = indexInParent;
    atkClass->ref_state_set = refStateSet;
    atkClass->get_attributes = attributesOf;
}

// Where the node is on the screen, in screen pixels.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// Right and bottom are inclusive, hence the + 1. With the window at x = 100 and scale 2, a control
// from 10 to 29 starts at 100 + 10 * 2 = 120 and is (29 - 10 + 1) * 2 = 40 wide.
Box boxOfControl(const DescribedControl& control) {
    const int scale = windowPlace.scale;
    return {windowPlace.left.load() + control.left * scale, windowPlace.top.load() + control.top * scale,
            (control.right - control.left + 1) * scale, (control.bottom - control.top + 1) * scale};
}

Box screenBox(AtkObject* object) {
    const Node& node = nodeOf(object);
    const Box window{windowPlace.left.load(), windowPlace.top.load(), windowPlace.width * windowPlace.scale,
                     windowPlace.height * windowPlace.scale};
    switch (node.part) {
        case Part::Button:
        case Part::Choice:
        case Part::Cell:
            return boxOfControl(node.control);
        case Part::Group:
        case Part::Board: {
            if (node.children.empty()) return {window.x, window.y, 0, 0};
            // Spans from the first child's top left corner to the last one's bottom right. That
            // covers them all only while the children are in reading order, as with cells 0 and 8
            // of a full board.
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
    AtkObject* object = asAtkObject(component);
    Box box = screenBox(object);
    if (coordinates == ATK_XY_WINDOW) {
        box.x -= windowPlace.left.load();
        box.y -= windowPlace.top.load();
    } else if (coordinates == ATK_XY_PARENT) {
        AtkObject* parent = calls.atk_object_get_parent(object);
        // A parent without the component interface, such as the application, has no origin to
        // subtract, so the box stays in screen pixels.
        if (parent != nullptr && calls.g_type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(parent), calls.atk_component_get_type())) {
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

// A control of the screen shown takes the focus, the keyboard's too.
gboolean grabFocus(AtkComponent* component) {
    AtkObject* object = asAtkObject(component);
    const Node& node = nodeOf(object);
    // The order matters: focusFromScreenReader is asked only about a live control, and nothing
    // below runs when it refuses.
    if (node.defunct || !acts(node.part) || !focusFromScreenReader(node.serial, node.index)) return FALSE;
    focusNode(object);
    focusMovedForAccessibility();
    return TRUE;
}

void initComponent(gpointer iface, gpointer) {
    auto* component = static_cast<AtkComponentIface*>(iface);
    component->get_extents = getExtents;
    component->grab_focus = grabFocus;
}

gint actionCount(AtkAction*) { return 1; }

const gchar* actionName(AtkAction*, gint index) { return index == 0 ? "click" : nullptr; }

// The click of a control of the screen shown; one of a screen that has gone
// does nothing.
gboolean doAction(AtkAction* action, gint index) {
    if (index != 0) return FALSE;
    AtkObject* object = asAtkObject(action);
    const Node& node = nodeOf(object);
    // Needs no acts check as in grabFocus, because only controlType has this interface and typeOf
    // gives it just to parts that act.
    if (node.defunct || !focusFromScreenReader(node.serial, node.index)) return FALSE;
    focusNode(object);
    focusMovedForAccessibility();
    const DescribedControl& control = node.control;
    // The centre in game pixels: left 10 and right 29 give 39 / 2 = 19. The window thread makes
    // the click later, so TRUE means that it was handed over, not that it has taken effect.
    clickForAccessibility(node.serial, (control.left + control.right) / 2, (control.top + control.bottom) / 2);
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
    // Row 2, column 1 is child 2 * 3 + 1 = 7. refChild checks the index against the real list, so
    // a board with fewer children gives null.
    return refChild(asAtkObject(table), row * 3 + column);
}
gint cellIndexAt(AtkTable*, gint row, gint column) {
    return row < 0 || row > 2 || column < 0 || column > 2 ? -1 : row * 3 + column;
}
// Undoes cellIndexAt together with columnOfIndex: index 7 is row 7 / 3 = 2, column 7 % 3 = 1.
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

// The status bar's and the notification's words as text: their name.
const char* textOf(AtkText* text) {
    // The string belongs to the ATK object and may go when the name changes, so the callers here
    // use it at once and keep no pointer.
    const char* name = calls.atk_object_get_name(asAtkObject(text));
    return name != nullptr ? name : "";
}

gint characterCount(AtkText* text) { return static_cast<gint>(calls.g_utf8_strlen(textOf(text), -1)); }

// Characters start to end (-1: to the end), clipped to the text, in a new string.
gchar* textBetween(AtkText* text, gint start, gint end) {
    const char* words = textOf(text);
    const gint count = characterCount(text);
    // The end is settled first because the start is clipped against it. In a text of 4 characters,
    // 6 to -1 becomes 4 to 4, which gives an empty string rather than null.
    if (end < 0 || end > count) end = count;
    if (start < 0) start = 0;
    if (start > end) start = end;
    // Offsets count characters, but a UTF-8 character may take several bytes. The pointers turn
    // them into byte positions, and their difference is the byte length that g_strndup expects.
    const char* from = calls.g_utf8_offset_to_pointer(words, start);
    const char* to = calls.g_utf8_offset_to_pointer(words, end);
    return calls.g_strndup(from, static_cast<gsize>(to - from));
}

// The whole text is one line, one sentence and one paragraph, whatever the boundary asked for.
gchar* textAround(AtkText* text, gint, AtkTextBoundary, gint* start, gint* end) {
    *start = 0;
    *end = characterCount(text);
    return textBetween(text, 0, -1);
}

gunichar characterAt(AtkText* text, gint offset) {
    if (offset < 0 || offset >= characterCount(text)) return 0;
    return calls.g_utf8_get_char(calls.g_utf8_offset_to_pointer(textOf(text), offset));
}

gint noCaret(AtkText*) { return 0; }

void initText(gpointer iface, gpointer) {
    auto* text = static_cast<AtkTextIface*>(iface);
    text->get_text = textBetween;
    text->get_character_count = characterCount;
    text->get_character_at_offset = characterAt;
    text->get_text_at_offset = textAround;
    // Before and after give the same answer as at, so a client that steps by word or line gets the
    // whole text again.
    text->get_text_before_offset = textAround;
    text->get_text_after_offset = textAround;
    text->get_caret_offset = noCaret;
}

// AtkWindow brings signals and has no functions to fill in; the frame only has to carry the
// interface.
void initNothing(gpointer, gpointer) {}

GType plainType = 0, placedType = 0, frameType = 0, controlType = 0, boardType = 0, textType = 0;

GType registerType(GType parent, const char* name, GClassInitFunc classInit) {
    GTypeInfo info{};
    info.class_size = sizeof(NoughtsAccessibleClass);
    // Only NoughtsAccessible passes a classInit; the derived types inherit its functions. Running
    // it for one of them would point baseParentClass at NoughtsAccessible itself, and
    // finalizeAccessible would then call itself without end.
    info.class_init = classInit;
    info.instance_size = sizeof(NoughtsAccessible);
    // GObject runs the instance initialisers of all ancestors, so a second one on a derived type
    // would overwrite the first Node pointer and leak that Node.
    info.instance_init = classInit != nullptr ? initAccessible : nullptr;
    return calls.g_type_register_static(parent, name, &info, static_cast<GTypeFlags>(0));
}

void addInterface(GType type, GType iface, GInterfaceInitFunc init) {
    GInterfaceInfo info{};
    info.interface_init = init;
    calls.g_type_add_interface_static(type, iface, &info);
}

GType typeOf(Part part) {
    switch (part) {
        case Part::Application: return plainType;
        case Part::Frame: return frameType;
        case Part::Button:
        case Part::Choice:
        case Part::Cell: return controlType;
        case Part::Board: return boardType;
        case Part::Status:
        case Part::Notification: return textType;
        default: return placedType;
    }
}

AtkRole roleOf(Part part) {
    switch (part) {
        case Part::Application: return ATK_ROLE_APPLICATION;
        case Part::Frame: return ATK_ROLE_FRAME;
        case Part::Button: return ATK_ROLE_PUSH_BUTTON;
        case Part::Choice: return ATK_ROLE_RADIO_BUTTON;
        case Part::Group: return ATK_ROLE_PANEL;
        case Part::Board: return ATK_ROLE_TABLE;
        case Part::Cell: return ATK_ROLE_TABLE_CELL;
        case Part::Status: return ATK_ROLE_STATUSBAR;
        default: return ATK_ROLE_NOTIFICATION;
    }
}

}  // namespace

// Each parent type comes before the types derived from it, since its number is needed to register
// them. Interfaces are added before any object is made, because GLib refuses them once the class
// is initialised.
void registerTypes() {
    plainType = registerType(calls.atk_object_get_type(), "NoughtsAccessible", initAccessibleClass);
    placedType = registerType(plainType, "NoughtsPlaced", nullptr);
    addInterface(placedType, calls.atk_component_get_type(), initComponent);
    frameType = registerType(placedType, "NoughtsFrame", nullptr);
    addInterface(frameType, calls.atk_window_get_type(), initNothing);
    controlType = registerType(placedType, "NoughtsControl", nullptr);
    addInterface(controlType, calls.atk_action_get_type(), initAction);
    boardType = registerType(placedType, "NoughtsBoard", nullptr);
    addInterface(boardType, calls.atk_table_get_type(), initTable);
    textType = registerType(placedType, "NoughtsText", nullptr);
    addInterface(textType, calls.atk_text_get_type(), initText);
}

AtkObject* makeNode(Part part, const std::string& name, AtkObject* parent) {
    AtkObject* object = asAtkObject(calls.g_object_new(typeOf(part), nullptr));
    // Set before the ATK calls below, so that whatever asks the object while they run finds its
    // real part.
    nodeOf(object).part = part;
    calls.atk_object_initialize(object, nullptr);
    calls.atk_object_set_role(object, roleOf(part));
    calls.atk_object_set_name(object, name.c_str());
    if (parent != nullptr) {
        calls.atk_object_set_parent(object, parent);
        // The list takes over the reference that g_object_new returned, and finalizeAccessible
        // releases it. Without a parent, that reference is the caller's to release.
        nodeOf(parent).children.push_back(object);
    }
    return object;
}

}  // namespace atspi
