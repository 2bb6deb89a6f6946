// The main dialog from the real template, driven by real messages, with the script bridge's
// runner replaced by a recorder that gives canned answers.
#include "app_state.h"
#include "main_dialog.h"
#include "pq_image.h"
#include "pq_settings.h"
#include "resource.h"
#include "script_bridge.h"
#include "window_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// What the page was asked, and what it answers.
struct Recorder {
    std::vector<std::wstring> calls;
    std::deque<std::wstring> pointAnswers; // one per getPoint; none left: nothing read
    std::wstring distanceAnswer = L"2500";
    std::wstring locationAnswer;
    std::vector<HCURSOR> classCursorAtLookup;
};

Recorder* g_recorder = nullptr;

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

bool RecordCall(const wchar_t* callText, std::wstring* result) {
    const std::wstring call = callText;
    g_recorder->calls.push_back(call);
    if (result == nullptr)
        return true;
    if (StartsWith(call, L"getPoint(")) {
        if (!g_recorder->pointAnswers.empty()) {
            *result = g_recorder->pointAnswers.front();
            g_recorder->pointAnswers.pop_front();
        }
    } else if (StartsWith(call, L"getDistance(")) {
        *result = g_recorder->distanceAnswer;
    } else if (StartsWith(call, L"getLocation(")) {
        *result = g_recorder->locationAnswer;
        g_recorder->classCursorAtLookup.push_back(
            reinterpret_cast<HCURSOR>(GetClassLongPtrW(g_hMainDialog, GCLP_HCURSOR)));
    }
    return true;
}

void ResetApplicationState() {
    std::free(g_routePoints);
    g_routePoints = nullptr;
    g_routePointCount = 0;
    g_routeLengthKm = 0.0;
    g_lastClickLat = 0.0;
    g_lastClickLon = 0.0;
    g_hMainDialog = nullptr;
    g_hBrowserHost = nullptr;
    delete g_markerImage;
    g_markerImage = nullptr;
}

