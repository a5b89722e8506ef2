// The Win32 window's UI Automation provider: the screen description handed over, the tree built and updated from it, its events and announcements.
//
// The tree, rebuilt when the screen or its set of controls changes and
// otherwise updated in place (the elements: win32_uia_element.h):
//   the window (fragment root; the host provider adds what Windows knows of it)
//     buttons (Invoke), and the choices as radio buttons (SelectionItem,
//     selected when chosen) in a group per row (Selection), in reading order
//     a 3 x 3 data grid "Board" (Grid) of data items named "row 1, column 2,
//     nought" (Invoke, GridItem), where the board's first cell comes
//     a text: the result, whose move it is, the tally
//     a text with a polite live setting: the latest announcement
// A choice that becomes chosen, by any input, raises the selection event.
// An announcement goes out through UiaRaiseNotificationEvent where
// uiautomationcore.dll has it (Windows 10 1709 on), else as a live-region
// change of the announcement text.
//
// The tree is guarded by one mutex, and events are raised outside it, from
// the window thread.
#include "windows/win32_uia.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform.h"
#include "access/screen_description.h"
#include "windows/win32_names.h"
#include "windows/win32_uia_element.h"

namespace uia {

Core core;
std::mutex treeMutex;
Element* root = nullptr;
HWND rootWindow = nullptr;
int windowScale = 1;
Element* focused = nullptr;

}  // namespace uia

using namespace uia;

