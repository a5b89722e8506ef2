// The Win32 window's UI Automation provider called in its own process: the tree, places, patterns, updates, announcements.
//
// Wine 8 cannot invoke, select or deliver events across processes
// (run-uia-test reads the tree from another process), so these tests call
// the provider's interfaces directly, on the real Win32 backend and window.
// Only a real Windows machine can confirm that UI Automation's core hands
// clients' Invoke and Select calls to these methods, that Narrator and NVDA
// say the notifications (Wine has no UiaRaiseNotificationEvent: the tests
// stand a recorder in for it and for the events) and the live-region
// changes, and that the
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
#include "windows/win32_uia_element.h"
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

// A setup-like screen with every kind of control: a row of two choices, a button, a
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
    DescribedControl& easy = add(ControlChoice, 40, 60, 139, 99, "Easy");
    DescribedControl& difficult = add(ControlChoice, 40, 110, 139, 149, "Hard");
    easy.chosen = !hard;
    difficult.chosen = hard;
    easy.group = difficult.group = "Difficulty";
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

// Every element under the root, depth first: the tree in reading order.
std::vector<Held<IRawElementProviderFragment>> treeOf(IRawElementProviderFragment* parent) {
    std::vector<Held<IRawElementProviderFragment>> all;
    for (auto& child : childrenOf(parent)) {
        auto below = treeOf(child.p);
        all.push_back(std::move(child));
        for (auto& element : below) all.push_back(std::move(element));
    }
    return all;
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

IRawElementProviderFragment* named(std::vector<Held<IRawElementProviderFragment>>& elements, const wchar_t* name) {
    for (auto& element : elements)
        if (nameOf(element.p) == name) return element.p;
    return nullptr;
}

// Hands the window the description and waits until the tree shows its centre cell.
void show(const ScreenDescription& description, const std::wstring& centreName) {
    describeScreen(&description);
    ASSERT_TRUE(waitUntil([&] {
        auto tree = treeOf(rootFragment().p);
        return named(tree, centreName.c_str()) != nullptr;
    }));
}

bool selected(IUnknown* element) {
    BOOL is = FALSE;
    Held<ISelectionItemProvider> item = as<ISelectionItemProvider>(element);
    return item.p != nullptr && SUCCEEDED(item->get_IsSelected(&is)) && is;
}

// The names of what a row's Selection pattern holds.
std::vector<std::wstring> selectionOf(IUnknown* group) {
    std::vector<std::wstring> names;
    SAFEARRAY* selection = nullptr;
    if (FAILED(as<ISelectionProvider>(group)->GetSelection(&selection)) || selection == nullptr) return names;
    IUnknown** items = nullptr;
    SafeArrayAccessData(selection, reinterpret_cast<void**>(&items));
    for (ULONG k = 0; k < selection->rgsabound[0].cElements; ++k) names.push_back(nameOf(items[k]));
    SafeArrayUnaccessData(selection);
    SafeArrayDestroy(selection);
    return names;
}

// The events raised, as a recorder in place of UiaRaiseAutomationEvent.
std::mutex eventsMutex;
std::vector<std::pair<EVENTID, std::wstring>> events;  // the event and its element's name

HRESULT WINAPI recordEvent(IRawElementProviderSimple* provider, EVENTID id) {
    const std::wstring name = nameOf(provider);
    std::lock_guard<std::mutex> lock(eventsMutex);
    events.emplace_back(id, name);
    return S_OK;
}

class Provider : public testing::Test {
protected:
    void SetUp() override {
        raiseNotificationsWith(nullptr);
        raiseEventsWith(nullptr);
        show(probeScreen(false, CellEmpty), L"row 2, column 2, empty");
    }
};

struct ElementRow {
    const wchar_t* name;
    int controlType;
    int enabled;
    int selected;     // -1 where there is no SelectionItem pattern
    int liveSetting;  // -1 where none is set
    const wchar_t* parent;
};

TEST_F(Provider, GivesEachControlItsNameTypeAndState) {
    constexpr const wchar_t* kRoot = L"uia_provider_test";  // the root, named by the caption
    const ElementRow rows[] = {
        {L"Difficulty", UIA_GroupControlTypeId, 1, -1, -1, kRoot},
        {L"Easy", UIA_RadioButtonControlTypeId, 1, 1, -1, L"Difficulty"},
        {L"Hard", UIA_RadioButtonControlTypeId, 1, 0, -1, L"Difficulty"},
        {L"Start", UIA_ButtonControlTypeId, 1, -1, -1, kRoot},
        {L"Next game", UIA_ButtonControlTypeId, 0, -1, -1, kRoot},
        {L"Board", UIA_DataGridControlTypeId, 1, -1, -1, kRoot},
    };
    auto tree = treeOf(rootFragment().p);
    const ElementRow texts[] = {
        {L"Your move.", UIA_TextControlTypeId, 1, -1, -1, kRoot},
        // The announcements' live text, named before the first.
        {L"Noughts & Crosses", UIA_TextControlTypeId, 1, -1, Polite, kRoot},
    };
    ASSERT_EQ(tree.size(), std::size(rows) + 9 + std::size(texts));
    auto check = [](IRawElementProviderFragment* element, const ElementRow& row) {
        EXPECT_EQ(nameOf(element), row.name);
        EXPECT_EQ(intOf(element, UIA_ControlTypePropertyId), row.controlType);
        EXPECT_EQ(intOf(element, UIA_IsEnabledPropertyId), row.enabled);
        EXPECT_EQ(intOf(element, UIA_LiveSettingPropertyId), row.liveSetting);
        Held<ISelectionItemProvider> item = as<ISelectionItemProvider>(element);
        EXPECT_EQ(item.p != nullptr ? int{selected(element)} : -1, row.selected);
        if (item.p != nullptr) {
            EXPECT_EQ(intOf(element, UIA_SelectionItemIsSelectedPropertyId), row.selected);
        }
        // Buttons invoke, radio buttons are selected, groups hold a
        // selection; nothing has a Toggle pattern.
        EXPECT_EQ(as<IInvokeProvider>(element).p != nullptr, row.controlType == UIA_ButtonControlTypeId);
        EXPECT_EQ(as<ISelectionProvider>(element).p != nullptr, row.controlType == UIA_GroupControlTypeId);
        IUnknown* toggle = nullptr;
        Held<IRawElementProviderSimple> simple = as<IRawElementProviderSimple>(element);
        simple->GetPatternProvider(UIA_TogglePatternId, &toggle);
        EXPECT_EQ(toggle, nullptr);
        Held<IRawElementProviderFragment> parent;
        element->Navigate(NavigateDirection_Parent, &parent.p);
        EXPECT_EQ(nameOf(parent.p), row.parent);
    };
    for (size_t k = 0; k < std::size(rows); ++k) {
        SCOPED_TRACE(k);
        check(tree[k].p, rows[k]);
    }
    for (size_t k = 0; k < std::size(texts); ++k) {
        SCOPED_TRACE(k);
        check(tree[std::size(rows) + 9 + k].p, texts[k]);
    }
}

// A row's group holds one choice at a time and keeps it; its radio buttons
// answer as Windows' own do, and the one that becomes chosen says so.
TEST_F(Provider, MakesEachRowOfChoicesAGroupOfRadioButtons) {
    raiseEventsWith(recordEvent);
    auto tree = treeOf(rootFragment().p);
    IRawElementProviderFragment* group = named(tree, L"Difficulty");
    IRawElementProviderFragment* easy = named(tree, L"Easy");
    IRawElementProviderFragment* hard = named(tree, L"Hard");
    ASSERT_NE(group, nullptr);
    Held<ISelectionProvider> selection = as<ISelectionProvider>(group);
    BOOL multiple = TRUE, required = FALSE;
    EXPECT_EQ(selection->get_CanSelectMultiple(&multiple), S_OK);
    EXPECT_EQ(selection->get_IsSelectionRequired(&required), S_OK);
    EXPECT_FALSE(multiple);
    EXPECT_TRUE(required);
    EXPECT_EQ(selectionOf(group), std::vector<std::wstring>{L"Easy"});
    for (IRawElementProviderFragment* choice : {easy, hard}) {
        Held<ISelectionItemProvider> item = as<ISelectionItemProvider>(choice);
        Held<IRawElementProviderSimple> container;
        EXPECT_EQ(item->get_SelectionContainer(&container.p), S_OK);
        EXPECT_EQ(nameOf(container.p), L"Difficulty");
        // One is chosen at a time, and a chosen one stays until another is.
        EXPECT_EQ(item->AddToSelection(), UIA_E_INVALIDOPERATION);
        EXPECT_EQ(item->RemoveFromSelection(), UIA_E_INVALIDOPERATION);
    }
    EXPECT_TRUE(selected(easy));
    // "1 of 2", "2 of 2".
    EXPECT_EQ(intOf(easy, UIA_PositionInSetPropertyId) * 10 + intOf(easy, UIA_SizeOfSetPropertyId), 12);
    EXPECT_EQ(intOf(hard, UIA_PositionInSetPropertyId) * 10 + intOf(hard, UIA_SizeOfSetPropertyId), 22);

    // Hard chosen (by any input: the description says so).
    // The selection events raised, by the name of their element.
    auto selections = [] {
        std::vector<std::wstring> names;
        std::lock_guard<std::mutex> lock(eventsMutex);
        for (const auto& event : events)
            if (event.first == UIA_SelectionItem_ElementSelectedEventId) names.push_back(event.second);
        return names;
    };
    const ScreenDescription hardChosen = probeScreen(true, CellEmpty);
    describeScreen(&hardChosen);
    EXPECT_TRUE(waitUntil([&] { return !selections().empty(); }));
    EXPECT_EQ(selections(), std::vector<std::wstring>{L"Hard"});
    EXPECT_TRUE(selected(hard));
    EXPECT_FALSE(selected(easy));
    EXPECT_EQ(selectionOf(group), std::vector<std::wstring>{L"Hard"});
    raiseEventsWith(nullptr);
    std::lock_guard<std::mutex> lock(eventsMutex);
    events.clear();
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
    auto children = treeOf(rootFragment().p);
    struct Place {
        const wchar_t* name;
        int x, y, width, height;  // client pixels at scale 1
    } places[] = {{L"Easy", 40, 60, 100, 40},
                  {L"Difficulty", 40, 60, 100, 90},  // its two choices
                  {L"Start", 400, 400, 100, 40},
                  {L"Board", 300, 60, 179, 179}};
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

TEST_F(Provider, InvokingOrSelectingClicksTheControlsCentre) {
    struct ClickRow {
        const wchar_t* name;
        bool selects;
        int x, y;  // the centre, game pixels
    } rows[] = {{L"Hard", true, 89, 129}, {L"Start", false, 449, 419}, {L"row 3, column 1, empty", false, 329, 209}};
    for (const ClickRow& row : rows) {
        SCOPED_TRACE(row.x);
        auto tree = treeOf(rootFragment().p);
        IRawElementProviderFragment* element = named(tree, row.name);
        ASSERT_NE(element, nullptr);
        HRESULT done = E_FAIL;
        if (row.selects) done = as<ISelectionItemProvider>(element)->Select();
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
    EXPECT_EQ(as<IInvokeProvider>(named(children, L"Next game"))->Invoke(), UIA_E_ELEMENTNOTENABLED);
}

TEST_F(Provider, UpdatesItsElementsInPlaceAndLetsGoOfThoseOfAnotherScreen) {
    auto children = treeOf(rootFragment().p);
    IRawElementProviderFragment* hard = named(children, L"Hard");
    IRawElementProviderFragment* group = named(children, L"Difficulty");
    auto cells = childrenOf(named(children, L"Board"));
    show(probeScreen(true, CellCross), L"row 2, column 2, cross");
    EXPECT_TRUE(selected(hard));
    EXPECT_EQ(nameOf(cells[4].p), L"row 2, column 2, cross");

    ScreenDescription other;
    other.screen = DescribedWelcome;
    describeScreen(&other);
    ASSERT_TRUE(waitUntil([] { return childrenOf(rootFragment().p).size() == 2; }));
    VARIANT gone;
    VariantInit(&gone);
    EXPECT_EQ(as<IRawElementProviderSimple>(hard)->GetPropertyValue(UIA_NamePropertyId, &gone),
              UIA_E_ELEMENTNOTAVAILABLE);
    // Nothing of the gone screen's choices and rows acts or answers.
    Held<ISelectionItemProvider> item = as<ISelectionItemProvider>(hard);
    Held<ISelectionProvider> row = as<ISelectionProvider>(group);
    BOOL answer = FALSE;
    SAFEARRAY* selection = nullptr;
    IRawElementProviderSimple* container = nullptr;
    const HRESULT calls[] = {item->Select(),
                             item->AddToSelection(),
                             item->RemoveFromSelection(),
                             item->get_IsSelected(&answer),
                             item->get_SelectionContainer(&container),
                             row->GetSelection(&selection),
                             row->get_CanSelectMultiple(&answer),
                             row->get_IsSelectionRequired(&answer)};
    for (size_t k = 0; k < std::size(calls); ++k) EXPECT_EQ(calls[k], UIA_E_ELEMENTNOTAVAILABLE) << "call " << k;
    EXPECT_EQ(selection, nullptr);
    EXPECT_EQ(container, nullptr);
}

// The keyboard's focus and UI Automation's are one: a client's SetFocus moves
// it (HasKeyboardFocus, the root's GetFocus), a Tab taken by the game moves it
// on, and an element of a screen that has gone cannot take it.
TEST_F(Provider, FollowsTheKeyboardsFocusAndGivesItToAClient) {
    auto children = treeOf(rootFragment().p);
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

// A window thread held in a call of UI Automation's cannot keep the program:
// closeWindow ends it at once with status 0. Here the window thread is held
// at the tree's lock in a WM_GETOBJECT, as behind a provider call that never
// returns; the program is a child process of the test's (a death test).
TEST(Closing, EndsTheProgramWhenTheWindowThreadIsHeld) {
    EXPECT_EXIT(
        {
            std::lock_guard<std::mutex> hold(uia::treeMutex);
            // Taken before closeWindow's own message, so the thread never reaches it.
            PostMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(UiaRootObjectId));
            closeWindow();
            std::fprintf(stderr, "closeWindow returned\n");
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "^$");
}

}  // namespace
