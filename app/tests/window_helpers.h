// Window helpers for the dialog tests: a window's text, and the thread's queued messages.
#pragma once

#include <windows.h>

#include <string>

// The window's text (up to 1023 characters).
inline std::wstring WindowText(HWND window) {
    wchar_t text[1024] = L"";
    GetWindowTextW(window, text, 1024);
    return text;
}

// Dispatches every message waiting in this thread's queue.
inline void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