bool FileExists(const wchar_t* path) {
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadWholeFile(const wchar_t* path) {
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string text(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    text.resize(read);
    return text;
}

class MainDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetApplicationState();
        g_hInstance = GetModuleHandleW(nullptr);
        g_hArrowCursor = LoadCursorW(nullptr, IDC_ARROW);
        g_hWaitCursor = LoadCursorW(nullptr, IDC_WAIT);
        g_recorder = &recorder_;
        SetScriptRunner(RecordCall);
        GetMapPagePath(pagePath_);
        DeleteFileW(pagePath_);
        RegisterHost();
        dialog_ =
            CreateDialogParamW(g_hInstance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc, 0);
        ASSERT_NE(dialog_, nullptr);
        RECT map = {};
        GetWindowRect(Item(IDC_MAP_AREA), &map);
        MapWindowPoints(HWND_DESKTOP, dialog_, reinterpret_cast<POINT*>(&map), 2);
        map_ = map;
    }

    void TearDown() override {
        if (dialog_ != nullptr && IsWindow(dialog_))
            DestroyWindow(dialog_);
        UnregisterHost();
        SetScriptRunner(nullptr);
        g_recorder = nullptr;
        DeleteFileW(pagePath_);
        ResetApplicationState();
    }

    virtual void RegisterHost() {}
    virtual void UnregisterHost() {}

    HWND Item(int id) const { return GetDlgItem(dialog_, id); }
    bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
    bool Checked(int id) const { return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    std::wstring Text(int id) const { return WindowText(Item(id)); }

    // A press of the user on a button: the button checks itself and notifies the dialog.
    void Press(int id) { SendMessageW(Item(id), BM_CLICK, 0, 0); }

    // A left button press on the dialog, dx and dy pixels from the map's top-left corner.
    void ClickMap(int dx, int dy) {
        SendMessageW(dialog_, WM_LBUTTONDOWN, MK_LBUTTON,
                     MAKELPARAM(map_.left + dx, map_.top + dy));
    }

    std::vector<std::wstring> ListEntries() const {
        std::vector<std::wstring> entries;
        HWND list = Item(IDC_ROUTE_LIST);
        const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t text[256] = L"";
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        return entries;
    }
    LRESULT Selection() const { return SendMessageW(Item(IDC_ROUTE_LIST), LB_GETCURSEL, 0, 0); }

    // Two points in "Add Points" mode: 45.5 N 73.25 W, then 33.9 S 151.2 E, 2.5 km apart.
    void AddTwoPoints() {
        Press(IDC_ADD_POINTS);
        recorder_.pointAnswers = {L"45.5;-73.25", L"-33.9;151.2"};
        ClickMap(10, 20);
        ClickMap(30, 40);
        recorder_.calls.clear();
    }

    Recorder recorder_;
    wchar_t pagePath_[kPagePathChars] = L"";
    HWND dialog_ = nullptr;
    RECT map_ = {}; // the map placeholder in the dialog's client coordinates
};

TEST_F(MainDialogTest, StartsInDragMapModeWithSaveAndClearDisabledAndWritesThePage) {
    EXPECT_EQ(g_hMainDialog, dialog_);
    EXPECT_EQ(g_hBrowserHost, nullptr); // no host window class is registered here
    EXPECT_TRUE(Checked(IDC_DRAG_MAP));
    EXPECT_FALSE(Checked(IDC_ADD_POINTS));
    EXPECT_FALSE(Checked(IDC_RETRIEVE_LOCATIONS));
    EXPECT_FALSE(Enabled(IDC_SAVE_ROUTE));
    EXPECT_FALSE(Enabled(IDC_CLEAR_ROUTE));
    EXPECT_TRUE(Enabled(IDC_LOAD_ROUTE));
    EXPECT_TRUE(Enabled(IDC_ROUTE_LIST));
    EXPECT_TRUE(ListEntries().empty());
    EXPECT_EQ(Text(IDC_ROUTE_LENGTH), L"0.0");
    EXPECT_EQ(Text(IDC_WEB_LINK), L"" PQ_MAKER_URL);
    EXPECT_TRUE(recorder_.calls.empty());

    // The page is written for the size of the map placeholder, in pixels.
    ASSERT_TRUE(FileExists(pagePath_));
    const std::string page = ReadWholeFile(pagePath_);
    const std::string size = "width: " + std::to_string(map_.right - map_.left) +
                             "px; height: " + std::to_string(map_.bottom - map_.top) + "px";
    EXPECT_NE(page.find(size), std::string::npos) << page;
    EXPECT_EQ(page.find('\n'), std::string::npos);

    // Centred on the desktop.
    RECT window = {}, desktop = {};
    GetWindowRect(dialog_, &window);
    GetWindowRect(GetDesktopWindow(), &desktop);
    EXPECT_NEAR((window.left + window.right) / 2.0, (desktop.left + desktop.right) / 2.0, 1.0);
    EXPECT_NEAR((window.top + window.bottom) / 2.0, (desktop.top + desktop.bottom) / 2.0, 1.0);
}

TEST_F(MainDialogTest, ClicksOverTheMapAskForThePositionAndOthersDoNothing) {
    const int width = map_.right - map_.left;
    const int height = map_.bottom - map_.top;
    const struct {
        int dx, dy;
        bool overMap;
    } clicks[] = {
        {0, 0, true},       {10, 20, true},      {width - 1, height - 1, true},
        {width, 10, false}, {10, height, false}, {width, height, false},
        {-1, 10, false},    {10, -1, false},     {width + 50, 30, false},
    };
    for (const auto& c : clicks) {
        recorder_.calls.clear();
        recorder_.pointAnswers = {L"12.25;-3.5"};
        g_lastClickLat = g_lastClickLon = 0.0;
        ClickMap(c.dx, c.dy);
        if (c.overMap) {
            // One pixel up and left of the point in the placeholder: the page's own origin.
            const std::wstring expected = L"getPoint(" + std::to_wstring(c.dx - 1) + L", " +
                                          std::to_wstring(c.dy - 1) + L");";
            EXPECT_EQ(recorder_.calls, std::vector<std::wstring>{expected});
            EXPECT_EQ(g_lastClickLat, 12.25);
            EXPECT_EQ(g_lastClickLon, -3.5);
        } else {
            EXPECT_TRUE(recorder_.calls.empty()) << c.dx << ", " << c.dy;
            EXPECT_EQ(g_lastClickLat, 0.0);
        }
    }
    // "Drag Map" mode: the position is kept, no point is added.
    EXPECT_EQ(g_routePointCount, 0);
    EXPECT_TRUE(ListEntries().empty());
}

TEST_F(MainDialogTest, AddPointsGivesMarkersLinesDistancesAndEntries) {
    Press(IDC_ADD_POINTS);
    EXPECT_TRUE(Checked(IDC_ADD_POINTS));
    EXPECT_FALSE(Checked(IDC_DRAG_MAP));
    EXPECT_EQ(recorder_.calls, std::vector<std::wstring>{L"setHybridMap();"});

    recorder_.calls.clear();
    recorder_.pointAnswers = {L"45.5;-73.25", L"-33.9;151.2"};
    ClickMap(10, 20);
    EXPECT_EQ(recorder_.calls,
              (std::vector<std::wstring>{L"getPoint(9, 19);",
                                         L"addMarker(45.50000000000000, -73.25000000000000);"}));
    EXPECT_EQ(ListEntries(), std::vector<std::wstring>{L"01: 45.500000 N, 73.250000 W"});
    EXPECT_EQ(Selection(), 0);
    EXPECT_EQ(Text(IDC_ROUTE_LENGTH), L"0.0");
    EXPECT_FALSE(Enabled(IDC_SAVE_ROUTE));
    EXPECT_FALSE(Enabled(IDC_CLEAR_ROUTE));

    recorder_.calls.clear();
    ClickMap(30, 40);
    EXPECT_EQ(recorder_.calls,
              (std::vector<std::wstring>{
                  L"getPoint(29, 39);", L"addMarker(-33.90000000000000, 151.19999999999999);",
                  L"addLine(45.50000000000000, -73.25000000000000, -33.90000000000000, "
                  L"151.19999999999999);",
                  // The new point first, then the previous one.
                  L"getDistance(-33.90000000000000, 151.19999999999999, 45.50000000000000, "
                  L"-73.25000000000000);"}));
    EXPECT_EQ(ListEntries(), (std::vector<std::wstring>{L"01: 45.500000 N, 73.250000 W",
                                                        L"02: 33.900000 S, 151.200000 E"}));
    EXPECT_EQ(Selection(), 1);
    EXPECT_EQ(Text(IDC_ROUTE_LENGTH), L"2.5");
    EXPECT_DOUBLE_EQ(g_routeLengthKm, 2.5);
    EXPECT_TRUE(Enabled(IDC_SAVE_ROUTE));
    EXPECT_TRUE(Enabled(IDC_CLEAR_ROUTE));

    ASSERT_EQ(g_routePointCount, 2);
    EXPECT_EQ(g_routePoints[0].latitude, 45.5);
    EXPECT_EQ(g_routePoints[0].longitude, -73.25);
    EXPECT_EQ(g_routePoints[1].latitude, -33.9);
    EXPECT_EQ(g_routePoints[1].longitude, 151.2);
    EXPECT_STREQ(g_routePoints[1].name, L"");

    // A third point adds its distance to the total.
    recorder_.pointAnswers = {L"1;2"};
    recorder_.distanceAnswer = L"1260";
    ClickMap(50, 60);
    EXPECT_EQ(Text(IDC_ROUTE_LENGTH), L"3.8");
    EXPECT_EQ(ListEntries().back(), L"03: 1.000000 N, 2.000000 E");
}

TEST_F(MainDialogTest, RetrieveLocationsNamesTheEntryUnderTheWaitCursor) {
    Press(IDC_ADD_POINTS);
    Press(IDC_RETRIEVE_LOCATIONS);
    EXPECT_TRUE(Checked(IDC_RETRIEVE_LOCATIONS));
    recorder_.calls.clear();

    recorder_.pointAnswers = {L"45.75;4.85", L"48.85;2.35"};
    recorder_.locationAnswer =
        L"<geonames><geoname><name>Lyon</name><lat>45.75</lat></geoname></geonames>";
    ClickMap(10, 20);
    EXPECT_EQ(recorder_.calls,
              (std::vector<std::wstring>{
                  L"getPoint(9, 19);",
                  L"getLocation("
                  L"\"" PQ_PLACE_NAME_BASE L"/findNearbyPlaceName?lat=45.750000&lng=4.850000\");",
                  L"addMarker(45.75000000000000, 4.85000000000000);"}));
    EXPECT_STREQ(g_routePoints[0].name, L"Lyon");
    EXPECT_EQ(recorder_.classCursorAtLookup, std::vector<HCURSOR>{g_hWaitCursor});
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(dialog_, GCLP_HCURSOR)), g_hArrowCursor);

    // An answer without a name element gives an entry without a name.
    recorder_.locationAnswer = L"<geonames></geonames>";
    ClickMap(11, 21);
    EXPECT_EQ(ListEntries(), (std::vector<std::wstring>{L"01: 45.750000 N, 4.850000 E (Lyon)",
                                                        L"02: 48.850000 N, 2.350000 E"}));
}

