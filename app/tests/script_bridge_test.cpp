// The script bridge against a host window of its own that hands out a fake page's
// document and input, and against a replacement runner.
#include "script_bridge.h"

#include "app_state.h"
#include "browser_host.h"
#include "fake_page.h"
#include "pq_settings.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const wchar_t kHostClass[] = L"PqTestMapHost";

std::vector<std::wstring> g_elementNames; // names the bridge asked the host for

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    FakePage* page = reinterpret_cast<FakePage*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (page != nullptr && message == BHM_GETDOCUMENT)
        return reinterpret_cast<LRESULT>(FakePage_GetDocument(page));
    if (page != nullptr && message == BHM_GETELEMENT) {
        const wchar_t* name = reinterpret_cast<const wchar_t*>(lParam);
        g_elementNames.push_back(name != nullptr ? name : L"(null)");
        return reinterpret_cast<LRESULT>(FakePage_GetElement(page, name));
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

struct Point {
    double lat, lon;
};

class ScriptBridge : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = HostProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = kHostClass;
            ASSERT_NE(RegisterClassW(&wc), 0);
            registered = true;
        }
        page_ = FakePage_Create();
        host_ = CreateWindowExW(0, kHostClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(host_, nullptr);
        SetWindowLongPtrW(host_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(page_));
        g_hBrowserHost = host_;
        g_elementNames.clear();
        SetScriptRunner(nullptr);
        g_lastClickLat = 0.0;
        g_lastClickLon = 0.0;
    }

    void TearDown() override {
        EXPECT_EQ(FakePage_OutstandingReferences(page_), 0) << "references not released";
        g_hBrowserHost = nullptr;
        g_hMainDialog = nullptr;
        if (dialog_ != nullptr)
            DestroyWindow(dialog_);
        DestroyWindow(host_);
        std::free(g_routePoints);
        g_routePoints = nullptr;
        g_routePointCount = 0;
        FakePage_Destroy(page_);
        SetScriptRunner(nullptr);
    }

    // The route, and a dialog whose route list has one entry per point.
    void SetRoute(const std::vector<Point>& points, int listEntries = -1) {
        std::free(g_routePoints);
        g_routePoints =
            static_cast<RoutePoint*>(std::calloc(points.size() + 1, sizeof(RoutePoint)));
        for (size_t i = 0; i < points.size(); ++i) {
            g_routePoints[i].latitude = points[i].lat;
            g_routePoints[i].longitude = points[i].lon;
        }
        g_routePointCount = static_cast<int>(points.size());
        if (dialog_ == nullptr) {
            dialog_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
            list_ = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | LBS_NOTIFY, 0, 0, 100, 100,
                                    dialog_, reinterpret_cast<HMENU>(IDC_ROUTE_LIST),
                                    GetModuleHandleW(nullptr), nullptr);
            ASSERT_NE(list_, nullptr);
        }
        SendMessageW(list_, LB_RESETCONTENT, 0, 0);
        const int entries = listEntries >= 0 ? listEntries : g_routePointCount;
        for (int i = 0; i < entries; ++i)
            SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"entry"));
        g_hMainDialog = dialog_;
    }

    void Select(int index) { SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(index), 0); }

    std::vector<std::wstring> Calls() const {
        std::vector<std::wstring> calls;
        for (int i = 0; i < FakePage_CallCount(page_); ++i)
            calls.push_back(FakePage_CallText(page_, i));
        return calls;
    }

    // Runs every helper once, with a route and a selection that make each of them call.
    void RunEveryHelper(wchar_t* name) {
        ScriptMoveTo();
        ScriptSetHybridMap();
        ScriptSetNormalMap();
        ScriptClearMarkers();
        ScriptAddMarker(45.5, -73.25);
        ScriptAddLine();
        distance_ = ScriptGetDistance(45.5, -73.25, 1.5, -0.25);
        ScriptGetLocation(45.5, -73.25, name);
        ScriptGetPoint(12, 34);
    }

    FakePage* page_ = nullptr;
    HWND host_ = nullptr;
    HWND dialog_ = nullptr;
    HWND list_ = nullptr;
    double distance_ = -1.0;
};

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

