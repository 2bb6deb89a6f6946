// "Load Route" and "Save Route" through the system's own file dialogs on the real main
// dialog: a second thread waits for the file dialog to show, reads it and cancels it.
#include "app_state.h"
#include "main_dialog.h"
#include "resource.h"
#include "route_files.h"
#include "script_bridge.h"
#include "test_files.h"
#include "window_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::wstring>* g_calls = nullptr;

bool RecordCall(const wchar_t* callText, std::wstring* result) {
    g_calls->push_back(callText);
    if (result != nullptr)
        *result = L"1500";
    return true;
}

// What the file dialog showed.
struct SeenDialog {
    bool shown = false;
    bool cancelled = false;
    std::wstring firstFilter;
    std::wstring fileName;
};

struct Search {
    HWND except;
    HWND found;
};

BOOL CALLBACK FindFileDialog(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    wchar_t name[32] = L"";
    GetClassNameW(window, name, 32);
    if (window != search->except && std::wcscmp(name, L"#32770") == 0 && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Waits on its own thread for a dialog of the given thread other than except, reads it and
// cancels it as the user's Cancel button does.
class DialogCanceller {
public:
    DialogCanceller(DWORD thread, HWND except) : thread_(thread), except_(except) {
        worker_ = std::thread([this] { Run(); });
    }
    ~DialogCanceller() { Join(); }

    void Join() {
        if (worker_.joinable())
            worker_.join();
    }
    const SeenDialog& seen() const { return seen_; }

private:
    void Run() {
        const DWORD start = GetTickCount();
        Search search = {except_, nullptr};
        while (search.found == nullptr && GetTickCount() - start < 20000) {
            Sleep(20);
            EnumThreadWindows(thread_, FindFileDialog, reinterpret_cast<LPARAM>(&search));
        }
        if (search.found == nullptr)
            return;
        HWND dialog = search.found;
        seen_.shown = true;
        Sleep(100); // let it finish filling its controls
        // The file type list (cmb1) and the file name box (cmb13 or edt1).
        if (HWND types = GetDlgItem(dialog, 0x470)) {
            wchar_t text[256] = L"";
            if (SendMessageW(types, CB_GETLBTEXTLEN, 0, 0) < 256 &&
                SendMessageW(types, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text)) != CB_ERR)
                seen_.firstFilter = text;
        }
        HWND name = GetDlgItem(dialog, 0x47c);
        if (name == nullptr)
            name = GetDlgItem(dialog, 0x480);
        if (name != nullptr)
            seen_.fileName = WindowText(name);

        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        for (int i = 0; i < 250 && IsWindow(dialog); ++i)
            Sleep(20);
        seen_.cancelled = !IsWindow(dialog);
        if (!seen_.cancelled)
            PostMessageW(dialog, WM_CLOSE, 0, 0); // do not leave the test hanging
    }

    DWORD thread_;
    HWND except_;
    SeenDialog seen_;
    std::thread worker_;
};

class FileDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"pq-file-dialogs-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        g_hInstance = GetModuleHandleW(nullptr);
        g_calls = &calls_;
        SetScriptRunner(RecordCall);
        dialog_ =
            CreateDialogParamW(g_hInstance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc, 0);
        ASSERT_NE(dialog_, nullptr);
        ShowWindow(dialog_, SW_SHOW);

        // A route of three points, and a route file of another one beside it.
        for (const RoutePoint& p : std::vector<RoutePoint>{
                 {45.5, -73.25, L"Montr\u00e9al"}, {-33.9, 151.2, L""}, {1.0, 2.0, L"x"}}) {
            ASSERT_EQ(AppendRoutePoint(p.latitude, p.longitude, p.name), 1);
            AddRouteEntry(p.latitude, p.longitude, p.name);
        }
        g_routeLengthKm = 12.25;
        ShowRouteLength();
        other_ = folder_ + L"\\other.kroute";
        ASSERT_EQ(SaveRouteFile(other_.c_str()), 0u);
        calls_.clear();
    }

    void TearDown() override {
        if (dialog_ != nullptr)
            DestroyWindow(dialog_);
        wchar_t page[kPagePathChars];
        GetMapPagePath(page);
        DeleteFileW(page);
        SetScriptRunner(nullptr);
        g_calls = nullptr;
        std::free(g_routePoints);
        g_routePoints = nullptr;
        g_routePointCount = 0;
        g_routeLengthKm = 0.0;
        g_saveFileName[0] = g_openFileName[0] = L'\0';
        for (const std::wstring& name : FolderEntries(folder_))
            DeleteFileW((folder_ + L"\\" + name).c_str());
        RemoveDirectoryW(folder_.c_str());
    }

    HWND Item(int id) const { return GetDlgItem(dialog_, id); }

    // Everything a command could change, as one text.
    std::wstring State() const {
        std::wstring state;
        for (int i = 0; i < g_routePointCount; ++i)
            state += std::to_wstring(g_routePoints[i].latitude) + L"," +
                     std::to_wstring(g_routePoints[i].longitude) + L"," + g_routePoints[i].name +
                     L";";
        const LRESULT count = SendMessageW(Item(IDC_ROUTE_LIST), LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t text[256] = L"";
            SendMessageW(Item(IDC_ROUTE_LIST), LB_GETTEXT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(text));
            state += std::wstring(L"|") + text;
        }
        state += L"|sel " + std::to_wstring(SendMessageW(Item(IDC_ROUTE_LIST), LB_GETCURSEL, 0, 0));
        state += L"|length " + WindowText(Item(IDC_ROUTE_LENGTH)) + L" " +
                 std::to_wstring(g_routeLengthKm);
        for (int id : {IDC_LOAD_ROUTE, IDC_SAVE_ROUTE, IDC_CLEAR_ROUTE, IDC_ROUTE_LIST})
            state += L"|" + std::to_wstring(id) + (IsWindowEnabled(Item(id)) ? L" on" : L" off");
        state += std::wstring(L"|save ") + g_saveFileName + L"|open " + g_openFileName;
        return state;
    }

    // Presses the button; its file dialog is cancelled from a second thread.
    SeenDialog PressAndCancel(int id) {
        DialogCanceller canceller(GetCurrentThreadId(), dialog_);
        SendMessageW(Item(id), BM_CLICK, 0, 0);
        canceller.Join();
        EXPECT_EQ(CommDlgExtendedError(), 0u); // cancelled, not failed
        return canceller.seen();
    }

    std::wstring folder_;
    std::wstring other_;
    std::vector<std::wstring> calls_;
    HWND dialog_ = nullptr;
};

