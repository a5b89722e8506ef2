// The Win32 window's UI Automation elements (win32_uia_element.cpp, win32_uia_fragment.cpp): one provider class for the window, its controls, the choices' groups, the board and the texts.
//
// Providers are called on whatever thread UI Automation chooses; the tree is
// guarded by treeMutex. win32_uia.cpp builds and updates it on the window
// thread and owns the records below.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform.h"
#include "windows/uia_declarations.h"

namespace uia {

enum class Part { Root, Button, Group, Choice, Board, Cell, Status, Announcement };

// uiautomationcore.dll's functions, each null where it lacks it; filled once
// on the window thread by the first WM_GETOBJECT, before any element exists.
struct Core {
    bool looked = false;
    UiaReturnRawElementProviderCall returnProvider = nullptr;
    UiaHostProviderFromHwndCall hostProvider = nullptr;
    UiaRaiseAutomationEventCall raiseEvent = nullptr;
    UiaRaiseAutomationPropertyChangedEventCall raisePropertyChanged = nullptr;
    UiaRaiseStructureChangedEventCall raiseStructureChanged = nullptr;
    UiaRaiseNotificationEventCall raiseNotification = nullptr;
    UiaClientsAreListeningCall clientsListening = nullptr;
    UiaDisconnectAllProvidersCall disconnectAll = nullptr;  // Windows 8 on; not in Wine 8
};
extern Core core;

class Element;

// The tree, guarded by treeMutex: the root (owned; null until a client first
// asks and after the window goes), the window it belongs to, the scale in
// client pixels per game pixel, and the control that has the focus (or null),
// which a client sets through an element.
extern std::mutex treeMutex;
extern Element* root;
extern HWND rootWindow;
extern int windowScale;
extern Element* focused;

VARIANT bstrVariant(const std::wstring& text);
VARIANT intVariant(int number);
VARIANT boolVariant(bool on);

// Made with one reference, which its parent holds (the root's: win32_uia.cpp).
// Once taken out of the tree (alive false) it answers "not available".
class Element final : public IRawElementProviderSimple,
                      public IRawElementProviderFragment,
                      public IRawElementProviderFragmentRoot,
                      public IInvokeProvider,
                      public ISelectionProvider,
                      public ISelectionItemProvider,
                      public IGridProvider,
                      public IGridItemProvider {
public:
    Element(Part part, std::wstring name, Element* parent);

    // --- IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs)); }
    ULONG STDMETHODCALLTYPE Release() override;

    // --- IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override;
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID id, IUnknown** out) override;
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID id, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override;

    // --- IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction, IRawElementProviderFragment** out) override;
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override;
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* rect) override;
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override;
    HRESULT STDMETHODCALLTYPE SetFocus() override;
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override;

    // --- IRawElementProviderFragmentRoot (the root only)
    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y,
                                                       IRawElementProviderFragment** out) override;
    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override;

    // --- IInvokeProvider (buttons and cells)
    HRESULT STDMETHODCALLTYPE Invoke() override { return click(); }

    // --- ISelectionProvider (a row of choices): one option at a time, and
    // once chosen always one
    HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** out) override;
    HRESULT STDMETHODCALLTYPE get_CanSelectMultiple(BOOL* out) override { return answer(out, FALSE); }
    HRESULT STDMETHODCALLTYPE get_IsSelectionRequired(BOOL* out) override { return answer(out, TRUE); }

    // --- ISelectionItemProvider (the choices, as radio buttons): Select is a
    // click, which chooses the option; a radio button is neither added to
    // nor taken out of its row's selection, as Windows' own answer
    HRESULT STDMETHODCALLTYPE Select() override { return click(); }
    HRESULT STDMETHODCALLTYPE AddToSelection() override { return refuse(); }
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return refuse(); }
    HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* out) override;
    HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** out) override;

    // --- IGridProvider (the board)
    HRESULT STDMETHODCALLTYPE GetItem(int row, int column, IRawElementProviderSimple** out) override;
    HRESULT STDMETHODCALLTYPE get_RowCount(int* count) override { return three(count); }
    HRESULT STDMETHODCALLTYPE get_ColumnCount(int* count) override { return three(count); }

    // --- IGridItemProvider (the cells)
    HRESULT STDMETHODCALLTYPE get_Row(int* row) override { return place(row, control.row - 1); }
    HRESULT STDMETHODCALLTYPE get_Column(int* column) override { return place(column, control.column - 1); }
    HRESULT STDMETHODCALLTYPE get_RowSpan(int* span) override { return place(span, 1); }
    HRESULT STDMETHODCALLTYPE get_ColumnSpan(int* span) override { return place(span, 1); }
    HRESULT STDMETHODCALLTYPE get_ContainingGrid(IRawElementProviderSimple** grid) override;

    // The tree's own records, guarded by treeMutex.
    const Part part;
    std::wstring name;
    DescribedControl control;
    Element* parent;                  // not owned; null for the root
    std::vector<Element*> children;  // owned
    bool alive = true;
    unsigned serial = 0;  // controls: the screen they belong to (desktop_focus.h)
    int index = -1;       // and their index in its description
    const int runtimeId;

    // The control's click area in client pixels, right and bottom exclusive;
    // false for what has no place of its own.
    bool clientBox(RECT& box) const;

private:
    ~Element();
    void* pattern(REFIID iid);
    CONTROLTYPEID controlType() const;
    std::wstring automationId() const;

    // The deepest element whose box holds the client point.
    Element* at(POINT point);

    HRESULT three(int* count);
    HRESULT place(int* out, int value);
    HRESULT answer(BOOL* out, BOOL value);
    // UIA_E_INVALIDOPERATION, or "not available" once the element has gone.
    HRESULT refuse();

    // The mouse messages of a click at the centre of the control's centre pixel.
    HRESULT click();

    LONG refs = 1;
};

}  // namespace uia
