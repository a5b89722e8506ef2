// The Win32 window's UI Automation provider called in its own process: the tree, places, patterns, updates, announcements.
//
// Wine 8 cannot invoke, toggle or deliver events across processes
// (run-uia-test reads the tree from another process), so these tests call
// the provider's interfaces directly, on the real Win32 backend and window.
// Only a real Windows machine can confirm that UI Automation's core hands
// clients' Invoke and Toggle calls to these methods, that Narrator and NVDA
// say the notifications (Wine has no UiaRaiseNotificationEvent: the tests
// stand a recorder in for it) and the live-region changes, and that the
// bounding rectangles match a window on a scaled monitor.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform.h"
#include "windows/win32_uia.h"
#include "window/window_scale.h"

namespace {

HWND window = nullptr;
int scale = 1;

// This process's window (another test program's may be open beside it).
BOOL CALLBACK findOwnWindow(HWND candidate, LPARAM) {
    DWORD process = 0;
    GetWindowThreadProcessId(candidate, &process);
    wchar_t name[64] = {};
    GetClassNameW(candidate, name, 64);
    if (process != GetCurrentProcessId() || std::wstring(name) != L"noughts window") return TRUE;
    window = candidate;
    return FALSE;
}

class WindowEnvironment : public testing::Environment {
public:
    void SetUp() override {
        openWindow(574, 468, 0);
        EnumWindows(findOwnWindow, 0);
        scale = scaleOverride() != 0 ? scaleOverride() : 1;
        // What UI Automation sends first: the provider comes into being.
        SendMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(UiaRootObjectId));
    }
    void TearDown() override { closeWindow(); }
};
const auto* const environment = testing::AddGlobalTestEnvironment(new WindowEnvironment);

// A setup-like screen with every kind of control: two choices, a button, a
// disabled button, the nine cells.
ScreenDescription probeScreen(bool hard, int16_t centre) {
    ScreenDescription d;
    d.screen = DescribedSetup;
    auto add = [&d](int16_t kind, int left, int top, int right, int bottom, const char* name) -> DescribedControl& {
        DescribedControl& c = d.controls[d.controlCount++];
        c.kind = kind;
        c.left = static_cast<int16_t>(left);
        c.top = static_cast<int16_t>(top);
        c.right = static_cast<int16_t>(right);
        c.bottom = static_cast<int16_t>(bottom);
        c.name = name;
        return c;
    };
    add(ControlChoice, 40, 60, 139, 99, "Easy").chosen = !hard;
    add(ControlChoice, 40, 110, 139, 149, "Hard").chosen = hard;
    add(ControlButton, 400, 400, 499, 439, "Start");
    add(ControlButton, 400, 300, 499, 339, "Next game").enabled = false;
    for (int k = 0; k < 9; ++k) {
        DescribedControl& cell = add(ControlCell, 300 + k % 3 * 60, 60 + k / 3 * 60, 358 + k % 3 * 60,
                                     118 + k / 3 * 60, "");
        cell.row = static_cast<int16_t>(k / 3 + 1);
        cell.column = static_cast<int16_t>(k % 3 + 1);
        if (k == 4) cell.content = centre;
    }
    d.toMove = "Your move";
    return d;
}

template <typename T>
struct Held {  // a COM reference, released at the end of its scope
    T* p = nullptr;
    Held() = default;
    explicit Held(T* p) : p(p) {}
    Held(const Held&) = delete;
    Held(Held&& other) noexcept : p(other.p) { other.p = nullptr; }
    ~Held() {
        if (p != nullptr) p->Release();
    }
    T* operator->() const { return p; }
};

template <typename T>
Held<T> as(IUnknown* object) {
    T* out = nullptr;
    if (object != nullptr) object->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&out));
    return Held<T>(out);
}

Held<IRawElementProviderFragment> rootFragment() {
    Held<IRawElementProviderSimple> root(automationRoot());
    return as<IRawElementProviderFragment>(root.p);
}

std::vector<Held<IRawElementProviderFragment>> childrenOf(IRawElementProviderFragment* parent) {
    std::vector<Held<IRawElementProviderFragment>> children;
    IRawElementProviderFragment* next = nullptr;
    if (parent == nullptr || FAILED(parent->Navigate(NavigateDirection_FirstChild, &next))) return children;
    while (next != nullptr) {
        children.emplace_back(next);
        IRawElementProviderFragment* after = nullptr;
        next->Navigate(NavigateDirection_NextSibling, &after);
        next = after;
    }
    return children;
}

VARIANT property(IUnknown* element, PROPERTYID id) {
    VARIANT value;
    VariantInit(&value);
    if (Held<IRawElementProviderSimple> simple = as<IRawElementProviderSimple>(element); simple.p != nullptr)
        simple->GetPropertyValue(id, &value);
    return value;
}