TEST_F(MainDialogTest, ClearRouteEmptiesListAndMapAndStartsNumberingAgain) {
    AddTwoPoints();
    Press(IDC_CLEAR_ROUTE);
    EXPECT_EQ(recorder_.calls, std::vector<std::wstring>{L"clearMarkers();"});
    EXPECT_TRUE(ListEntries().empty());
    EXPECT_FALSE(Enabled(IDC_ROUTE_LIST));
    EXPECT_EQ(Text(IDC_ROUTE_LENGTH), L"0.0");
    EXPECT_FALSE(Enabled(IDC_CLEAR_ROUTE));
    EXPECT_FALSE(Enabled(IDC_SAVE_ROUTE));
    EXPECT_EQ(g_routePointCount, 0);
    EXPECT_EQ(g_routeLengthKm, 0.0);
    EXPECT_NE(g_routePoints, nullptr); // the block is kept

    recorder_.pointAnswers = {L"-10;-20"};
    ClickMap(5, 5);
    EXPECT_EQ(ListEntries(), std::vector<std::wstring>{L"01: 10.000000 S, 20.000000 W"});
    EXPECT_TRUE(Enabled(IDC_ROUTE_LIST));
}

TEST_F(MainDialogTest, SelectingAnEntryOnlyCentresTheMapOnIt) {
    AddTwoPoints();
    // The user clicks the first entry.
    HWND list = Item(IDC_ROUTE_LIST);
    RECT item = {};
    SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM(item.left + 5, (item.top + item.bottom) / 2);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list, WM_LBUTTONUP, 0, at);
    PumpMessages();

    EXPECT_EQ(Selection(), 0);
    EXPECT_EQ(recorder_.calls, std::vector<std::wstring>{L"moveTo(45.500000, -73.250000);"});
    EXPECT_EQ(ListEntries().size(), 2u);
    EXPECT_EQ(g_routePointCount, 2);
    EXPECT_EQ(Text(IDC_ROUTE_LENGTH), L"2.5");
    EXPECT_TRUE(Enabled(IDC_SAVE_ROUTE));
}

