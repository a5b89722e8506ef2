// The Win32 window's UI Automation provider: what win32_window.cpp hands it, and what the tests reach.
#pragma once

#include "access/desktop_focus.h"
#include "windows/uia_declarations.h"

// WM_GETOBJECT on the window thread, at scale client pixels per game pixel:
// the provider for lParam UiaRootObjectId, made on the first ask; false for
// any other object id or where uiautomationcore.dll is missing.
bool answerAutomation(HWND hwnd, WPARAM wParam, LPARAM lParam, int scale, LRESULT& result);

// From the game thread: what the screen shows now (copied), with the
// keyboard's focus on it; the window thread applies it at its next
// applyAutomation.
void describeForAutomation(const ScreenDescription& description, FocusPlace focus);

// On the window thread: the keyboard moved the focus; the element that has it
// now says so (UIA_AutomationFocusChangedEventId).
void applyAutomationFocus(FocusPlace focus);

// Defined by the window (win32_window.cpp), called by the provider: a click
// meant for the screen serial follows (its three mouse messages are posted
// right after), and a screen reader moved the focus (the ring follows).
void clickForAutomation(unsigned serial);
void focusMovedForAutomation();

// On the window thread: the scale now, and the latest description applied
// with its announcements, if one waits.
void applyAutomation(HWND hwnd, int scale);

// On the window thread before the window goes: clients are let go
// (UiaReturnRawElementProvider(hwnd, 0, 0, NULL), UiaDisconnectAllProviders).
void releaseAutomation(HWND hwnd);

// For the tests: the window's root provider, as WM_GETOBJECT answers it
// (the caller releases it); null before the window exists.
IRawElementProviderSimple* automationRoot();

// For the tests: raise notifications with call in place of
// uiautomationcore.dll's UiaRaiseNotificationEvent; null: look it up again.
void raiseNotificationsWith(UiaRaiseNotificationEventCall call);

// For the tests: raise events with call in place of uiautomationcore.dll's
// UiaRaiseAutomationEvent (and as though a client listened); null: look it up again.
void raiseEventsWith(UiaRaiseAutomationEventCall call);
