// The window's accessible tree: the frame's children built and kept up to date from them, the focus and the announcements.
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
#include "linux/atspi_tree.h"

#include "linux/atspi_objects.h"
#include "access/screen_description.h"

namespace atspi {

// --- The tree and its updates ----------------------------------------------

namespace {

AtkObject* application = nullptr;
AtkObject* frame = nullptr;
AtkObject* board = nullptr;
AtkObject* status = nullptr;
AtkObject* notification = nullptr;
std::vector<AtkObject*> controls;  // in the description's order; cells inside the board
AtkObject* focused = nullptr;
DescriptionCopy shown;
bool haveAnnouncementSignal = false;
std::string lastSaid;  // the notification's words, kept when the tree is rebuilt

void setFocus(AtkObject* object, bool on) {
    if (object == nullptr || nodeOf(object).focused == on) return;
    nodeOf(object).focused = on;
    calls.atk_object_notify_state_change(object, ATK_STATE_FOCUSED, on);
}

}  // namespace

void focusNode(AtkObject* object) {
    if (object == focused) return;
    setFocus(focused, false);
    focused = object;
    if (nodeOf(frame).focused) setFocus(focused, true);
}

namespace {

// A status with nothing to read (the setup screen's) still has a name.
std::string statusName(const std::string& words) { return words.empty() ? "Noughts & Crosses" : words; }

Part partOf(int16_t kind) {
    return kind == ControlChoice ? Part::Choice : kind == ControlCell ? Part::Cell : Part::Button;
}

// The object and those inside it answer nothing from now on: a screen
// reader's call on them fails, and their actions do nothing.
void makeDefunct(AtkObject* object) {
    Node& node = nodeOf(object);
    if (node.part == Part::Status || node.part == Part::Notification) return;
    for (AtkObject* child : node.children) makeDefunct(child);
    if (node.defunct) return;
    node.defunct = true;
    node.focused = false;
    calls.atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
}

// Empties the frame, saying so, and fills it for description.
void rebuild(const DescriptionCopy& description) {
    Node& frameNode = nodeOf(frame);
    std::vector<AtkObject*> old;
    old.swap(frameNode.children);
    for (size_t k = old.size(); k-- > 0;)
        calls.g_signal_emit_by_name(frame, "children-changed::remove", static_cast<guint>(k), old[k]);
    for (AtkObject* object : old) makeDefunct(object);
    focused = nullptr;
    controls.clear();
    board = nullptr;
    AtkObject* group = nullptr;  // the panel of the row being filled
    std::string groupName;
    for (const ControlCopy& copy : description.controls) {
        const Part part = partOf(copy.control.kind);
        AtkObject* parent = frame;
        if (part == Part::Cell) {
            if (board == nullptr) board = makeNode(Part::Board, "Board", frame);
            parent = board;
        }
        // A row's options in a panel of their own, named by the row: a screen
        // reader says "Difficulty" and "1 of 2" from it.
        if (part == Part::Choice && !copy.group.empty()) {
            if (group == nullptr || groupName != copy.group) {
                group = makeNode(Part::Group, copy.group, frame);
                groupName = copy.group;
            }
            parent = group;
        }
        AtkObject* object = makeNode(part, copy.name, parent);
        nodeOf(object).control = copy.control;
        nodeOf(object).serial = description.serial;
        nodeOf(object).index = static_cast<int>(controls.size());
        if (!copy.group.empty()) calls.atk_object_set_description(object, copy.group.c_str());
        controls.push_back(object);
    }
    // Each row's options are members of one group too, listed last to first
    // as GTK lists a radio group, which screen readers count back from.
    for (AtkObject* object : controls) {
        if (nodeOf(object).part != Part::Choice) continue;
        const std::string& row = description.controls[static_cast<size_t>(nodeOf(object).index)].group;
        for (size_t k = controls.size(); k-- > 0;)
            if (nodeOf(controls[k]).part == Part::Choice &&
                description.controls[static_cast<size_t>(nodeOf(controls[k]).index)].group == row)
                calls.atk_object_add_relationship(object, ATK_RELATION_MEMBER_OF, controls[k]);
    }
    status = makeNode(Part::Status, statusName(description.status), frame);
    notification = makeNode(Part::Notification, lastSaid.empty() ? "Noughts & Crosses" : lastSaid, frame);
    nodeOf(notification).showing = false;
    for (size_t k = 0; k < frameNode.children.size(); ++k)
        calls.g_signal_emit_by_name(frame, "children-changed::add", static_cast<guint>(k),
                              frameNode.children[k]);
    for (AtkObject* object : old) {
        calls.atk_object_set_parent(object, nullptr);
        calls.g_object_unref(object);
    }
}

void setName(AtkObject* object, const std::string& name) {
    const char* now = calls.atk_object_get_name(object);
    if (now == nullptr || name != now) calls.atk_object_set_name(object, name.c_str());
}

void update(const DescriptionCopy& description) {
    for (size_t k = 0; k < controls.size(); ++k) {
        Node& node = nodeOf(controls[k]);
        const DescribedControl& now = description.controls[k].control;
        setName(controls[k], description.controls[k].name);
        const bool wasChosen = node.control.chosen, wasEnabled = node.control.enabled;
        node.control = now;
        if (wasChosen != now.chosen) calls.atk_object_notify_state_change(controls[k], ATK_STATE_CHECKED, now.chosen);
        if (wasEnabled != now.enabled) {
            calls.atk_object_notify_state_change(controls[k], ATK_STATE_ENABLED, now.enabled);
            calls.atk_object_notify_state_change(controls[k], ATK_STATE_SENSITIVE, now.enabled);
        }
    }
    setName(status, statusName(description.status));
}

}  // namespace

void announce(const std::string& text) {
    Node& node = nodeOf(notification);
    if (node.showing) {
        node.showing = false;
        calls.atk_object_notify_state_change(notification, ATK_STATE_SHOWING, FALSE);
    }
    calls.atk_object_set_name(notification, text.c_str());
    lastSaid = text;
    node.showing = true;
    calls.atk_object_notify_state_change(notification, ATK_STATE_SHOWING, TRUE);
    if (haveAnnouncementSignal) calls.g_signal_emit_by_name(frame, "announcement", text.c_str());
}

void windowFocus(bool on) {
    Node& node = nodeOf(frame);
    if (node.focused == on) return;
    node.focused = on;
    calls.atk_object_notify_state_change(frame, ATK_STATE_ACTIVE, on);
    calls.g_signal_emit_by_name(frame, on ? "activate" : "deactivate");
    setFocus(focused, on);
}

void makeTree(const std::string& applicationName, const std::string& frameName, bool windowHasFocus) {
    application = makeNode(Part::Application, applicationName, nullptr);
    // AtkObject's class exists now: the signal of ATK 2.46 on.
    haveAnnouncementSignal = calls.g_signal_lookup("announcement", calls.atk_object_get_type()) != 0;
    frame = makeNode(Part::Frame, frameName, application);
    nodeOf(frame).focused = windowHasFocus;
    rebuild(DescriptionCopy{});
}

AtkObject* treeRoot() { return application; }

void showDescription(DescriptionCopy description) {
    if (sameControls(description, shown) && status != nullptr)
        update(description);
    else
        rebuild(description);
    shown = std::move(description);
    focusControl(shown.serial, shown.focus);
}

void focusControl(unsigned serial, int index) {
    if (serial != shown.serial) return;
    focusNode(index >= 0 && index < static_cast<int>(controls.size()) ? controls[static_cast<size_t>(index)]
                                                                      : nullptr);
}

void dropTree() {
    calls.g_object_unref(application);
    application = frame = board = status = notification = focused = nullptr;
    controls.clear();
}

}  // namespace atspi
