// What the Win32 backend's UI Automation provider needs and mingw-w64's headers lack, named as the Windows SDK names it.
//
// mingw-w64 has the provider interfaces IRawElementProviderSimple,
// IRawElementProviderFragment and IRawElementProviderFragmentRoot and the
// property and pattern identifiers (<uiautomationcore.h>,
// <uiautomationclient.h>); its <uiautomationcoreapi.h> does not compile as
// C++, and it has no import library for uiautomationcore.dll, whose
// functions the backend looks up at run time (see the *Call types).
#pragma once

#include "windows/windows_api.h"

#include <ole2.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

// Control types.
constexpr CONTROLTYPEID UIA_ButtonControlTypeId = 50000;
constexpr CONTROLTYPEID UIA_RadioButtonControlTypeId = 50013;
constexpr CONTROLTYPEID UIA_TextControlTypeId = 50020;
constexpr CONTROLTYPEID UIA_GroupControlTypeId = 50026;
constexpr CONTROLTYPEID UIA_DataGridControlTypeId = 50028;
constexpr CONTROLTYPEID UIA_DataItemControlTypeId = 50029;
constexpr CONTROLTYPEID UIA_WindowControlTypeId = 50032;

// Events.
constexpr EVENTID UIA_StructureChangedEventId = 20002;
constexpr EVENTID UIA_AutomationFocusChangedEventId = 20005;
constexpr EVENTID UIA_Invoke_InvokedEventId = 20009;
constexpr EVENTID UIA_SelectionItem_ElementSelectedEventId = 20012;
constexpr EVENTID UIA_LiveRegionChangedEventId = 20024;
constexpr EVENTID UIA_NotificationEventId = 20035;

// WM_GETOBJECT's lParam when UI Automation asks for the window's provider.
constexpr long UiaRootObjectId = -25;
// The first element of a fragment's runtime id.
constexpr int UiaAppendRuntimeId = 3;
// An element whose control is gone.
constexpr HRESULT UIA_E_ELEMENTNOTAVAILABLE = static_cast<HRESULT>(0x80040201L);
// A control that does not take the call now (it cannot be done to a radio button).
constexpr HRESULT UIA_E_INVALIDOPERATION = static_cast<HRESULT>(0x80131509L);
// An element whose control a click would not press now.
constexpr HRESULT UIA_E_ELEMENTNOTENABLED = static_cast<HRESULT>(0x80040200L);

enum LiveSetting { Off = 0, Polite = 1, Assertive = 2 };
enum StructureChangeType {
    StructureChangeType_ChildAdded = 0,
    StructureChangeType_ChildRemoved = 1,
    StructureChangeType_ChildrenInvalidated = 2,
    StructureChangeType_ChildrenBulkAdded = 3,
    StructureChangeType_ChildrenBulkRemoved = 4,
    StructureChangeType_ChildrenReordered = 5,
};
enum NotificationKind {
    NotificationKind_ItemAdded = 0,
    NotificationKind_ItemRemoved = 1,
    NotificationKind_ActionCompleted = 2,
    NotificationKind_ActionAborted = 3,
    NotificationKind_Other = 4,
};
enum NotificationProcessing {
    NotificationProcessing_ImportantAll = 0,
    NotificationProcessing_ImportantMostRecent = 1,
    NotificationProcessing_All = 2,
    NotificationProcessing_MostRecent = 3,
    NotificationProcessing_CurrentThenMostRecent = 4,
};

// The pattern providers.
struct IInvokeProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};
struct ISelectionProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanSelectMultiple(BOOL* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSelectionRequired(BOOL* pRetVal) = 0;
};
struct ISelectionItemProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** pRetVal) = 0;
};
struct IGridProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetItem(int row, int column, IRawElementProviderSimple** pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowCount(int* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColumnCount(int* pRetVal) = 0;
};
struct IGridItemProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Row(int* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Column(int* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowSpan(int* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColumnSpan(int* pRetVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContainingGrid(IRawElementProviderSimple** pRetVal) = 0;
};

// Their interface ids, for __uuidof.
__CRT_UUID_DECL(IInvokeProvider, 0x54fcb24b, 0xe18e, 0x47a2, 0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2)
__CRT_UUID_DECL(ISelectionProvider, 0xfb8b03af, 0x3bdf, 0x48d4, 0xbd, 0x36, 0x1a, 0x65, 0x79, 0x3b, 0xe1, 0x68)
__CRT_UUID_DECL(ISelectionItemProvider, 0x2acad808, 0xb2d4, 0x452d, 0xa4, 0x07, 0x91, 0xff, 0x1a, 0xd1, 0x67, 0xb2)
__CRT_UUID_DECL(IGridProvider, 0xb17d6187, 0x0907, 0x464b, 0xa1, 0x68, 0x0e, 0xf1, 0x7a, 0x15, 0x72, 0xb1)
__CRT_UUID_DECL(IGridItemProvider, 0xd02541f1, 0xfb81, 0x4d64, 0xae, 0x32, 0xf5, 0x20, 0xf8, 0xa6, 0xdb, 0xd1)

// uiautomationcore.dll's functions, as GetProcAddress hands them out.
using UiaReturnRawElementProviderCall = LRESULT(WINAPI*)(HWND hwnd, WPARAM wParam, LPARAM lParam,
                                                         IRawElementProviderSimple* provider);
using UiaHostProviderFromHwndCall = HRESULT(WINAPI*)(HWND hwnd, IRawElementProviderSimple** provider);
using UiaRaiseAutomationEventCall = HRESULT(WINAPI*)(IRawElementProviderSimple* provider, EVENTID id);
using UiaRaiseAutomationPropertyChangedEventCall = HRESULT(WINAPI*)(IRawElementProviderSimple* provider,
                                                                    PROPERTYID id, VARIANT oldValue,
                                                                    VARIANT newValue);
using UiaRaiseStructureChangedEventCall = HRESULT(WINAPI*)(IRawElementProviderSimple* provider,
                                                           StructureChangeType structureChangeType,
                                                           int* runtimeId, int runtimeIdLength);
using UiaRaiseNotificationEventCall = HRESULT(WINAPI*)(IRawElementProviderSimple* provider,
                                                       NotificationKind notificationKind,
                                                       NotificationProcessing notificationProcessing,
                                                       BSTR displayString, BSTR activityId);
using UiaClientsAreListeningCall = BOOL(WINAPI*)();
using UiaDisconnectAllProvidersCall = HRESULT(WINAPI*)();