TEST_F(MainDialogTest, ModeButtonsRunTheirScriptEveryTime) {
    Press(IDC_ADD_POINTS);
    Press(IDC_ADD_POINTS);
    Press(IDC_DRAG_MAP);
    EXPECT_EQ(recorder_.calls, (std::vector<std::wstring>{L"setHybridMap();", L"setHybridMap();",
                                                          L"setNormalMap();"}));
    EXPECT_TRUE(Checked(IDC_DRAG_MAP));
    EXPECT_FALSE(Checked(IDC_ADD_POINTS));
}

TEST_F(MainDialogTest, WithoutAnAnsweringPageClicksAddPointsAtTheLastPosition) {
    // The runner that talks to the page: without a host window nothing runs, the last
    // position stays 0, 0 and distances count as 0.
    SetScriptRunner(nullptr);
    Press(IDC_ADD_POINTS);
    ClickMap(10, 10);
    ClickMap(20, 20);
    EXPECT_EQ(ListEntries(), (std::vector<std::wstring>{L"01: 0.000000 N, 0.000000 E",
                                                        L"02: 0.000000 N, 0.000000 E"}));
    EXPECT_EQ(Text(IDC_ROUTE_LENGTH), L"0.0");
    EXPECT_TRUE(Enabled(IDC_SAVE_ROUTE));
    EXPECT_TRUE(Enabled(IDC_CLEAR_ROUTE));
    // A repaint request with no host window repaints nothing.
    SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(0, 3), 0);
}

TEST_F(MainDialogTest, RoutePointNamesAreCutTo127Characters) {
    const std::wstring longName(200, L'n');
    ASSERT_EQ(AppendRoutePoint(1.0, 2.0, longName.c_str()), 1);
    ASSERT_EQ(AppendRoutePoint(3.0, 4.0, nullptr), 1);
    ASSERT_EQ(g_routePointCount, 2);
    EXPECT_EQ(std::wstring(g_routePoints[0].name), longName.substr(0, 127));
    EXPECT_STREQ(g_routePoints[1].name, L"");
    EXPECT_EQ(g_routePoints[1].latitude, 3.0);
    EXPECT_TRUE(Enabled(IDC_SAVE_ROUTE));
    EXPECT_TRUE(Enabled(IDC_CLEAR_ROUTE));
}

