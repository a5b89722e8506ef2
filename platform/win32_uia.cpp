// The Win32 window's UI Automation provider: the screen description as a fragment root and its fragments.
//
// The tree, rebuilt when the screen or its set of controls changes and
// otherwise updated in place:
//   the window (fragment root; the host provider adds what Windows knows of it)
//     buttons (Invoke) and check boxes for the choices (Toggle, on when
//     chosen), in reading order
//     a 3 x 3 data grid "Board" (Grid) of data items named "row 1, column 2,
//     nought" (Invoke, GridItem), where the board's first cell comes
//     a text: the result, whose move it is, the tally
//     a text with a polite live setting: the latest announcement
// Invoking or toggling posts the window the mouse messages of a click at the
// control's centre: a motion there, the left button down, then up. An
// announcement goes out through UiaRaiseNotificationEvent where
// uiautomationcore.dll has it (Windows 10 1709 on), else as a live-region
// change of the announcement text.
//
// Providers are called on whatever thread UI Automation chooses; the tree is
// guarded by one mutex, and events are raised outside it, from the window
// thread.
#include "platform.h"
#include "win32_uia.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// --- Copies of the description ----------------------------------------------

struct ControlCopy {
    DescribedControl control;  // its strings are not kept
    std::wstring name;
};

struct DescriptionCopy {
    int16_t screen = DescribedBlack;
    std::vector<ControlCopy> controls;
    std::wstring status;
};

