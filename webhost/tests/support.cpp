/*
 * Supplies the surroundings in which the host window tests run, from OLE start-up to temporary
 * files. A WM_COMMAND reaches the ParentWindow object through the pointer in its window's user
 * data, is stored there and is then passed to the test's callback. Debugger output takes another
 * way: it arrives as an exception in a vectored handler, which adds it to one list shared by all
 * DebugTextCatcher objects, so one catcher should live at a time. Waiting is done by pumping the
 * thread's messages, since windows and OLE objects of this thread make no progress otherwise.
 */
#include "support.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <algorithm>

namespace {

// Registered during static initialization, so OLE is up before the first test and goes down after
// the last. GoogleTest owns and deletes the object.
class OleEnvironment : public ::testing::Environment {
public:
    // SUCCEEDED also accepts S_FALSE, the answer when COM is already initialized on the thread;
    // that too has to be balanced by OleUninitialize.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    void TearDown() override { OleUninitialize(); }
};

::testing::Environment* const g_oleEnvironment =
    ::testing::AddGlobalTestEnvironment(new OleEnvironment);

const wchar_t kParentClass[] = L"PqTestHostParent";

// Global because a vectored handler is given no context pointer through which it could find its
// catcher.
std::vector<std::wstring> g_debugTexts;

// OutputDebugString raises an exception whose parameters are the text's length and address.
// Continuing execution marks it as handled, so no later handler sees a text that was recorded
// here.
LONG CALLBACK CatchDebugText(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    if (r->ExceptionCode == DBG_PRINTEXCEPTION_WIDE_C && r->NumberParameters >= 2) {
        const size_t length = static_cast<size_t>(r->ExceptionInformation[0]);
        const wchar_t* text = reinterpret_cast<const wchar_t*>(r->ExceptionInformation[1]);
        std::wstring s(text, length);
        // The length includes the terminator: "ab" arrives as three characters. Left in place, it
        // would make comparisons with plain strings fail.
        while (!s.empty() && s.back() == L'\0')
            s.pop_back();
        g_debugTexts.push_back(s);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (r->ExceptionCode == DBG_PRINTEXCEPTION_C && r->NumberParameters >= 2) {
        const size_t length = static_cast<size_t>(r->ExceptionInformation[0]);
        const char* text = reinterpret_cast<const char*>(r->ExceptionInformation[1]);
        std::wstring s;
        for (size_t i = 0; i < length && text[i]; ++i)
            s.push_back(static_cast<unsigned char>(text[i]));
        g_debugTexts.push_back(s);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    // Other exceptions pass on, so real faults still reach their usual handlers.
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

ParentWindow::ParentWindow() {
    // The window class is registered once per process; after a failure the flag stays false and
    // the next ParentWindow tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kParentClass;
        registered = RegisterClassExW(&wc) != 0;
    }
    hwnd_ = CreateWindowExW(0, kParentClass, L"parent", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                            640, 480, nullptr, nullptr, GetModuleHandleW(nullptr), this);
}

// hwnd_ is already null if the window was destroyed earlier. DestroyWindow runs Proc while this
// object still exists, and the messages left over are dispatched afterwards.
ParentWindow::~ParentWindow() {
    if (hwnd_)
        DestroyWindow(hwnd_);
    PumpMessages();
}

size_t ParentWindow::Count(WORD code) const {
    return static_cast<size_t>(
        std::count_if(notifications_.begin(), notifications_.end(),
                      [code](const Notification& n) { return n.code == code; }));
}

LRESULT CALLBACK ParentWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_NCCREATE find no object and go to DefWindowProcW.
    if (msg == WM_NCCREATE) {
        const CREATESTRUCTW* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    ParentWindow* self = reinterpret_cast<ParentWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_COMMAND && self) {
        Notification n{LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)};
        // Stored before the callback runs, so the callback finds it in notifications(). It is
        // passed the local copy, which stays valid even if the callback changes the vector.
        self->notifications_.push_back(n);
        if (self->onNotification)
            self->onNotification(n);
        return 0;
    }
    if (msg == WM_NCDESTROY && self) {
        // Tells the destructor that the window is gone, so that it is not destroyed twice.
        self->hwnd_ = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND CreateHost(HWND parent, const wchar_t* text, DWORD style, int id, int width, int height) {
    // For a child window the menu parameter carries the control id, which comes back in its
    // WM_COMMAND.
    return CreateWindowExW(0, L"BrowserHostClass", text, style, 0, 0, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The condition is tested before the time, so it is tried at least once even with a timeout of 0.
// The unsigned difference survives a wrap of the tick count: from 4294967290 to 10 gives 16 ms.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        PumpMessages();
        if (done())
            return true;
        if (GetTickCount() - start > timeoutMs)
            return false;
        // Wakes for new input or after 10 ms, so a condition that changes without a message is
        // noticed too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

DebugTextCatcher::DebugTextCatcher() : handler_(AddVectoredExceptionHandler(1, CatchDebugText)) {
    g_debugTexts.clear();
}

DebugTextCatcher::~DebugTextCatcher() {
    RemoveVectoredExceptionHandler(handler_);
    g_debugTexts.clear();
}

const std::vector<std::wstring>& DebugTextCatcher::texts() const {
    return g_debugTexts;
}

void DebugTextCatcher::Clear() {
    g_debugTexts.clear();
}

TempFolder::TempFolder() {
    wchar_t base[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, base);
    // A folder that did not exist before, so that nothing left by an earlier run is in it.
    static unsigned counter = 0;
    // Process id and counter make the name, such as pqhost4321-0. An existing folder leads to the
    // next number; success or another error ends the loop.
    for (;;) {
        wchar_t name[64];
        swprintf(name, 64, L"pqhost%lu-%u\\", static_cast<unsigned long>(GetCurrentProcessId()),
                 counter++);
        path_ = std::wstring(base, n) + name;
        if (CreateDirectoryW(path_.c_str(), nullptr) || GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
}

// RemoveDirectoryW takes just an empty folder, so the files have to go first.
TempFolder::~TempFolder() {
    for (const std::wstring& f : Files())
        DeleteFileW(File(f).c_str());
    RemoveDirectoryW(path_.c_str());
}

std::vector<std::wstring> TempFolder::Files() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path_ + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        // The directory test also drops the "." and ".." entries that the pattern matches.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    // The order of enumeration depends on the file system; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// A directory counts as existing too.
bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A file that cannot be opened gives the same empty string as an empty file. Sharing for writing
// allows reading while another handle still has the file open for writing, if that handle shares
// reads.
std::string ReadFileBytes(const std::wstring& path) {
    std::string bytes;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(h, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(h);
    return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
}
