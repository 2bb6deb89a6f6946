// Shared pieces of the host window tests: OLE for the test thread, a parent window that
// records the notifications posted to it, message pumping, a catcher for debugger output
// and a private temporary folder.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct Notification {
    WORD id;
    WORD code;
    HWND from;
};

// A top-level window that records WM_COMMAND notifications.
class ParentWindow {
public:
    ParentWindow();
    ~ParentWindow();
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    std::vector<Notification>& notifications() { return notifications_; }
    // Notifications of one code.
    size_t Count(WORD code) const;
    // Called for each notification as the parent receives it.
    std::function<void(const Notification&)> onNotification;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND hwnd_ = nullptr;
    std::vector<Notification> notifications_;
};

// Creates a host window child of parent; text may be null.
HWND CreateHost(HWND parent, const wchar_t* text, DWORD style = WS_CHILD | WS_VISIBLE, int id = 0,
                int width = 320, int height = 240);

// Dispatches the messages waiting for this thread.
void PumpMessages();
// Dispatches messages until done() holds or timeoutMs have passed; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

// Catches the texts written with OutputDebugStringW while it lives.
class DebugTextCatcher {
public:
    DebugTextCatcher();
    ~DebugTextCatcher();
    DebugTextCatcher(const DebugTextCatcher&) = delete;
    DebugTextCatcher& operator=(const DebugTextCatcher&) = delete;
    const std::vector<std::wstring>& texts() const;
    void Clear();

private:
    void* handler_;
};

// A fresh folder under the temporary folder, with a trailing backslash; removed with its
// files at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::wstring& path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + name; }
    // Names of the files in it, sorted.
    std::vector<std::wstring> Files() const;

private:
    std::wstring path_;
};

bool FileExists(const std::wstring& path);
std::string ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