std::wstring nameOf(IUnknown* element) {
    VARIANT value = property(element, UIA_NamePropertyId);
    std::wstring name = value.vt == VT_BSTR && value.bstrVal != nullptr ? value.bstrVal : L"";
    VariantClear(&value);
    return name;
}

int intOf(IUnknown* element, PROPERTYID id) {
    VARIANT value = property(element, id);
    return value.vt == VT_I4 ? value.lVal : value.vt == VT_BOOL ? (value.boolVal ? 1 : 0) : -1;
}

bool waitUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Hands the window the description and waits until the tree shows it.
void show(const ScreenDescription& description, const std::wstring& firstName, const std::wstring& centreName) {
    describeScreen(&description);
    ASSERT_TRUE(waitUntil([&] {
        auto children = childrenOf(rootFragment().p);
        if (children.size() < 5 || nameOf(children[0].p) != firstName) return false;
        auto cells = childrenOf(children[4].p);
        return cells.size() == 9 && nameOf(cells[4].p) == centreName;
    }));
}

IRawElementProviderFragment* named(std::vector<Held<IRawElementProviderFragment>>& elements, const wchar_t* name) {
    for (auto& element : elements)
        if (nameOf(element.p) == name) return element.p;
    return nullptr;
}

class Provider : public testing::Test {
protected:
    void SetUp() override {
        raiseNotificationsWith(nullptr);
        show(probeScreen(false, CellEmpty), L"Easy", L"row 2, column 2, empty");
    }
};

struct ElementRow {
    const wchar_t* name;
    int controlType;
    int enabled;
    int toggleState;  // -1 where there is no Toggle pattern
    int liveSetting;  // -1 where none is set
};

TEST_F(Provider, GivesEachControlItsNameTypeAndState) {
    const ElementRow rows[] = {
        {L"Easy", UIA_CheckBoxControlTypeId, 1, ToggleState_On, -1},
        {L"Hard", UIA_CheckBoxControlTypeId, 1, ToggleState_Off, -1},
        {L"Start", UIA_ButtonControlTypeId, 1, -1, -1},
        {L"Next game", UIA_ButtonControlTypeId, 0, -1, -1},
        {L"Board", UIA_DataGridControlTypeId, 1, -1, -1},
        {L"Your move.", UIA_TextControlTypeId, 1, -1, -1},
        {L"Noughts & Crosses", UIA_TextControlTypeId, 1, -1, Polite},  // the announcements' live text, named before the first
    };
    auto children = childrenOf(rootFragment().p);
    ASSERT_EQ(children.size(), std::size(rows));
    for (size_t k = 0; k < children.size(); ++k) {
        const ElementRow& row = rows[k];
        SCOPED_TRACE(k);
        IRawElementProviderFragment* element = children[k].p;
        EXPECT_EQ(nameOf(element), row.name);
        EXPECT_EQ(intOf(element, UIA_ControlTypePropertyId), row.controlType);
        EXPECT_EQ(intOf(element, UIA_IsEnabledPropertyId), row.enabled);
        EXPECT_EQ(intOf(element, UIA_LiveSettingPropertyId), row.liveSetting);
        Held<IToggleProvider> toggle = as<IToggleProvider>(element);
        ToggleState state = ToggleState_Indeterminate;
        if (toggle.p != nullptr) toggle->get_ToggleState(&state);
        EXPECT_EQ(toggle.p != nullptr ? static_cast<int>(state) : -1, row.toggleState);
        // Buttons invoke, choices toggle, nothing else has either.
        EXPECT_EQ(as<IInvokeProvider>(element).p != nullptr, row.controlType == UIA_ButtonControlTypeId);
        Held<IRawElementProviderFragment> parent;
        element->Navigate(NavigateDirection_Parent, &parent.p);
        EXPECT_EQ(nameOf(parent.p), L"uia_provider_test");  // the root, named by the caption
    }
}

TEST_F(Provider, MakesTheBoardAGridOfNamedDataItems) {
    auto children = childrenOf(rootFragment().p);
    IRawElementProviderFragment* board = named(children, L"Board");
    ASSERT_NE(board, nullptr);
    Held<IGridProvider> grid = as<IGridProvider>(board);
    ASSERT_NE(grid.p, nullptr);
    int rows = 0, columns = 0;
    grid->get_RowCount(&rows);
    grid->get_ColumnCount(&columns);
    EXPECT_EQ(rows * 10 + columns, 33);
    auto cells = childrenOf(board);
    ASSERT_EQ(cells.size(), 9u);
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        const std::wstring expected =
            L"row " + std::to_wstring(k / 3 + 1) + L", column " + std::to_wstring(k % 3 + 1) + L", empty";
        EXPECT_EQ(nameOf(cells[static_cast<size_t>(k)].p), expected);
        EXPECT_EQ(intOf(cells[static_cast<size_t>(k)].p, UIA_ControlTypePropertyId), UIA_DataItemControlTypeId);
        Held<IGridItemProvider> item = as<IGridItemProvider>(cells[static_cast<size_t>(k)].p);
        ASSERT_NE(item.p, nullptr);
        int row = -1, column = -1;
        item->get_Row(&row);
        item->get_Column(&column);
        EXPECT_EQ(row * 3 + column, k);
        Held<IRawElementProviderSimple> fromGrid;
        grid->GetItem(k / 3, k % 3, &fromGrid.p);
        EXPECT_EQ(nameOf(fromGrid.p), expected);
        EXPECT_NE(as<IInvokeProvider>(cells[static_cast<size_t>(k)].p).p, nullptr);
    }
}

