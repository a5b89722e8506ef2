// The Win32 window's UI Automation elements: their properties, their patterns (Invoke, Selection, SelectionItem, Grid, GridItem) and the click they make.
//
// Invoking a button or a cell, or selecting a choice, posts the window the
// mouse messages of a click at the control's centre: a motion there, the left
// button down, then up.
#include "windows/win32_uia_element.h"
#include "windows/win32_uia.h"

#include <algorithm>

namespace uia {

namespace {

int nextRuntimeId = 1;  // guarded by treeMutex, as the elements are made with it held

}  // namespace

// The BSTR is a fresh copy that belongs to whoever receives the VARIANT, who must free it with
// VariantClear.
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
    // VARIANT_TRUE is -1, not 1, so a C++ bool can't simply be assigned.
    value.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    return value;
}

// Takes no reference on parent and doesn't add itself to parent->children; the code that makes the
// element does that. Ownership runs downwards only, so parent and child don't keep each other
// alive.
Element::Element(Part part, std::wstring name, Element* parent)
    : part(part), name(std::move(name)), parent(parent), runtimeId(nextRuntimeId++) {}

HRESULT STDMETHODCALLTYPE Element::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // COM tells objects apart by their IUnknown pointer, so this must give the same base on every
    // call. Each interface is a base of its own, and the cast picks the matching address before it
    // is stored as void*.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IRawElementProviderSimple))
        *out = static_cast<IRawElementProviderSimple*>(this);
    else if (iid == __uuidof(IRawElementProviderFragment))
        *out = static_cast<IRawElementProviderFragment*>(this);
    else if (iid == __uuidof(IRawElementProviderFragmentRoot) && part == Part::Root)
        *out = static_cast<IRawElementProviderFragmentRoot*>(this);
    else
        *out = pattern(iid);
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE Element::Release() {
    // The count is kept in a local because the member can't be read once the element is deleted.
    const LONG left = InterlockedDecrement(&refs);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE Element::get_ProviderOptions(ProviderOptions* options) {
    if (options == nullptr) return E_POINTER;
    // Not ProviderOptions_UseComThreading: calls may come on any thread.
    *options = ProviderOptions_ServerSideProvider;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Element::GetPatternProvider(PATTERNID id, IUnknown** out) {
    if (out == nullptr) return E_POINTER;
    // Turns the pattern id into an interface id and lets pattern() decide whether this part has
    // it, so QueryInterface and this method give the same answer. A pattern the part lacks is a
    // null pointer with S_OK, not an error.
    const IID* iid = id == UIA_InvokePatternId          ? &__uuidof(IInvokeProvider)
                     : id == UIA_SelectionPatternId     ? &__uuidof(ISelectionProvider)
                     : id == UIA_SelectionItemPatternId ? &__uuidof(ISelectionItemProvider)
                     : id == UIA_GridPatternId          ? &__uuidof(IGridProvider)
                     : id == UIA_GridItemPatternId      ? &__uuidof(IGridItemProvider)
                                                        : nullptr;
    *out = iid != nullptr ? static_cast<IUnknown*>(pattern(*iid)) : nullptr;
    if (*out != nullptr) AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Element::GetPropertyValue(PROPERTYID id, VARIANT* value) {
    if (value == nullptr) return E_POINTER;
    // Properties that don't apply to this part leave the value VT_EMPTY and still return S_OK,
    // which tells UI Automation that the provider has nothing to say about them.
    VariantInit(value);
    // The window thread changes names, states and focus under the same mutex, while clients may
    // ask from any thread. The helpers called below, controlType() and automationId(), must
    // therefore not lock it again.
    std::lock_guard<std::mutex> lock(treeMutex);
    if (!alive) return UIA_E_ELEMENTNOTAVAILABLE;
    // Only these parts stand for a control of the screen; for the rest control.enabled means
    // nothing, so they report enabled and not focusable.
    const bool acts = part == Part::Button || part == Part::Choice || part == Part::Cell;
    switch (id) {
        case UIA_NamePropertyId: *value = bstrVariant(name); break;
        case UIA_ControlTypePropertyId: *value = intVariant(controlType()); break;
        case UIA_AutomationIdPropertyId: *value = bstrVariant(automationId()); break;
        case UIA_IsEnabledPropertyId: *value = boolVariant(!acts || control.enabled); break;
        case UIA_IsKeyboardFocusablePropertyId: *value = boolVariant(acts); break;
        case UIA_HasKeyboardFocusPropertyId: *value = boolVariant(focused == this); break;
        case UIA_IsControlElementPropertyId:
        case UIA_IsContentElementPropertyId: *value = boolVariant(true); break;
        case UIA_LiveSettingPropertyId:
            if (part == Part::Announcement) *value = intVariant(Polite);
            break;
        case UIA_PositionInSetPropertyId:
        case UIA_SizeOfSetPropertyId:
            // A choice is "1 of 2" in its row (Windows works this out for
            // radio buttons itself; Wine does not).
            if (part == Part::Choice && parent != nullptr && parent->part == Part::Group) {
                const std::vector<Element*>& row = parent->children;
                // Positions count from 1: the second of two choices has at = 1 and answers
                // position 2, size 2.
                const auto at = std::find(row.begin(), row.end(), this) - row.begin();
                *value = intVariant(id == UIA_SizeOfSetPropertyId ? static_cast<int>(row.size())
                                                                  : static_cast<int>(at) + 1);
            }
            break;
        case UIA_SelectionItemIsSelectedPropertyId:
            if (part == Part::Choice) *value = boolVariant(control.chosen);
            break;
        case UIA_SelectionCanSelectMultiplePropertyId:
            if (part == Part::Group) *value = boolVariant(false);
            break;
        case UIA_SelectionIsSelectionRequiredPropertyId:
            if (part == Part::Group) *value = boolVariant(true);
            break;
        default: break;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Element::get_HostRawElementProvider(IRawElementProviderSimple** host) {
    if (host == nullptr) return E_POINTER;
    *host = nullptr;
    // Only the root sits on a real window; every other part answers null with S_OK.
    if (part != Part::Root) return S_OK;
    HWND hwnd;
    {
        // The handle is copied under the lock and the system called after it is released, so
        // treeMutex isn't held during a call into UI Automation. Once releaseAutomation has
        // cleared the handle, the answer is null.
        std::lock_guard<std::mutex> lock(treeMutex);
        hwnd = rootWindow;
    }
    return core.hostProvider != nullptr && hwnd != nullptr ? core.hostProvider(hwnd, host) : S_OK;
}

// Offered by groups only, so the children are one row's choices. The array holds the chosen one,
// or has length 0 if none is chosen; the client owns and destroys it.
HRESULT STDMETHODCALLTYPE Element::GetSelection(SAFEARRAY** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    std::lock_guard<std::mutex> lock(treeMutex);
    if (!alive) return UIA_E_ELEMENTNOTAVAILABLE;
    Element* chosen = nullptr;
    for (Element* child : children)
        if (child->control.chosen) chosen = child;
    SAFEARRAY* selection = SafeArrayCreateVector(VT_UNKNOWN, 0, chosen != nullptr ? 1 : 0);
    if (selection == nullptr) return E_OUTOFMEMORY;
    if (chosen != nullptr) {
        LONG at = 0;
        // SafeArrayPutElement takes its own reference.
        SafeArrayPutElement(selection, &at, static_cast<IUnknown*>(static_cast<IRawElementProviderSimple*>(chosen)));
    }
    *out = selection;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Element::get_IsSelected(BOOL* out) {
    if (out == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> lock(treeMutex);
    if (!alive) return UIA_E_ELEMENTNOTAVAILABLE;
    *out = control.chosen ? TRUE : FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Element::get_SelectionContainer(IRawElementProviderSimple** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    std::lock_guard<std::mutex> lock(treeMutex);
    if (!alive) return UIA_E_ELEMENTNOTAVAILABLE;
    // A choice without a named row hangs directly under the root and has no container, so the
    // answer is null.
    if (parent != nullptr && parent->part == Part::Group) {
        parent->AddRef();
        *out = static_cast<IRawElementProviderSimple*>(parent);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Element::GetItem(int row, int column, IRawElementProviderSimple** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    std::lock_guard<std::mutex> lock(treeMutex);
    if (!alive) return UIA_E_ELEMENTNOTAVAILABLE;
    if (row < 0 || row > 2 || column < 0 || column > 2) return E_INVALIDARG;
    // Rows and columns count from 0 here: row 1, column 2 is child 1 * 3 + 2 = 5. This relies on
    // the description listing the cells row by row, since rebuild() adds them in that order.
    const size_t index = static_cast<size_t>(row * 3 + column);
    // The board holds as many cells as the description gave, which may be fewer than nine.
    if (index >= children.size()) return E_INVALIDARG;
    // The reference is taken before the lock is released, so a rebuild can't delete the cell on
    // its way to the client.
    children[index]->AddRef();
    *out = static_cast<IRawElementProviderSimple*>(children[index]);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Element::get_ContainingGrid(IRawElementProviderSimple** grid) {
    if (grid == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> lock(treeMutex);
    *grid = parent;
    if (parent != nullptr) parent->AddRef();
    return S_OK;
}

// Gives up the reference the tree held on each child; a child that a client still holds lives on
// until the client releases it.
Element::~Element() {
    for (Element* child : children) child->Release();
}

// The one place that says which part has which pattern. It adds no reference, so both callers call
// AddRef on a result that isn't null. The pointer is already that of the interface asked for and
// must not be cast back to Element* from void*.
void* Element::pattern(REFIID iid) {
    const bool invokes = part == Part::Button || part == Part::Cell;
    if (iid == __uuidof(IInvokeProvider) && invokes) return static_cast<IInvokeProvider*>(this);
    if (iid == __uuidof(ISelectionProvider) && part == Part::Group) return static_cast<ISelectionProvider*>(this);
    if (iid == __uuidof(ISelectionItemProvider) && part == Part::Choice)
        return static_cast<ISelectionItemProvider*>(this);
    if (iid == __uuidof(IGridProvider) && part == Part::Board) return static_cast<IGridProvider*>(this);
    if (iid == __uuidof(IGridItemProvider) && part == Part::Cell) return static_cast<IGridItemProvider*>(this);
    return nullptr;
}

CONTROLTYPEID Element::controlType() const {
    switch (part) {
        case Part::Root: return UIA_WindowControlTypeId;
        case Part::Button: return UIA_ButtonControlTypeId;
        case Part::Group: return UIA_GroupControlTypeId;
        case Part::Choice: return UIA_RadioButtonControlTypeId;
        case Part::Board: return UIA_DataGridControlTypeId;
        case Part::Cell: return UIA_DataItemControlTypeId;
        default: return UIA_TextControlTypeId;
    }
}

// Reads name and control, so the caller holds treeMutex. A cell is identified by its place, such
// as "cell 1 2", because its name changes with the mark in it, and an id should stay the same for
// clients that search by it.
std::wstring Element::automationId() const {
    switch (part) {
        case Part::Root: return L"window";
        case Part::Board: return L"board";
        case Part::Group: return L"group " + name;
        case Part::Cell:
            return L"cell " + std::to_wstring(control.row) + L" " + std::to_wstring(control.column);
        case Part::Status: return L"status";
        case Part::Announcement: return L"announcement";
        default: return name;
    }
}

// Needs no lock, as the number is fixed and reads nothing from the tree.
HRESULT Element::three(int* count) {
    if (count == nullptr) return E_POINTER;
    *count = 3;
    return S_OK;
}

// Hands out a number only while the element is in the tree; on failure *out stays unwritten.
HRESULT Element::place(int* out, int value) {
    if (out == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> lock(treeMutex);
    if (!alive) return UIA_E_ELEMENTNOTAVAILABLE;
    *out = value;
    return S_OK;
}

HRESULT Element::answer(BOOL* out, BOOL value) {
    if (out == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> lock(treeMutex);
    if (!alive) return UIA_E_ELEMENTNOTAVAILABLE;
    *out = value;
    return S_OK;
}

// For requests a living element can't carry out; a retired one reports that it is gone, so clients
// can tell the two cases apart.
HRESULT Element::refuse() {
    std::lock_guard<std::mutex> lock(treeMutex);
    return alive ? UIA_E_INVALIDOPERATION : UIA_E_ELEMENTNOTAVAILABLE;
}

// Runs on the client's calling thread with treeMutex held to the end, so the tree can't be rebuilt
// between the checks and the posts. The mutex isn't recursive: focusFromScreenReader,
// focusMovedForAutomation and clickForAutomation must not lock it.
HRESULT Element::click() {
    std::lock_guard<std::mutex> lock(treeMutex);
    if (!alive || rootWindow == nullptr) return UIA_E_ELEMENTNOTAVAILABLE;
    if (!control.enabled) return UIA_E_ELEMENTNOTENABLED;
    // Comes before anything is changed or posted, so a click meant for a screen that has been
    // replaced doesn't land on whatever is now at that spot.
    if (!focusFromScreenReader(serial, index)) return UIA_E_ELEMENTNOTAVAILABLE;  // its screen has gone
    // HasKeyboardFocus is true for this element at once, and a later moveFocus() to it finds no
    // change and raises no second event.
    focused = this;
    focusMovedForAutomation();
    clickForAutomation(serial);
    const int s = windowScale;
    // Control bounds are in game pixels, the message in client pixels; s / 2 aims at the middle of
    // the scaled pixel. With left 10, right 20 and s = 3 the centre is 15 * 3 + 1 = 46, inside the
    // pixel's 45 to 47.
    const LPARAM centre = MAKELPARAM((control.left + control.right) / 2 * s + s / 2,
                                     (control.top + control.bottom) / 2 * s + s / 2);
    // Posted, not sent: SendMessageW would wait for the window thread, which may itself be waiting
    // for the treeMutex held here. S_OK therefore means the click is queued, not that it has taken
    // effect.
    PostMessageW(rootWindow, WM_MOUSEMOVE, 0, centre);
    PostMessageW(rootWindow, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    PostMessageW(rootWindow, WM_LBUTTONUP, 0, centre);
    return S_OK;
}

}  // namespace uia
