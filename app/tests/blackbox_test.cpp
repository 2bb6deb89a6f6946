// Starts pathquill.exe as a user would, waits for its dialog, closes it and checks the exit
// code and that the generated page is gone. The program runs from a copy in a folder of
// its own, so that nothing else writes map.html there.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring ExeFolder() {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.rfind(L'\\'));
}

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct Search {
    DWORD thread;
    HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    wchar_t className[16] = L"", title[64] = L"";
    GetClassNameW(window, className, 16);
    GetWindowTextW(window, title, 64);
    if (std::wstring(className) == L"#32770" && std::wstring(title) == L"Pathquill 1.03" &&
        IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

class BlackBoxTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        folder_ = ExeFolder() + L"\\blackbox_run";
        CreateDirectoryW(folder_.c_str(), nullptr);
        exe_ = folder_ + L"\\pathquill.exe";
        page_ = folder_ + L"\\map.html";
        DeleteFileW(page_.c_str());
        ASSERT_TRUE(CopyFileW((ExeFolder() + L"\\pathquill.exe").c_str(), exe_.c_str(), FALSE))
            << GetLastError();
    }

    std::wstring folder_, exe_, page_;
};

enum CloseBy { kCancel, kOk, kCloseMessage };

TEST_P(BlackBoxTest, StartsShowsTheDialogAndExitsWithZeroWithoutLeavingThePage) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::wstring commandLine = L"\"" + exe_ + L"\"";
    ASSERT_TRUE(CreateProcessW(exe_.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                               folder_.c_str(), &startup, &process))
        << GetLastError();

    Search search = {process.dwThreadId, nullptr};
    for (int i = 0; i < 600 && search.found == nullptr; ++i) {
        EnumThreadWindows(process.dwThreadId, FindDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr)
            Sleep(50);
    }
    ASSERT_NE(search.found, nullptr) << "no dialog appeared";
    EXPECT_TRUE(FileExists(page_));

    switch (GetParam()) {
    case kCancel:
        PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        break;
    case kOk:
        PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        break;
    case kCloseMessage:
        PostMessageW(search.found, WM_CLOSE, 0, 0);
        break;
    }
    const DWORD waited = WaitForSingleObject(process.hProcess, 30000);
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 99);
    DWORD exitCode = 12345;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(FileExists(page_));
}

INSTANTIATE_TEST_SUITE_P(CloseBy, BlackBoxTest, ::testing::Values(kCancel, kOk, kCloseMessage));

} // namespace