TEST_F(Provider, PlacesEachControlOverItsPictureInScreenPixels) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    auto children = childrenOf(rootFragment().p);
    struct Place {
        const wchar_t* name;
        int x, y, width, height;  // client pixels at scale 1
    } places[] = {{L"Easy", 40, 60, 100, 40}, {L"Start", 400, 400, 100, 40}, {L"Board", 300, 60, 179, 179}};
    for (const Place& place : places) {
        SCOPED_TRACE(place.x);
        UiaRect rect{};
        named(children, place.name)->get_BoundingRectangle(&rect);
        EXPECT_EQ(rect.left, origin.x + place.x * scale);
        EXPECT_EQ(rect.top, origin.y + place.y * scale);
        EXPECT_EQ(rect.width, place.width * scale);
        EXPECT_EQ(rect.height, place.height * scale);
    }
    // The root at a point over Hard answers with Hard.
    Held<IRawElementProviderFragmentRoot> root = as<IRawElementProviderFragmentRoot>(rootFragment().p);
    Held<IRawElementProviderFragment> atPoint;
    root->ElementProviderFromPoint(origin.x + 90 * scale, origin.y + 130 * scale, &atPoint.p);
    EXPECT_EQ(nameOf(atPoint.p), L"Hard");
}

// The next three messages, after any motion the real pointer made before.
std::vector<InputMessage> clickMessages() {
    std::vector<InputMessage> got;
    for (;;) {
        const InputMessage message = waitForMessage(kMessageMouse);
        got.push_back(message);
        if (got.size() > 3) got.erase(got.begin());
        if (message.kind == WM_LBUTTONUP) return got;
    }
}

TEST_F(Provider, InvokingOrTogglingClicksTheControlsCentre) {
    struct ClickRow {
        const wchar_t* name;
        bool toggles;
        int x, y;  // the centre, game pixels
    } rows[] = {{L"Hard", true, 89, 129}, {L"Start", false, 449, 419}, {L"row 3, column 1, empty", false, 329, 209}};
    for (const ClickRow& row : rows) {
        SCOPED_TRACE(row.x);
        auto children = childrenOf(rootFragment().p);
        auto cells = childrenOf(named(children, L"Board"));
        IRawElementProviderFragment* element = named(children, row.name);
        if (element == nullptr) element = named(cells, row.name);
        ASSERT_NE(element, nullptr);
        HRESULT done = E_FAIL;
        if (row.toggles) done = as<IToggleProvider>(element)->Toggle();
        else done = as<IInvokeProvider>(element)->Invoke();
        EXPECT_EQ(done, S_OK);
        const std::vector<InputMessage> got = clickMessages();
        ASSERT_EQ(got.size(), 3u);
        const uint16_t kinds[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(got[k].kind, kinds[k]);
            EXPECT_EQ(got[k].x, row.x);
            EXPECT_EQ(got[k].y, row.y);
            EXPECT_EQ(got[k].leftButton, k == 1);
        }
    }
    // A control that a click would not press says so, and nothing is sent.
    auto children = childrenOf(rootFragment().p);
    EXPECT_EQ(as<IInvokeProvider>(named(children, L"Next game"))->Invoke(), static_cast<HRESULT>(0x80040200L));
}

TEST_F(Provider, UpdatesItsElementsInPlaceAndLetsGoOfThoseOfAnotherScreen) {
    auto children = childrenOf(rootFragment().p);
    IRawElementProviderFragment* hard = named(children, L"Hard");
    auto cells = childrenOf(named(children, L"Board"));
    show(probeScreen(true, CellCross), L"Easy", L"row 2, column 2, cross");
    ToggleState state = ToggleState_Off;
    as<IToggleProvider>(hard)->get_ToggleState(&state);
    EXPECT_EQ(state, ToggleState_On);
    EXPECT_EQ(nameOf(cells[4].p), L"row 2, column 2, cross");

    ScreenDescription other;
    other.screen = DescribedWelcome;
    describeScreen(&other);
    ASSERT_TRUE(waitUntil([] { return childrenOf(rootFragment().p).size() == 2; }));
    VARIANT gone;
    VariantInit(&gone);
    EXPECT_EQ(as<IRawElementProviderSimple>(hard)->GetPropertyValue(UIA_NamePropertyId, &gone),
              UIA_E_ELEMENTNOTAVAILABLE);
    EXPECT_EQ(as<IToggleProvider>(hard)->Toggle(), UIA_E_ELEMENTNOTAVAILABLE);
}

