// Without the browser control (the test runs with the control's library disabled), the
// host window lives on without a host object and answers its private messages with 0.
#include "browser_host.h"
#include "host_seams.h"
#include "support.h"

#include <gtest/gtest.h>

namespace {

TEST(NoControl, WindowExistsWithoutAHostObject) {
    ParentWindow parent;
    HWND host = CreateHost(parent.hwnd(), L"C:\\page.html", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 5);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(GetWindowLongPtrW(host, GWLP_USERDATA), 0);
    EXPECT_EQ(BrowserHostObjectCount(), 0);

    for (UINT msg = BHM_READY; msg <= BHM_GETELEMENT; ++msg) {
        EXPECT_EQ(SendMessageW(host, msg, 0, 0), 0) << msg;
        EXPECT_EQ(SendMessageW(host, msg, 0, reinterpret_cast<LPARAM>(L"output")), 0) << msg;
    }

    // Window messages behave as for any window.
    EXPECT_TRUE(SetWindowTextW(host, L"C:\\other.html"));
    wchar_t text[32] = {};
    GetWindowTextW(host, text, 32);
    EXPECT_STREQ(text, L"C:\\other.html");
    EXPECT_TRUE(SetWindowPos(host, nullptr, 0, 0, 100, 80, SWP_NOZORDER | SWP_NOACTIVATE));
    PumpMessages();
    EXPECT_TRUE(parent.notifications().empty());
    EXPECT_TRUE(DestroyWindow(host));
}

} // namespace