namespace {

// What a text reads when it has nothing else to say: no element goes unnamed.
constexpr wchar_t kTitle[] = L"Noughts & Crosses";

std::wstring statusText(const DescriptionCopy& description) {
    return description.status.empty() ? std::wstring(kTitle) : widen(description.status);
}

// What the game thread hands over, taken by the window thread.
std::mutex slotMutex;
bool slotFull = false;  // a description waits
DescriptionCopy slotDescription;
std::vector<std::wstring> slotAnnouncements;

// --- uiautomationcore.dll -----------------------------------------------------

std::atomic<UiaRaiseNotificationEventCall> notificationOverride{nullptr};
std::atomic<UiaRaiseAutomationEventCall> eventOverride{nullptr};

// UiaRaiseAutomationEvent, or what the tests put in its place; null for neither.
UiaRaiseAutomationEventCall eventCall() {
    const UiaRaiseAutomationEventCall call = eventOverride.load();
    return call != nullptr ? call : core.raiseEvent;
}

template <typename Call>
Call lookUp(HMODULE module, const char* name) {
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// On the window thread, once.
const Core& uiaCore() {
    if (core.looked) return core;
    core.looked = true;
    HMODULE module = LoadLibraryW(L"uiautomationcore.dll");
    if (module == nullptr) return core;
    core.returnProvider = lookUp<UiaReturnRawElementProviderCall>(module, "UiaReturnRawElementProvider");
    core.hostProvider = lookUp<UiaHostProviderFromHwndCall>(module, "UiaHostProviderFromHwnd");
    core.raiseEvent = lookUp<UiaRaiseAutomationEventCall>(module, "UiaRaiseAutomationEvent");
    core.raisePropertyChanged =
        lookUp<UiaRaiseAutomationPropertyChangedEventCall>(module, "UiaRaiseAutomationPropertyChangedEvent");
    core.raiseStructureChanged =
        lookUp<UiaRaiseStructureChangedEventCall>(module, "UiaRaiseStructureChangedEvent");
    core.raiseNotification = lookUp<UiaRaiseNotificationEventCall>(module, "UiaRaiseNotificationEvent");
    core.clientsListening = lookUp<UiaClientsAreListeningCall>(module, "UiaClientsAreListening");
    core.disconnectAll = lookUp<UiaDisconnectAllProvidersCall>(module, "UiaDisconnectAllProviders");
    return core;
}

// --- Building and updating (the window thread) -----------------------------------

DescriptionCopy shown;                 // what the tree shows
std::wstring lastSaid;                 // the announcement text's words, kept across rebuilds
std::vector<Element*> controlElements;  // in the description's order; not owned
Element* statusElement = nullptr;
Element* announcementElement = nullptr;

Part partOf(int16_t kind) {
    return kind == ControlChoice ? Part::Choice : kind == ControlCell ? Part::Cell : Part::Button;
}

// With treeMutex held: the element and those under it answer "not available" from now on.
void retire(Element* element) {
    element->alive = false;
    for (Element* child : element->children) retire(child);
}

// With treeMutex held: the root's children made anew for description.
void rebuild(const DescriptionCopy& description) {
    for (Element* child : root->children) {
        retire(child);
        child->Release();
    }
    root->children.clear();
    controlElements.clear();
    focused = nullptr;
    Element* board = nullptr;
    Element* group = nullptr;  // the row of choices being filled
    for (const ControlCopy& copy : description.controls) {
        const Part part = partOf(copy.control.kind);
        Element* parent = root;
        if (part == Part::Cell) {
            if (board == nullptr) {
                board = new Element(Part::Board, L"Board", root);
                root->children.push_back(board);
            }
            parent = board;
        }
        // A row's options in a group of their own, named by the row.
        if (part == Part::Choice && !copy.group.empty()) {
            const std::wstring row = widen(copy.group);
            if (group == nullptr || group->name != row) {
                group = new Element(Part::Group, row, root);
                root->children.push_back(group);
            }
            parent = group;
        } else {
            group = nullptr;
        }
        auto* element = new Element(part, widen(copy.name), parent);
        element->control = copy.control;
        element->serial = description.serial;
        element->index = static_cast<int>(controlElements.size());
        parent->children.push_back(element);
        controlElements.push_back(element);
    }
    statusElement = new Element(Part::Status, statusText(description), root);
    root->children.push_back(statusElement);
    announcementElement = new Element(Part::Announcement, lastSaid.empty() ? kTitle : lastSaid, root);
    root->children.push_back(announcementElement);
}

// An event about an element, raised (or, with nobody listening, dropped)
// once treeMutex is let go; the element is kept alive until then.
using Event = std::function<void(bool raise)>;

void later(std::vector<Event>& events, Element* element, std::function<void(IRawElementProviderSimple*)> raise) {
    element->AddRef();
    events.push_back([element, raise](bool raising) {
        if (raising) raise(static_cast<IRawElementProviderSimple*>(element));
        element->Release();
    });
}

void propertyChanged(std::vector<Event>& events, Element* element, PROPERTYID id, VARIANT before, VARIANT after) {
    if (core.raisePropertyChanged == nullptr) {
        VariantClear(&before);
        VariantClear(&after);
        return;
    }
    auto values = std::make_shared<std::pair<VARIANT, VARIANT>>(before, after);
    later(events, element, [id, values](IRawElementProviderSimple* provider) {
        core.raisePropertyChanged(provider, id, values->first, values->second);
    });
    events.push_back([values](bool) {
        VariantClear(&values->first);
        VariantClear(&values->second);
    });
}

// With treeMutex held: the controls' names and states brought up to date.
void update(const DescriptionCopy& description, std::vector<Event>& events) {
    for (size_t k = 0; k < controlElements.size(); ++k) {
        Element* element = controlElements[k];
        const ControlCopy& now = description.controls[k];
        const std::wstring name = widen(now.name);
        if (element->name != name) {
            propertyChanged(events, element, UIA_NamePropertyId, bstrVariant(element->name), bstrVariant(name));
            element->name = name;
        }
        const DescribedControl before = element->control;
        element->control = now.control;
        if (before.chosen != now.control.chosen && element->part == Part::Choice) {
            propertyChanged(events, element, UIA_SelectionItemIsSelectedPropertyId, boolVariant(before.chosen),
                            boolVariant(now.control.chosen));
            if (now.control.chosen)
                later(events, element, [](IRawElementProviderSimple* provider) {
                    if (UiaRaiseAutomationEventCall raise = eventCall())
                        raise(provider, UIA_SelectionItem_ElementSelectedEventId);
                });
        }
        if (before.enabled != now.control.enabled)
            propertyChanged(events, element, UIA_IsEnabledPropertyId, boolVariant(before.enabled),
                            boolVariant(now.control.enabled));
    }
    const std::wstring status = statusText(description);
    if (statusElement->name != status) {
        propertyChanged(events, statusElement, UIA_NamePropertyId, bstrVariant(statusElement->name),
                        bstrVariant(status));
        statusElement->name = status;
    }
}

// With treeMutex held: text said once.
void announce(const std::wstring& text, std::vector<Event>& events) {
    UiaRaiseNotificationEventCall notify = notificationOverride.load();
    if (notify == nullptr) notify = core.raiseNotification;
    if (notify != nullptr) {
        later(events, root, [notify, text](IRawElementProviderSimple* provider) {
            BSTR display = SysAllocString(text.c_str());
            BSTR activity = SysAllocString(L"noughts announcement");
            notify(provider, NotificationKind_Other, NotificationProcessing_ImportantAll, display, activity);
            SysFreeString(display);
            SysFreeString(activity);
        });
        return;
    }
    propertyChanged(events, announcementElement, UIA_NamePropertyId, bstrVariant(announcementElement->name),
                    bstrVariant(text));
    announcementElement->name = text;
    lastSaid = text;
    later(events, announcementElement, [](IRawElementProviderSimple* provider) {
        if (UiaRaiseAutomationEventCall raise = eventCall()) raise(provider, UIA_LiveRegionChangedEventId);
    });
}

}  // namespace

bool answerAutomation(HWND hwnd, WPARAM wParam, LPARAM lParam, int scale, LRESULT& result) {
    if (static_cast<long>(lParam) != UiaRootObjectId) return false;
    const Core& uia = uiaCore();
    if (uia.returnProvider == nullptr) return false;
    Element* answer;
    {
        std::lock_guard<std::mutex> lock(treeMutex);
        windowScale = scale;
        if (root == nullptr) {
            rootWindow = hwnd;
            wchar_t caption[256] = {};
            GetWindowTextW(hwnd, caption, 256);
            root = new Element(Part::Root, caption, nullptr);
            rebuild(shown);
        }
        answer = root;
        answer->AddRef();
    }
    result = uia.returnProvider(hwnd, wParam, lParam, static_cast<IRawElementProviderSimple*>(answer));
    answer->Release();
    return true;
}

// With treeMutex held: the focus goes to control index of the screen serial
// (none for -1), and says so where it moved.
void moveFocus(unsigned serial, int index, std::vector<Event>& events) {
    if (serial != shown.serial) return;
    Element* now = index >= 0 && index < static_cast<int>(controlElements.size())
                       ? controlElements[static_cast<size_t>(index)]
                       : nullptr;
    if (now == focused) return;
    focused = now;
    if (now != nullptr)
        later(events, now, [](IRawElementProviderSimple* provider) {
            if (UiaRaiseAutomationEventCall raise = eventCall()) raise(provider, UIA_AutomationFocusChangedEventId);
        });
}

bool clientsListen() {
    return core.clientsListening == nullptr || core.clientsListening() || notificationOverride.load() != nullptr ||
           eventOverride.load() != nullptr;
}

void describeForAutomation(const ScreenDescription& description, FocusPlace focus) {
    std::lock_guard<std::mutex> lock(slotMutex);
    slotDescription = copyOf(description);
    slotDescription.serial = focus.serial;
    slotDescription.focus = focus.index;
    if (description.announcement[0] != 0)
        slotAnnouncements.push_back(
            widen(std::string(description.announcement, strnlen(description.announcement, sizeof description.announcement))));
    slotFull = true;
}

void applyAutomation(HWND, int scale) {
    DescriptionCopy description;
    std::vector<std::wstring> texts;
    {
        std::lock_guard<std::mutex> lock(treeMutex);
        windowScale = scale;
    }
    {
        std::lock_guard<std::mutex> lock(slotMutex);
        if (!slotFull) return;
        slotFull = false;
        description = std::move(slotDescription);
        texts.swap(slotAnnouncements);
    }
    std::vector<Event> events;
    {
        std::lock_guard<std::mutex> lock(treeMutex);
        windowScale = scale;
        if (root != nullptr) {
            if (sameControls(description, shown)) {
                update(description, events);
            } else {
                rebuild(description);
                if (core.raiseStructureChanged != nullptr)
                    later(events, root, [](IRawElementProviderSimple* provider) {
                        core.raiseStructureChanged(provider, StructureChangeType_ChildrenInvalidated, nullptr, 0);
                    });
            }
            for (const std::wstring& text : texts) announce(text, events);
        }
        shown = std::move(description);
        if (root != nullptr) moveFocus(shown.serial, shown.focus, events);
    }
    // Events only where someone listens for them (under Wine 8 raising one
    // after a client has read the tree blocks the window thread for good).
    const bool raise = clientsListen();
    for (Event& event : events) event(raise);
}

void applyAutomationFocus(FocusPlace focus) {
    std::vector<Event> events;
    {
        std::lock_guard<std::mutex> lock(treeMutex);
        if (root != nullptr) moveFocus(focus.serial, focus.index, events);
    }
    const bool raise = clientsListen();
    for (Event& event : events) event(raise);
}

void releaseAutomation(HWND hwnd) {
    Element* gone;
    {
        std::lock_guard<std::mutex> lock(treeMutex);
        gone = root;
        root = nullptr;
        rootWindow = nullptr;
        focused = nullptr;
        controlElements.clear();
        statusElement = announcementElement = nullptr;
        if (gone != nullptr) retire(gone);
    }
    // Clients that hold elements get "not available" from now on, and UI
    // Automation lets go of the window's provider and of every reference that
    // clients hold (UiaDisconnectAllProviders: Windows 8 on, not in Wine 8).
    if (gone == nullptr) return;
    if (core.returnProvider != nullptr) core.returnProvider(hwnd, 0, 0, nullptr);
    if (core.disconnectAll != nullptr) core.disconnectAll();
    gone->Release();
}

IRawElementProviderSimple* automationRoot() {
    std::lock_guard<std::mutex> lock(treeMutex);
    if (root == nullptr) return nullptr;
    root->AddRef();
    return static_cast<IRawElementProviderSimple*>(root);
}

void raiseNotificationsWith(UiaRaiseNotificationEventCall call) { notificationOverride.store(call); }

void raiseEventsWith(UiaRaiseAutomationEventCall call) { eventOverride.store(call); }