// The keyboard's focus and UI Automation's are one: a client's SetFocus moves
// it (HasKeyboardFocus, the root's GetFocus), a Tab taken by the game moves it
// on, and an element of a screen that has gone cannot take it.
TEST_F(Provider, FollowsTheKeyboardsFocusAndGivesItToAClient) {
    auto children = childrenOf(rootFragment().p);
    IRawElementProviderFragment* hard = named(children, L"Hard");
    IRawElementProviderFragment* start = named(children, L"Start");
    ASSERT_NE(hard, nullptr);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(hard->SetFocus(), S_OK);
    EXPECT_EQ(intOf(hard, UIA_HasKeyboardFocusPropertyId), 1);
    EXPECT_EQ(intOf(start, UIA_HasKeyboardFocusPropertyId), 0);
    auto focusNow = [] {
        IRawElementProviderFragment* focus = nullptr;
        Held<IRawElementProviderFragmentRoot> root = as<IRawElementProviderFragmentRoot>(rootFragment().p);
        if (root.p != nullptr) root->GetFocus(&focus);
        Held<IRawElementProviderFragment> held(focus);
        return focus != nullptr ? nameOf(focus) : std::wstring();
    };
    EXPECT_EQ(focusNow(), L"Hard");

    // Tab, as the game takes it from the queue: the next control in reading order.
    PostMessageW(window, WM_KEYDOWN, 0x09, 0x000F0001);
    PostMessageW(window, WM_KEYUP, 0x09, static_cast<LPARAM>(0xC00F0001u));
    for (int k = 0; k < 2; ++k) waitForMessage(kMessageKey);
    EXPECT_TRUE(waitUntil([&] { return focusNow() == L"Start"; })) << "the focus is on " << std::string(focusNow().begin(), focusNow().end());
    EXPECT_EQ(intOf(start, UIA_HasKeyboardFocusPropertyId), 1);

    ScreenDescription other;
    other.screen = DescribedWelcome;
    describeScreen(&other);
    ASSERT_TRUE(waitUntil([] { return childrenOf(rootFragment().p).size() == 2; }));
    EXPECT_EQ(start->SetFocus(), UIA_E_ELEMENTNOTAVAILABLE);
    EXPECT_EQ(focusNow(), L"");
}

struct Notification {
    IRawElementProviderSimple* provider;
    NotificationKind kind;
    NotificationProcessing processing;
    std::wstring text;
};
std::mutex notificationsMutex;
std::vector<Notification> notifications;

HRESULT WINAPI recordNotification(IRawElementProviderSimple* provider, NotificationKind kind,
                                  NotificationProcessing processing, BSTR text, BSTR) {
    std::lock_guard<std::mutex> lock(notificationsMutex);
    notifications.push_back({provider, kind, processing, text != nullptr ? text : L""});
    return S_OK;
}

TEST_F(Provider, AnnouncesThroughTheNotificationEventWhereThereIsOne) {
    raiseNotificationsWith(recordNotification);
    ScreenDescription said = probeScreen(true, CellEmpty);
    std::snprintf(said.announcement, sizeof said.announcement, "Difficulty: Hard.");
    describeScreen(&said);
    ASSERT_TRUE(waitUntil([] {
        std::lock_guard<std::mutex> lock(notificationsMutex);
        return !notifications.empty();
    }));
    std::lock_guard<std::mutex> lock(notificationsMutex);
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].text, L"Difficulty: Hard.");
    EXPECT_EQ(notifications[0].kind, NotificationKind_Other);
    EXPECT_EQ(notifications[0].processing, NotificationProcessing_ImportantAll);
    Held<IRawElementProviderSimple> root(automationRoot());
    EXPECT_EQ(notifications[0].provider, root.p);
    notifications.clear();
}

TEST_F(Provider, AnnouncesThroughThePoliteLiveTextWhereThereIsNone) {
    ScreenDescription said = probeScreen(false, CellEmpty);
    std::snprintf(said.announcement, sizeof said.announcement, "Difficulty: Easy.");
    describeScreen(&said);
    EXPECT_TRUE(waitUntil([] {
        auto children = childrenOf(rootFragment().p);
        return !children.empty() && nameOf(children.back().p) == L"Difficulty: Easy.";
    }));
    auto children = childrenOf(rootFragment().p);
    EXPECT_EQ(intOf(children.back().p, UIA_LiveSettingPropertyId), Polite);
}

}  // namespace