TEST_F(ScriptBridge, RunsEachCallTextInThePageWindow) {
    SetRoute({{10.5, -20.25}, {1.5, -0.25}, {45.5, -73.25}});
    Select(1);
    wchar_t name[128] = L"";
    RunEveryHelper(name);

    const std::vector<std::wstring> expected = {
        L"moveTo(1.500000, -0.250000);",
        L"setHybridMap();",
        L"setNormalMap();",
        L"clearMarkers();",
        L"addMarker(45.50000000000000, -73.25000000000000);",
        L"addLine(1.50000000000000, -0.25000000000000, 45.50000000000000, -73.25000000000000);",
        L"getDistance(45.50000000000000, -73.25000000000000, 1.50000000000000, -0.25000000000000);",
        L"getLocation(\"" + Wide(PQ_PLACE_NAME_BASE) +
            L"/findNearbyPlaceName?lat=45.500000&lng=-73.250000\");",
        L"getPoint(12, 34);",
    };
    EXPECT_EQ(Calls(), expected);
    for (int i = 0; i < FakePage_CallCount(page_); ++i)
        EXPECT_FALSE(FakePage_CallHadLanguage(page_, i)) << i;
    // Only the three calls whose result is read ask for the input.
    EXPECT_EQ(g_elementNames, std::vector<std::wstring>(3, L"output"));
}