// Passing the byte length explicitly means the returned size counts no terminating null, so the
// first call measures exactly what the second fills: the two UTF-8 bytes of "é" give size 1. Empty
// text leaves early because MultiByteToWideChar treats a length of zero as an error.
std::wstring widen(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// Any content other than nought or cross is spoken as "empty".
const char* contentWord(int16_t content) {
    return content == CellNought ? "nought" : content == CellCross ? "cross" : "empty";
}

// Takes everything the tree needs out of the caller's description, so that the caller's strings
// need to last only until this returns. The spoken names are composed here, on the caller's
// thread, and the window thread later just moves the finished copy.
DescriptionCopy copyOf(const ScreenDescription& description) {
    DescriptionCopy copy;
    copy.screen = description.screen;
    // The count is clamped before it indexes the fixed array: a negative one becomes 0, and one
    // above kMaxDescribedControls becomes that limit.
    const int count = description.controlCount < 0 ? 0
                      : description.controlCount > kMaxDescribedControls ? kMaxDescribedControls
                                                                          : description.controlCount;
    for (int k = 0; k < count; ++k) {
        ControlCopy control;
        control.control = description.controls[k];
        const DescribedControl& c = control.control;
        // A cell is named from its place and content, not from its own name: row 1, column 2
        // holding a nought gives "row 1, column 2, nought". Other kinds use the name they came
        // with, and a null name becomes an empty one.
        control.name = widen(c.kind == ControlCell
                                 ? "row " + std::to_string(c.row) + ", column " + std::to_string(c.column) +
                                       ", " + contentWord(c.content)
                                 : std::string(c.name != nullptr ? c.name : ""));
        // The pointers still aim at the caller's strings, which may be gone by the time the window
        // thread reads this copy. Pointing both at a literal leaves nothing dangling; the name
        // lives on in the wide string.
        control.control.name = control.control.group = "";
        copy.controls.push_back(std::move(control));
    }
    std::string status;
    // Joins the parts with a full stop and skips empty ones, so no stray separator appears. With
    // no result, "Cross to move" and a tally of 2, 1 and 0, the status reads "Cross to move. Wins
    // 2, ties 1, losses 0".
    auto add = [&status](const std::string& part) {
        if (part.empty()) return;
        if (!status.empty()) status += ". ";
        status += part;
    };
    add(description.result != nullptr ? description.result : "");
    add(description.toMove != nullptr ? description.toMove : "");
    if (description.tallyShown)
        add("Wins " + std::to_string(description.wins) + ", ties " + std::to_string(description.ties) +
            ", losses " + std::to_string(description.losses));
    copy.status = widen(status);
    return copy;
}

// What the game thread hands over, taken by the window thread.
std::mutex slotMutex;
// Separates a waiting description from one already taken, since the slot keeps a moved-from value
// after applyAutomation has emptied it.
bool slotFull = false;  // a description waits
// Holds just the newest description: one that arrives before the window thread has taken the last
// replaces it. Announcements queue up in the vector beside it instead, so that none is lost when
// descriptions are overwritten.
DescriptionCopy slotDescription;
std::vector<std::wstring> slotAnnouncements;

// --- uiautomationcore.dll -----------------------------------------------------

struct Core {
    // Set before the library is loaded, so a failed load is not tried again at each request.
    bool looked = false;
    // Each pointer below stays null when the library or that one function is absent, and callers
    // test for null before they use it.
    UiaReturnRawElementProviderCall returnProvider = nullptr;
    UiaHostProviderFromHwndCall hostProvider = nullptr;
    UiaRaiseAutomationEventCall raiseEvent = nullptr;
    UiaRaiseAutomationPropertyChangedEventCall raisePropertyChanged = nullptr;
    UiaRaiseStructureChangedEventCall raiseStructureChanged = nullptr;
    UiaRaiseNotificationEventCall raiseNotification = nullptr;
    UiaClientsAreListeningCall clientsListening = nullptr;
};
// Filled by uiaCore before answerAutomation creates the root. Code that runs only with a root in
// place can therefore count on the lookups having been made, though any one pointer may still be
// null.
Core core;
// Takes precedence over the library's function in announce. It is atomic because it is stored and
// loaded without either mutex.
std::atomic<UiaRaiseNotificationEventCall> notificationOverride{nullptr};

template <typename Call>
Call lookUp(HMODULE module, const char* name) {
    // The step through void* avoids a direct cast between unlike function pointer types, which
    // some compilers warn about. A missing export comes out as a null pointer of the wanted type.
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// On the window thread, once.
const Core& uiaCore() {
    if (core.looked) return core;
    core.looked = true;
    // The module is not freed, because the function pointers taken from it stay in use.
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
    return core;
}

// --- The elements ------------------------------------------------------------

enum class Part { Root, Button, Choice, Board, Cell, Status, Announcement };

class Element;

// Guarded by treeMutex.
std::mutex treeMutex;
// Created by answerAutomation from the latest description and taken away by releaseAutomation.
// While it is null, applyAutomation just records what it is given and raises nothing.
Element* root = nullptr;   // owned; null until a client first asks
HWND rootWindow = nullptr;
// Client pixels per unit of the description's coordinates. Boxes and click positions are
// multiplied by it when asked for, so a change of scale needs no change to the elements.
int windowScale = 1;
// Holds no reference, so it must be cleared whenever the elements are let go, as rebuild and
// releaseAutomation do.
Element* focused = nullptr;  // a control of the tree, or null
// Counts up over rebuilds too, so a new element does not take the id of an old one that a client
// may still remember.
int nextRuntimeId = 1;

// The string is allocated here and belongs to whoever receives the VARIANT, who must pass it to
// VariantClear or hand it on to a caller that will.
VARIANT bstrVariant(const std::wstring& text) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text.c_str());
    return value;
}
VARIANT intVariant(int number) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = number;
    return value;
}
VARIANT boolVariant(bool on) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL;
    // VARIANT_TRUE is -1, not 1, so a plain bool must not be stored here.
    value.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    return value;
}