// Commands 1 and 2 end the dialog whatever their source and delete the page file.
TEST_F(MainDialogTest, OkAndCancelEndTheDialogAndDeleteThePage) {
    enum Source { kCommandOk, kCommandCancel, kAccelerator, kEscapeKey, kCloseBox };
    for (Source source : {kCommandOk, kCommandCancel, kAccelerator, kEscapeKey, kCloseBox}) {
        SCOPED_TRACE(source);
        if (dialog_ == nullptr || !IsWindowVisible(dialog_)) {
            if (dialog_ != nullptr)
                DestroyWindow(dialog_);
            dialog_ = CreateDialogParamW(g_hInstance, MAKEINTRESOURCEW(IDD_MAIN), nullptr,
                                         MainDialogProc, 0);
        }
        ASSERT_TRUE(FileExists(pagePath_));
        g_markerImage = new PqImage();

        switch (source) {
        case kCommandOk:
            SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            break;
        case kCommandCancel:
            SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            break;
        case kAccelerator:
            SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDCANCEL, 1), 0);
            break;
        case kEscapeKey: {
            MSG msg = {Item(IDC_ROUTE_LIST), WM_KEYDOWN, VK_ESCAPE, 0x00010001, 0, {0, 0}};
            IsDialogMessageW(dialog_, &msg);
            PumpMessages();
            break;
        }
        case kCloseBox:
            SendMessageW(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
            PumpMessages();
            break;
        }
        EXPECT_FALSE(IsWindowVisible(dialog_));
        EXPECT_FALSE(FileExists(pagePath_));
        EXPECT_EQ(g_markerImage, nullptr);
    }
}

// A host window class of the test's own: records how the dialog creates it and its repaints.
struct HostRecord {
    std::wstring text;
    DWORD style = 0;
    RECT rect = {};
    HWND parent = nullptr;
    int paints = 0;
};
HostRecord g_host;

LRESULT CALLBACK FakeHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        g_host.text = create->lpszName != nullptr ? create->lpszName : L"";
        g_host.style = static_cast<DWORD>(create->style);
        g_host.rect = {create->x, create->y, create->x + create->cx, create->y + create->cy};
        g_host.parent = create->hwndParent;
    } else if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        ++g_host.paints;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class MainDialogHostTest : public MainDialogTest {
protected:
    void RegisterHost() override {
        g_host = HostRecord();
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = FakeHostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"BrowserHostClass";
        ASSERT_NE(RegisterClassExW(&wc), 0);
    }
    void UnregisterHost() override {
        UnregisterClassW(L"BrowserHostClass", GetModuleHandleW(nullptr));
    }
};

TEST_F(MainDialogHostTest, HostCoversTheMapAndOpensThePage) {
    ASSERT_NE(g_hBrowserHost, nullptr);
    EXPECT_EQ(GetParent(g_hBrowserHost), dialog_);
    EXPECT_EQ(g_host.parent, dialog_);
    EXPECT_EQ(g_host.text, pagePath_);
    EXPECT_EQ(g_host.style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_BORDER));
    EXPECT_TRUE(EqualRect(&g_host.rect, &map_));
    EXPECT_EQ(GetDlgCtrlID(g_hBrowserHost), 0);

    wchar_t folder[kExeFolderChars];
    GetExeFolder(folder);
    EXPECT_EQ(std::wstring(pagePath_), std::wstring(folder) + L"\\map.html");
    EXPECT_TRUE(IsWindowEnabled(g_hBrowserHost));
}

TEST_F(MainDialogHostTest, AddPointsDisablesTheHostAndDragMapEnablesIt) {
    Press(IDC_ADD_POINTS);
    EXPECT_FALSE(IsWindowEnabled(g_hBrowserHost));
    Press(IDC_ADD_POINTS);
    EXPECT_FALSE(IsWindowEnabled(g_hBrowserHost));
    Press(IDC_DRAG_MAP);
    EXPECT_TRUE(IsWindowEnabled(g_hBrowserHost));
}

TEST_F(MainDialogHostTest, DocumentCompleteRepaintsTheHostAndNavigateIsIgnored) {
    UpdateWindow(g_hBrowserHost);
    g_host.paints = 0;
    const LPARAM host = reinterpret_cast<LPARAM>(g_hBrowserHost);
    SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(0, 2), host);
    EXPECT_EQ(g_host.paints, 0);
    SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(0, 3), host);
    EXPECT_EQ(g_host.paints, 1);
    EXPECT_FALSE(GetUpdateRect(g_hBrowserHost, nullptr, FALSE));
    EXPECT_TRUE(recorder_.calls.empty());
}