TEST_F(FileDialogsTest, CancellingTheSaveDialogChangesNothing) {
    // The name proposed is the last one chosen: the file that is there already.
    std::wcscpy(g_saveFileName, other_.c_str());
    const std::wstring before = State();
    const std::string fileBefore = ReadBytes(other_);
    ASSERT_FALSE(fileBefore.empty());
    ASSERT_TRUE(IsWindowEnabled(Item(IDC_SAVE_ROUTE)));

    const SeenDialog seen = PressAndCancel(IDC_SAVE_ROUTE);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.cancelled);
    EXPECT_EQ(seen.firstFilter, L"Kestrelle Routes (*.kroute)");
    EXPECT_EQ(seen.fileName, L"other.kroute"); // the name proposed

    EXPECT_EQ(State(), before);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::wstring>{L"other.kroute"});
    EXPECT_EQ(ReadBytes(other_), fileBefore);
}

TEST_F(FileDialogsTest, CancellingTheLoadDialogChangesNothing) {
    // The name proposed is a route file that would replace the route if it were chosen.
    std::wcscpy(g_openFileName, other_.c_str());
    ClearRoute();
    ASSERT_EQ(AppendRoutePoint(7.0, 8.0, L"kept"), 1);
    AddRouteEntry(7.0, 8.0, L"kept");
    calls_.clear();
    const std::wstring before = State();

    const SeenDialog seen = PressAndCancel(IDC_LOAD_ROUTE);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.cancelled);
    EXPECT_EQ(seen.firstFilter, L"Kestrelle Routes (*.kroute)");
    EXPECT_EQ(seen.fileName, L"other.kroute"); // the name proposed

    EXPECT_EQ(State(), before);
    EXPECT_TRUE(calls_.empty()); // not even the map's overlays were cleared
    ASSERT_EQ(g_routePointCount, 1);
    EXPECT_STREQ(g_routePoints[0].name, L"kept");
}

} // namespace
