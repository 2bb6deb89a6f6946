// The dialog with the real browser host linked in: the host window is created over the
// map placeholder, and ending the dialog still deletes the page.
#include "app_state.h"
#include "browser_host.h"
#include "main_dialog.h"
#include "resource.h"

#include <gtest/gtest.h>

namespace {

TEST(RealHostTest, HostCoversTheMapAreaAndTheDialogEndsCleanly) {
    g_hInstance = GetModuleHandleW(nullptr);
    wchar_t page[kPagePathChars];
    GetMapPagePath(page);
    DeleteFileW(page);

    HWND dialog =
        CreateDialogParamW(g_hInstance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(g_hBrowserHost, nullptr);
    EXPECT_EQ(GetParent(g_hBrowserHost), dialog);

    wchar_t className[64] = L"";
    GetClassNameW(g_hBrowserHost, className, 64);
    EXPECT_STREQ(className, L"BrowserHostClass");
    wchar_t text[600] = L"";
    GetWindowTextW(g_hBrowserHost, text, 600);
    EXPECT_STREQ(text, page);

    RECT host = {};
    RECT placeholder = {};
    GetWindowRect(g_hBrowserHost, &host);
    GetWindowRect(GetDlgItem(dialog, IDC_MAP_AREA), &placeholder);
    EXPECT_TRUE(EqualRect(&host, &placeholder) != FALSE)
        << "host " << host.left << "," << host.top << "," << host.right << "," << host.bottom
        << " placeholder " << placeholder.left << "," << placeholder.top << "," << placeholder.right
        << "," << placeholder.bottom;
    EXPECT_NE(GetFileAttributesW(page), INVALID_FILE_ATTRIBUTES);

    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(GetFileAttributesW(page), INVALID_FILE_ATTRIBUTES);
    DestroyWindow(dialog);
    EXPECT_FALSE(IsWindow(g_hBrowserHost));
}

} // namespace