TEST_F(ScriptBridge, ReadsEachAnswerFromTheEmptiedInput) {
    FakePage_SetOutput(page_, L"earlier answer");
    FakePage_SetAnswer(page_, L"45.5;-73.25");
    ScriptGetPoint(12, 34);
    EXPECT_EQ(g_lastClickLat, 45.5);
    EXPECT_EQ(g_lastClickLon, -73.25);

    FakePage_SetAnswer(page_, L"2500");
    EXPECT_DOUBLE_EQ(ScriptGetDistance(1, 2, 3, 4), 2.5);

    FakePage_SetAnswer(page_, L"<geonames><geoname><name>Lyon</name><countryCode>FR</countryCode>"
                              L"</geoname></geonames>");
    wchar_t name[128] = L"";
    ScriptGetLocation(45.76, 4.84, name);
    EXPECT_STREQ(name, L"Lyon");

    FakePage_SetAnswer(page_, L"<geonames></geonames>");
    ScriptGetLocation(0, 0, name);
    EXPECT_STREQ(name, L"");

    FakePage_SetAnswer(page_, L"12.5");
    ScriptGetPoint(1, 1);
    EXPECT_EQ(g_lastClickLat, 45.5) << "an answer without ';' changes nothing";
    EXPECT_EQ(g_lastClickLon, -73.25);

    ASSERT_EQ(FakePage_CallCount(page_), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(FakePage_OutputAtCall(page_, i), L"") << "input not emptied before call " << i;
}

TEST_F(ScriptBridge, AFailingScriptLeavesNoEarlierAnswerToRead) {
    FakePage_SetAnswer(page_, L"45.5;-73.25");
    ScriptGetPoint(12, 34);
    ASSERT_EQ(g_lastClickLat, 45.5);

    // From here every call fails inside the page and writes nothing.
    FakePage_SetAnswer(page_, nullptr);
    EXPECT_EQ(ScriptGetDistance(45.5, -73.25, 45.6, -73.3), 0.0) << "read the getPoint answer";
    wchar_t name[128] = L"kept";
    ScriptGetLocation(45.5, -73.25, name);
    EXPECT_STREQ(name, L"kept");
    g_lastClickLat = 1.0;
    g_lastClickLon = 2.0;
    ScriptGetPoint(5, 6);
    EXPECT_EQ(g_lastClickLat, 1.0);
    EXPECT_EQ(g_lastClickLon, 2.0);
    EXPECT_EQ(FakePage_CallCount(page_), 4);
}

TEST_F(ScriptBridge, ReadsNothingWhenTheInputCannotBeEmptiedOrRead) {
    struct Case {
        const char* what;
        void (*shape)(FakePage*);
    };
    const Case cases[] = {
        {"no element 'output'", [](FakePage* p) { FakePage_SetHasOutput(p, 0); }},
        {"'output' is no text input", [](FakePage* p) { FakePage_SetOutputIsText(p, 0); }},
        {"value cannot be set", [](FakePage* p) { FakePage_SetCanEmpty(p, 0); }},
        {"no text range", [](FakePage* p) { FakePage_SetHasTextRange(p, 0); }},
        {"null text", [](FakePage* p) { FakePage_SetTextIsNull(p, 1); }},
    };
    for (const Case& c : cases) {
        FakePage* page = FakePage_Create();
        SetWindowLongPtrW(host_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(page));
        c.shape(page);
        FakePage_SetOutput(page, L"45.5;-73.25");
        FakePage_SetAnswer(page, L"2500;7");

        g_lastClickLat = 1.0;
        g_lastClickLon = 2.0;
        wchar_t name[128] = L"kept";
        EXPECT_EQ(ScriptGetDistance(1, 2, 3, 4), 0.0) << c.what;
        ScriptGetPoint(3, 4);
        ScriptGetLocation(1, 2, name);
        EXPECT_EQ(g_lastClickLat, 1.0) << c.what;
        EXPECT_EQ(g_lastClickLon, 2.0) << c.what;
        EXPECT_STREQ(name, L"kept") << c.what;
        EXPECT_EQ(FakePage_CallCount(page), 3) << c.what << ": the calls still run";
        EXPECT_EQ(FakePage_OutstandingReferences(page), 0) << c.what;
        FakePage_Destroy(page);
    }
    SetWindowLongPtrW(host_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(page_));
}

TEST_F(ScriptBridge, RunsNothingWithoutHostDocumentOrWindow) {
    struct Case {
        const char* what;
        void (*shape)(ScriptBridge*, FakePage*);
    };
    const Case cases[] = {
        {"no host window", [](ScriptBridge*, FakePage*) { g_hBrowserHost = nullptr; }},
        {"no document", [](ScriptBridge*, FakePage* p) { FakePage_SetHasDocument(p, 0); }},
        {"no window", [](ScriptBridge*, FakePage* p) { FakePage_SetHasWindow(p, 0); }},
    };
    SetRoute({{10.5, -20.25}, {1.5, -0.25}});
    Select(0);
    for (const Case& c : cases) {
        FakePage* page = FakePage_Create();
        SetWindowLongPtrW(host_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(page));
        g_hBrowserHost = host_;
        c.shape(this, page);
        FakePage_SetAnswer(page, L"45.5;-73.25");
        g_lastClickLat = 1.0;
        g_lastClickLon = 2.0;
        wchar_t name[128] = L"kept";
        distance_ = -1.0;
        RunEveryHelper(name);
        EXPECT_EQ(FakePage_CallCount(page), 0) << c.what;
        EXPECT_EQ(distance_, 0.0) << c.what;
        EXPECT_EQ(g_lastClickLat, 1.0) << c.what;
        EXPECT_EQ(g_lastClickLon, 2.0) << c.what;
        EXPECT_STREQ(name, L"kept") << c.what;
        EXPECT_EQ(FakePage_OutstandingReferences(page), 0) << c.what;
        FakePage_Destroy(page);
    }
    g_hBrowserHost = host_;
    SetWindowLongPtrW(host_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(page_));
}

TEST_F(ScriptBridge, MoveToAndAddLineRunOnlyForPointsThatExist) {
    SetRoute({{10.5, -20.25}});
    ScriptMoveTo();  // nothing selected
    ScriptAddLine(); // one point
    EXPECT_TRUE(Calls().empty());

    SetRoute({{10.5, -20.25}, {1.5, -0.25}}, 3); // an entry without its point
    Select(2);
    ScriptMoveTo();
    EXPECT_TRUE(Calls().empty());

    Select(0);
    g_hMainDialog = nullptr;
    ScriptMoveTo();
    EXPECT_TRUE(Calls().empty());

    g_hMainDialog = dialog_;
    ScriptMoveTo();
    ScriptAddLine();
    const std::vector<std::wstring> expected = {
        L"moveTo(10.500000, -20.250000);",
        L"addLine(10.50000000000000, -20.25000000000000, 1.50000000000000, -0.25000000000000);",
    };
    EXPECT_EQ(Calls(), expected);

    std::free(g_routePoints);
    g_routePoints = nullptr;
    ScriptMoveTo();
    ScriptAddLine();
    EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(ScriptBridge, HandsOutTheDocumentAndOnlyATextInput) {
    EXPECT_EQ(GetMapDocument(nullptr), nullptr);
    EXPECT_EQ(GetMapInputElement(nullptr, L"output"), nullptr);
    EXPECT_EQ(GetMapInputElement(host_, nullptr), nullptr);

    IHTMLDocument2* doc = GetMapDocument(host_);
    ASSERT_NE(doc, nullptr);
    doc->Release();

    IHTMLInputTextElement* input = GetMapInputElement(host_, L"output");
    ASSERT_NE(input, nullptr);
    input->Release();
    EXPECT_EQ(GetMapInputElement(host_, L"map_canvas"), nullptr);

    FakePage_SetOutputIsText(page_, 0);
    EXPECT_EQ(GetMapInputElement(host_, L"output"), nullptr);
    // TearDown checks that the element was released each time.
}

std::vector<std::wstring> g_recorded;
std::vector<bool> g_recordedReads;
const wchar_t* g_cannedAnswer = L"";
bool g_runnerRuns = true;

bool RecordingRunner(const wchar_t* callText, std::wstring* result) {
    g_recorded.push_back(callText);
    g_recordedReads.push_back(result != nullptr);
    if (result != nullptr)
        *result = g_cannedAnswer;
    return g_runnerRuns;
}

TEST_F(ScriptBridge, ARunnerTakesThePlaceOfThePage) {
    g_recorded.clear();
    g_recordedReads.clear();
    g_runnerRuns = true;
    EXPECT_NE(SetScriptRunner(RecordingRunner), nullptr);

    g_hBrowserHost = nullptr; // the runner needs no host
    g_cannedAnswer = L"45.5;-73.25";
    ScriptGetPoint(7, 8);
    EXPECT_EQ(g_lastClickLat, 45.5);
    g_cannedAnswer = L"1234.5";
    EXPECT_DOUBLE_EQ(ScriptGetDistance(1, 2, 3, 4), 1.2345);
    ScriptAddMarker(1.5, 2.5);

    g_runnerRuns = false; // a call that could not be run reads nothing
    EXPECT_EQ(ScriptGetDistance(1, 2, 3, 4), 0.0);

    const std::vector<std::wstring> calls = {
        L"getPoint(7, 8);",
        L"getDistance(1.00000000000000, 2.00000000000000, 3.00000000000000, 4.00000000000000);",
        L"addMarker(1.50000000000000, 2.50000000000000);",
        L"getDistance(1.00000000000000, 2.00000000000000, 3.00000000000000, 4.00000000000000);",
    };
    EXPECT_EQ(g_recorded, calls);
    EXPECT_EQ(g_recordedReads, (std::vector<bool>{true, true, false, true}));

    EXPECT_EQ(SetScriptRunner(nullptr), RecordingRunner);
    g_hBrowserHost = host_;
    ScriptClearMarkers();
    EXPECT_EQ(Calls(), std::vector<std::wstring>{L"clearMarkers();"});
    EXPECT_EQ(g_recorded.size(), 4u);
}

} // namespace