TEST(CenterDialog, CentresOverTheParentsClientAreaOrTheDesktop) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 100, 50, 600, 400,
                                 nullptr, nullptr, instance, nullptr);
    ASSERT_NE(owner, nullptr);
    RECT ownerClient = {};
    GetClientRect(owner, &ownerClient);
    POINT ownerCentre = {ownerClient.right / 2, ownerClient.bottom / 2};
    ClientToScreen(owner, &ownerCentre);

    // An owned pop-up: over the owner, on the screen.
    HWND popup = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 201, 101, owner, nullptr,
                                 instance, nullptr);
    CenterDialog(popup);
    RECT rect = {};
    GetWindowRect(popup, &rect);
    EXPECT_EQ(rect.left, ownerCentre.x - 100);
    EXPECT_EQ(rect.top, ownerCentre.y - 50);
    EXPECT_EQ(rect.right - rect.left, 201);

    // A child: over the parent's client area, in the parent's coordinates.
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, owner,
                                 nullptr, instance, nullptr);
    CenterDialog(child);
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, owner, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, ownerClient.right / 2 - 100);
    EXPECT_EQ(rect.top, ownerClient.bottom / 2 - 50);

    // No parent: the desktop.
    HWND alone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                 instance, nullptr);
    CenterDialog(alone);
    RECT desktop = {};
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(alone, &rect);
    EXPECT_EQ(rect.left, (desktop.right - desktop.left) / 2 - 150);
    EXPECT_EQ(rect.top, (desktop.bottom - desktop.top) / 2 - 100);

    DestroyWindow(alone);
    DestroyWindow(popup);
    DestroyWindow(owner);
}

TEST(GetExeFolder, IsTheModulePathWithoutItsFileName) {
    wchar_t module[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    wchar_t folder[kExeFolderChars];
    GetExeFolder(folder);
    const std::wstring path = module;
    EXPECT_EQ(std::wstring(folder), path.substr(0, path.rfind(L'\\')));
    EXPECT_NE(std::wstring(folder).back(), L'\\');
}

// The whole run, closed from a timer once the dialog is up.
struct RunObservation {
    bool visible = false;
    bool pageExists = false;
    UINT markerWidth = 0;
    UINT markerHeight = 0;
    bool arrowCursor = false;
};
RunObservation g_run;

void CALLBACK CloseWhenShown(HWND, UINT, UINT_PTR timer, DWORD) {
    if (g_hMainDialog == nullptr || !IsWindowVisible(g_hMainDialog))
        return;
    KillTimer(nullptr, timer);
    wchar_t page[kPagePathChars];
    GetMapPagePath(page);
    g_run.visible = true;
    g_run.pageExists = FileExists(page);
    if (g_markerImage != nullptr) {
        g_run.markerWidth = g_markerImage->Width();
        g_run.markerHeight = g_markerImage->Height();
    }
    g_run.arrowCursor = g_hArrowCursor == LoadCursorW(nullptr, IDC_ARROW) &&
                        g_hWaitCursor == LoadCursorW(nullptr, IDC_WAIT);
    AppendRoutePoint(1.0, 2.0, L"freed at the end");
    PostMessageW(g_hMainDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

TEST(RunApplication, ShowsTheDialogAndCleansUpWhenItEnds) {
    ResetApplicationState();
    SetScriptRunner(nullptr);
    g_run = RunObservation();
    ASSERT_NE(SetTimer(nullptr, 0, 20, CloseWhenShown), 0u);
    EXPECT_EQ(RunApplication(GetModuleHandleW(nullptr)), 1);

    EXPECT_TRUE(g_run.visible);
    EXPECT_TRUE(g_run.pageExists);
    EXPECT_EQ(g_run.markerWidth, 20u);
    EXPECT_EQ(g_run.markerHeight, 34u);
    EXPECT_TRUE(g_run.arrowCursor);
    EXPECT_EQ(g_hInstance, GetModuleHandleW(nullptr));
    EXPECT_EQ(g_markerImage, nullptr);
    EXPECT_EQ(g_routePoints, nullptr);
    wchar_t page[kPagePathChars];
    GetMapPagePath(page);
    EXPECT_FALSE(FileExists(page));
    ResetApplicationState();
}

} // namespace