// One class serves every kind of element, and part decides which interfaces it admits to. A new
// element starts with one reference, which belongs to its parent's children or, for the root, to
// the global pointer. Clients add their own, so an element can outlive its place in the tree;
// alive then turns false and the calls that test it answer UIA_E_ELEMENTNOTAVAILABLE.
class Element final : public IRawElementProviderSimple,
                      public IRawElementProviderFragment,
                      public IRawElementProviderFragmentRoot,
                      public IInvokeProvider,
                      public IToggleProvider,
                      public IGridProvider,
                      public IGridItemProvider {
public:
    Element(Part part, std::wstring name, Element* parent)
        : part(part), name(std::move(name)), parent(parent), runtimeId(nextRuntimeId++) {}

    // --- IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        // Each interface base has its own address inside the object, so every answer needs the
        // matching cast. IUnknown is given through the same base each time, because COM tells
        // whether two pointers are one object by comparing their IUnknown addresses.
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IRawElementProviderSimple))
            *out = static_cast<IRawElementProviderSimple*>(this);
        else if (iid == __uuidof(IRawElementProviderFragment))
            *out = static_cast<IRawElementProviderFragment*>(this);
        else if (iid == __uuidof(IRawElementProviderFragmentRoot) && part == Part::Root)
            *out = static_cast<IRawElementProviderFragmentRoot*>(this);
        else
            *out = pattern(iid);
        // An interface that does not suit this part is refused here even though the class
        // implements it: a button, for example, denies being a grid.
        if (*out == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs)); }
    // The count is taken into a local first, because the object may be gone after the delete and
    // refs could no longer be read.
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&refs);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // --- IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override {
        if (options == nullptr) return E_POINTER;
        // Not ProviderOptions_UseComThreading: calls may come on any thread.
        *options = ProviderOptions_ServerSideProvider;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID id, IUnknown** out) override {
        if (out == nullptr) return E_POINTER;
        // Maps the pattern id to its interface and lets pattern() decide whether this part has it.
        // An unknown id or an unsuitable part gives null with S_OK, which is how a provider says
        // that a pattern is not supported.
        const IID* iid = id == UIA_InvokePatternId     ? &__uuidof(IInvokeProvider)
                         : id == UIA_TogglePatternId   ? &__uuidof(IToggleProvider)
                         : id == UIA_GridPatternId     ? &__uuidof(IGridProvider)
                         : id == UIA_GridItemPatternId ? &__uuidof(IGridItemProvider)
                                                       : nullptr;
        *out = iid != nullptr ? static_cast<IUnknown*>(pattern(*iid)) : nullptr;
        if (*out != nullptr) AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID id, VARIANT* value) override {
        if (value == nullptr) return E_POINTER;
        VariantInit(value);
        // Names and states are rewritten by update on the window thread, so they are read under
        // the lock. That also keeps one answer from mixing old and new text.
        std::lock_guard<std::mutex> lock(treeMutex);
        if (!alive) return UIA_E_ELEMENTNOTAVAILABLE;
        const bool acts = part == Part::Button || part == Part::Choice || part == Part::Cell;
        switch (id) {
            case UIA_NamePropertyId: *value = bstrVariant(name); break;
            case UIA_ControlTypePropertyId: *value = intVariant(controlType()); break;
            case UIA_AutomationIdPropertyId: *value = bstrVariant(automationId()); break;
            // Parts that cannot be acted on, such as the board and the texts, report themselves
            // enabled whatever their control record holds.
            case UIA_IsEnabledPropertyId: *value = boolVariant(!acts || control.enabled); break;
            case UIA_IsKeyboardFocusablePropertyId: *value = boolVariant(acts); break;
            case UIA_HasKeyboardFocusPropertyId: *value = boolVariant(focused == this); break;
            case UIA_IsControlElementPropertyId:
            case UIA_IsContentElementPropertyId: *value = boolVariant(true); break;
            case UIA_LiveSettingPropertyId:
                if (part == Part::Announcement) *value = intVariant(Polite);
                break;
            case UIA_ToggleToggleStatePropertyId:
                if (part == Part::Choice) *value = intVariant(control.chosen ? ToggleState_On : ToggleState_Off);
                break;
            // The value stays VT_EMPTY, which tells UI Automation that the provider has nothing to
            // say about this property. The live setting and the toggle state do the same for parts
            // they do not apply to.
            default: break;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override {
        if (host == nullptr) return E_POINTER;
        *host = nullptr;
        if (part != Part::Root) return S_OK;
        HWND hwnd;
        {
            // The handle is copied out and the lock dropped before the call into the library, so
            // that treeMutex is not held while foreign code runs.
            std::lock_guard<std::mutex> lock(treeMutex);
            hwnd = rootWindow;
        }
        return core.hostProvider != nullptr && hwnd != nullptr ? core.hostProvider(hwnd, host) : S_OK;
    }

    // --- IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction, IRawElementProviderFragment** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        std::lock_guard<std::mutex> lock(treeMutex);
        // This must come before parent is followed. The parent pointer holds no reference, and
        // once an element has been dropped from the tree its parent may already be deleted.
        if (!alive) return UIA_E_ELEMENTNOTAVAILABLE;
        Element* found = nullptr;
        switch (direction) {
            case NavigateDirection_Parent: found = parent; break;
            case NavigateDirection_FirstChild: found = children.empty() ? nullptr : children.front(); break;
            case NavigateDirection_LastChild: found = children.empty() ? nullptr : children.back(); break;
            case NavigateDirection_NextSibling:
            case NavigateDirection_PreviousSibling: {
                if (parent == nullptr) break;
                // An element does not store its own position, so it looks for itself among its
                // siblings. The first has no previous and the last no next; found then stays null
                // and the answer is null with S_OK.
                const std::vector<Element*>& siblings = parent->children;
                for (size_t k = 0; k < siblings.size(); ++k) {
                    if (siblings[k] != this) continue;
                    if (direction == NavigateDirection_NextSibling && k + 1 < siblings.size()) found = siblings[k + 1];
                    if (direction == NavigateDirection_PreviousSibling && k > 0) found = siblings[k - 1];
                }
                break;
            }
        }
        if (found != nullptr) {
            found->AddRef();
            *out = static_cast<IRawElementProviderFragment*>(found);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (part == Part::Root) return S_OK;  // the host provider's
        SAFEARRAY* ids = SafeArrayCreateVector(VT_I4, 0, 2);
        if (ids == nullptr) return E_OUTOFMEMORY;
        LONG index = 0;
        // UiaAppendRuntimeId asks UI Automation to put the window's own id in front, so the second
        // number needs to be unique only within this window. No lock is needed, since part and
        // runtimeId do not change after construction.
        int first = UiaAppendRuntimeId;
        SafeArrayPutElement(ids, &index, &first);
        index = 1;
        int own = runtimeId;
        SafeArrayPutElement(ids, &index, &own);
        *out = ids;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* rect) override {
        if (rect == nullptr) return E_POINTER;
        *rect = UiaRect{0, 0, 0, 0};
        std::lock_guard<std::mutex> lock(treeMutex);
        if (!alive) return UIA_E_ELEMENTNOTAVAILABLE;
        RECT box{};
        // The status and announcement texts have no box either, so they report the empty rectangle
        // with S_OK.
        if (!clientBox(box)) return S_OK;  // the root's comes from its host
        POINT corner{box.left, box.top};
        // Only the corner is converted to screen coordinates; width and height are the same in
        // both.
        ClientToScreen(rootWindow, &corner);
        *rect = UiaRect{static_cast<double>(corner.x), static_cast<double>(corner.y),
                        static_cast<double>(box.right - box.left), static_cast<double>(box.bottom - box.top)};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFocus() override {
        std::lock_guard<std::mutex> lock(treeMutex);
        if (!alive) return UIA_E_ELEMENTNOTAVAILABLE;
        // This changes only the record that GetFocus and the keyboard focus property read. The
        // window is sent no message.
        if (part != Part::Root) focused = this;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
        if (out == nullptr) return E_POINTER;
        std::lock_guard<std::mutex> lock(treeMutex);
        *out = root;
        if (root != nullptr) root->AddRef();
        return S_OK;
    }

    // --- IRawElementProviderFragmentRoot (the root only)
    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y,
                                                       IRawElementProviderFragment** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        std::lock_guard<std::mutex> lock(treeMutex);
        POINT point{static_cast<LONG>(x), static_cast<LONG>(y)};
        // The point arrives in screen coordinates, while the boxes are kept in client pixels.
        if (rootWindow == nullptr || !ScreenToClient(rootWindow, &point)) return S_OK;
        Element* found = at(point);
        // A hit on the root itself is answered with null, which stands for the root. Returning it
        // as a fragment would say that something inside the window had been found.
        if (found != nullptr && found != this) {
            found->AddRef();
            *out = static_cast<IRawElementProviderFragment*>(found);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override {
        if (out == nullptr) return E_POINTER;
        std::lock_guard<std::mutex> lock(treeMutex);
        *out = focused;
        if (focused != nullptr) focused->AddRef();
        return S_OK;
    }

    // --- IInvokeProvider (buttons and cells)
    HRESULT STDMETHODCALLTYPE Invoke() override { return click(); }

    // --- IToggleProvider (choices): a click chooses the option
    HRESULT STDMETHODCALLTYPE Toggle() override { return click(); }
    HRESULT STDMETHODCALLTYPE get_ToggleState(ToggleState* state) override {
        if (state == nullptr) return E_POINTER;
        std::lock_guard<std::mutex> lock(treeMutex);
        if (!alive) return UIA_E_ELEMENTNOTAVAILABLE;
        *state = control.chosen ? ToggleState_On : ToggleState_Off;
        return S_OK;
    }

    // --- IGridProvider (the board)
    HRESULT STDMETHODCALLTYPE GetItem(int row, int column, IRawElementProviderSimple** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        std::lock_guard<std::mutex> lock(treeMutex);
        if (!alive) return UIA_E_ELEMENTNOTAVAILABLE;
        if (row < 0 || row > 2 || column < 0 || column > 2) return E_INVALIDARG;
        // The index holds only while the cells are described row by row: row 1, column 2, counted
        // from 0, is child 5. The size test that follows covers a board with fewer than nine
        // cells.
        const size_t index = static_cast<size_t>(row * 3 + column);
        if (index >= children.size()) return E_INVALIDARG;
        children[index]->AddRef();
        *out = static_cast<IRawElementProviderSimple*>(children[index]);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_RowCount(int* count) override { return three(count); }
    HRESULT STDMETHODCALLTYPE get_ColumnCount(int* count) override { return three(count); }

    // --- IGridItemProvider (the cells)
    HRESULT STDMETHODCALLTYPE get_Row(int* row) override { return place(row, control.row - 1); }
    HRESULT STDMETHODCALLTYPE get_Column(int* column) override { return place(column, control.column - 1); }
    HRESULT STDMETHODCALLTYPE get_RowSpan(int* span) override { return place(span, 1); }
    HRESULT STDMETHODCALLTYPE get_ColumnSpan(int* span) override { return place(span, 1); }
    HRESULT STDMETHODCALLTYPE get_ContainingGrid(IRawElementProviderSimple** grid) override {
        if (grid == nullptr) return E_POINTER;
        std::lock_guard<std::mutex> lock(treeMutex);
        *grid = parent;
        if (parent != nullptr) parent->AddRef();
        return S_OK;
    }

    // The tree's own records, guarded by treeMutex.
    const Part part;
    std::wstring name;
    DescribedControl control;
    Element* parent;                  // not owned; null for the root
    std::vector<Element*> children;  // owned
    // Turned false under treeMutex when the element leaves the tree, and not turned true again:
    // the next tree is made of new elements.
    bool alive = true;
    const int runtimeId;

    // The control's click area in client pixels, right and bottom exclusive;
    // false for what has no place of its own.
    bool clientBox(RECT& box) const {
        const int s = windowScale;
        if (part == Part::Button || part == Part::Choice || part == Part::Cell) {
            // The description's right and bottom are inclusive, hence the added 1 before scaling.
            // At scale 2, left 10 and right 19 become 20 and 40, a width of 20 for ten units.
            box = RECT{control.left * s, control.top * s, (control.right + 1) * s, (control.bottom + 1) * s};
            return true;
        }
        // The board has no box of its own and spans from its first cell's top left to its last
        // cell's bottom right. This too relies on the cells being in reading order.
        if (part == Part::Board && !children.empty()) {
            RECT first{}, last{};
            children.front()->clientBox(first);
            children.back()->clientBox(last);
            box = RECT{first.left, first.top, last.right, last.bottom};
            return true;
        }
        return false;
    }

private:
    // Private, so that an element can be ended only through Release. It must not take treeMutex:
    // rebuild releases elements with that mutex held. A child that a client still holds loses just
    // the parent's reference and lives on.
    ~Element() {
        for (Element* child : children) child->Release();
    }

    // Returns the pointer already adjusted to the interface asked for. As a void* it may be used
    // only as that interface or as IUnknown, which every COM interface begins with; casting it
    // back to Element would give a wrong address.
    void* pattern(REFIID iid) {
        const bool invokes = part == Part::Button || part == Part::Cell;
        if (iid == __uuidof(IInvokeProvider) && invokes) return static_cast<IInvokeProvider*>(this);
        if (iid == __uuidof(IToggleProvider) && part == Part::Choice) return static_cast<IToggleProvider*>(this);
        if (iid == __uuidof(IGridProvider) && part == Part::Board) return static_cast<IGridProvider*>(this);
        if (iid == __uuidof(IGridItemProvider) && part == Part::Cell) return static_cast<IGridItemProvider*>(this);
        return nullptr;
    }

    CONTROLTYPEID controlType() const {
        switch (part) {
            case Part::Root: return UIA_WindowControlTypeId;
            case Part::Button: return UIA_ButtonControlTypeId;
            case Part::Choice: return UIA_CheckBoxControlTypeId;
            case Part::Board: return UIA_DataGridControlTypeId;
            case Part::Cell: return UIA_DataItemControlTypeId;
            default: return UIA_TextControlTypeId;
        }
    }

    std::wstring automationId() const {
        switch (part) {
            case Part::Root: return L"window";
            case Part::Board: return L"board";
            case Part::Cell:
                return L"cell " + std::to_wstring(control.row) + L" " + std::to_wstring(control.column);
            case Part::Status: return L"status";
            case Part::Announcement: return L"announcement";
            // Buttons and choices have no fixed id here and use their name, so their automation id
            // changes when the name does.
            default: return name;
        }
    }

    // The deepest element whose box holds the client point.
    Element* at(POINT point) {
        // A point in a gap between two cells finds the board but none of its children, so the
        // board is the answer. The texts have no box and are passed over.
        for (Element* child : children) {
            RECT box{};
            if (child->clientBox(box) && PtInRect(&box, point)) return child->at(point);
        }
        return this;
    }

    HRESULT three(int* count) {
        if (count == nullptr) return E_POINTER;
        *count = 3;
        return S_OK;
    }
    HRESULT place(int* out, int value) {
        if (out == nullptr) return E_POINTER;
        std::lock_guard<std::mutex> lock(treeMutex);
        if (!alive) return UIA_E_ELEMENTNOTAVAILABLE;
        *out = value;
        return S_OK;
    }

    // The mouse messages of a click at the centre of the control's centre pixel.
    HRESULT click() {
        std::lock_guard<std::mutex> lock(treeMutex);
        if (!alive || rootWindow == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
        if (!control.enabled) return static_cast<HRESULT>(0x80040200L);  // UIA_E_ELEMENTNOTENABLED
        focused = this;
        const int s = windowScale;
        // The middle unit is found first, then scaled, then moved half a unit in. At scale 2, left
        // 10 and right 19 give unit 14 and pixel 29, inside the box from 20 to 39.
        const LPARAM centre = MAKELPARAM((control.left + control.right) / 2 * s + s / 2,
                                         (control.top + control.bottom) / 2 * s + s / 2);
        // Posting returns without waiting, so it can be done with treeMutex held. Sending would
        // wait for the window thread, which may itself be waiting for this mutex.
        PostMessageW(rootWindow, WM_MOUSEMOVE, 0, centre);
        PostMessageW(rootWindow, WM_LBUTTONDOWN, MK_LBUTTON, centre);
        PostMessageW(rootWindow, WM_LBUTTONUP, 0, centre);
        return S_OK;
    }

    // Starts at 1 for the creator, so storing a new element in children or in root needs no
    // further AddRef.
    LONG refs = 1;
};

// --- Building and updating (the window thread) -----------------------------------

DescriptionCopy shown;                 // what the tree shows
// Runs parallel to shown.controls: entry k was made from control k. The board is not in it, since
// no single control describes the board.
std::vector<Element*> controlElements;  // in the description's order; not owned
Element* statusElement = nullptr;
Element* announcementElement = nullptr;

Part partOf(int16_t kind) {
    return kind == ControlChoice ? Part::Choice : kind == ControlCell ? Part::Cell : Part::Button;
}

// With treeMutex held: the root's children made anew for description.
void rebuild(const DescriptionCopy& description) {
    for (Element* child : root->children) {
        child->alive = false;
        // The cells must be marked before the board is released, because that release may delete
        // the board and, with it, the list that leads to them.
        for (Element* cell : child->children) cell->alive = false;
        child->Release();
    }
    root->children.clear();
    controlElements.clear();
    focused = nullptr;
    Element* board = nullptr;
    for (const ControlCopy& copy : description.controls) {
        const Part part = partOf(copy.control.kind);
        Element* parent = root;
        if (part == Part::Cell) {
            // The board is created when the first cell turns up, which gives it that cell's place
            // in the order. Later cells join the same board, even if other controls stand between
            // them.
            if (board == nullptr) {
                board = new Element(Part::Board, L"Board", root);
                root->children.push_back(board);
            }
            parent = board;
        }
        auto* element = new Element(part, copy.name, parent);
        element->control = copy.control;
        parent->children.push_back(element);
        controlElements.push_back(element);
    }
    statusElement = new Element(Part::Status, description.status, root);
    root->children.push_back(statusElement);
    announcementElement = new Element(Part::Announcement, L"", root);
    root->children.push_back(announcementElement);
}

// Decides whether the elements can stay. Kinds are compared in order, because kind fixes an
// element's part; names, states and boxes may differ, since update carries those over. A move on
// the board therefore keeps its nine cells, and clients keep what they hold.
bool sameControls(const DescriptionCopy& a, const DescriptionCopy& b) {
    if (a.screen != b.screen || a.controls.size() != b.controls.size()) return false;
    for (size_t k = 0; k < a.controls.size(); ++k)
        if (a.controls[k].control.kind != b.controls[k].control.kind) return false;
    return true;
}

// An event about an element, raised (or, with nobody listening, dropped)
// once treeMutex is let go; the element is kept alive until then.
using Event = std::function<void(bool raise)>;

// The reference taken here is given back when the event runs, so each event must be run exactly
// once, with false if it is not to be raised. Dropping one unrun would leak the element.
void later(std::vector<Event>& events, Element* element, std::function<void(IRawElementProviderSimple*)> raise) {
    element->AddRef();
    events.push_back([element, raise](bool raising) {
        if (raising) raise(static_cast<IRawElementProviderSimple*>(element));
        element->Release();
    });
}

// Takes over both values, so the caller must not clear them. They are cleared at once if the
// function is missing, and otherwise by the second event, which must stay after the one that
// raises.
void propertyChanged(std::vector<Event>& events, Element* element, PROPERTYID id, VARIANT before, VARIANT after) {
    if (core.raisePropertyChanged == nullptr) {
        VariantClear(&before);
        VariantClear(&after);
        return;
    }
    // Both events share one pair through the pointer. Copying a VARIANT copies just the string's
    // address, so clearing separate copies would free the same string twice.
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
        if (element->name != now.name) {
            // The old name goes into the event before the next line overwrites it.
            propertyChanged(events, element, UIA_NamePropertyId, bstrVariant(element->name), bstrVariant(now.name));
            element->name = now.name;
        }
        // Kept for the comparisons below, because the whole record is replaced first. That
        // replacement also brings in a new box, for which no event is raised.
        const DescribedControl before = element->control;
        element->control = now.control;
        if (before.chosen != now.control.chosen)
            propertyChanged(events, element, UIA_ToggleToggleStatePropertyId,
                            intVariant(before.chosen ? ToggleState_On : ToggleState_Off),
                            intVariant(now.control.chosen ? ToggleState_On : ToggleState_Off));
        if (before.enabled != now.control.enabled)
            propertyChanged(events, element, UIA_IsEnabledPropertyId, boolVariant(before.enabled),
                            boolVariant(now.control.enabled));
    }
    if (statusElement->name != description.status) {
        propertyChanged(events, statusElement, UIA_NamePropertyId, bstrVariant(statusElement->name),
                        bstrVariant(description.status));
        statusElement->name = description.status;
    }
}

// With treeMutex held: text said once.
void announce(const std::wstring& text, std::vector<Event>& events) {
    // The function is chosen now and captured by value, so a later change of the override does not
    // affect an event already waiting.
    UiaRaiseNotificationEventCall notify = notificationOverride.load();
    if (notify == nullptr) notify = core.raiseNotification;
    if (notify != nullptr) {
        later(events, root, [notify, text](IRawElementProviderSimple* provider) {
            // The strings are made when the event runs and freed after the call, so a dropped
            // event allocates neither.
            BSTR display = SysAllocString(text.c_str());
            BSTR activity = SysAllocString(L"noughts announcement");
            notify(provider, NotificationKind_Other, NotificationProcessing_ImportantAll, display, activity);
            SysFreeString(display);
            SysFreeString(activity);
        });
        return;
    }
    // Without a notification function, the text becomes the announcement element's name and the
    // live-region event tells clients to read it. The name is set before any event goes out, so a
    // client that asks in response finds the new text.
    propertyChanged(events, announcementElement, UIA_NamePropertyId, bstrVariant(announcementElement->name),
                    bstrVariant(text));
    announcementElement->name = text;
    if (core.raiseEvent != nullptr)
        later(events, announcementElement,
              [](IRawElementProviderSimple* provider) { core.raiseEvent(provider, UIA_LiveRegionChangedEventId); });
}

}  // namespace

// Answers a request for the window's provider. False means that the request was not for UI
// Automation or that the library cannot serve it, and result is then untouched.
bool answerAutomation(HWND hwnd, WPARAM wParam, LPARAM lParam, int scale, LRESULT& result) {
    // The object id is a signed 32-bit number, so the wider lParam is narrowed before the
    // comparison.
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
            // Uses the last description applied, so nothing has to be described again for a client
            // that arrives late.
            rebuild(shown);
        }
        answer = root;
        // This reference keeps the root alive once the lock is gone. The library is called outside
        // the lock because it may call straight back into the provider, whose methods take
        // treeMutex.
        answer->AddRef();
    }
    result = uia.returnProvider(hwnd, wParam, lParam, static_cast<IRawElementProviderSimple*>(answer));
    answer->Release();
    return true;
}

// Touches only the slot and not the tree, so the game thread does not wait for UI Automation. The
// change shows once the window thread runs applyAutomation.
void describeForAutomation(const ScreenDescription& description) {
    std::lock_guard<std::mutex> lock(slotMutex);
    slotDescription = copyOf(description);
    // The text may fill the whole array with no terminating null, so its length is bounded by the
    // array's size.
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
        // Taken over even when no description waits, since a new scale alone moves every box.
        windowScale = scale;
    }
    {
        // The two mutexes are taken one after the other and not held together, so no lock order
        // has to be kept between the threads.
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
            // shown still holds the previous description here; it is replaced only after the
            // comparison and the update.
            if (sameControls(description, shown)) {
                update(description, events);
            } else {
                rebuild(description);
                if (core.raiseStructureChanged != nullptr)
                    later(events, root, [](IRawElementProviderSimple* provider) {
                        core.raiseStructureChanged(provider, StructureChangeType_ChildrenInvalidated, nullptr, 0);
                    });
            }
            // Comes after the update or rebuild, so the announcement goes to an element of the new
            // tree and its events follow those for the changed controls.
            for (const std::wstring& text : texts) announce(text, events);
        }
        shown = std::move(description);
    }
    // Events only where someone listens for them (under Wine 8 raising one
    // after a client has read the tree blocks the window thread for good).
    const bool raise = core.clientsListening == nullptr || core.clientsListening() ||
                       notificationOverride.load() != nullptr;
    // Run even when raise is false, because the events also give back references and free strings.
    // The lock is released by now, so a client may call into the tree while an event is being
    // raised.
    for (Event& event : events) event(raise);
}

// Takes the tree out of the globals under the lock, then lets UI Automation and finally this code
// drop their references. shown is kept, so a later request can build a new tree from it.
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
        if (gone != nullptr) {
            // The tree is three levels deep at most, so marking the root, its children and their
            // children reaches every element.
            gone->alive = false;
            for (Element* child : gone->children) {
                child->alive = false;
                for (Element* cell : child->children) cell->alive = false;
            }
        }
    }
    // Clients that hold elements get "not available" from now on.
    if (gone != nullptr && core.returnProvider != nullptr) core.returnProvider(hwnd, 0, 0, nullptr);
    // Gives up the global pointer's reference. If a client still holds the root, it stays in
    // memory with its children until that client lets go.
    if (gone != nullptr) gone->Release();
}

// The caller receives a reference of its own and must release it. Null until a client's request
// has made the tree, and again after releaseAutomation.
IRawElementProviderSimple* automationRoot() {
    std::lock_guard<std::mutex> lock(treeMutex);
    if (root == nullptr) return nullptr;
    root->AddRef();
    return static_cast<IRawElementProviderSimple*>(root);
}

// Null goes back to the library's function. While an override is set, applyAutomation raises its
// events even if no client is listening.
void raiseNotificationsWith(UiaRaiseNotificationEventCall call) { notificationOverride.store(call); }
