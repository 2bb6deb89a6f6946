// The maker's link on the real main dialog, judged from the pixels the controls paint: the
// link's text is underlined in the link colour, a plain static's text is not.
#include "app_state.h"
#include "main_dialog.h"
#include "resource.h"
#include "script_bridge.h"
#include "window_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kLinkColour = 0x0000FF; // blue, as 0x00RRGGBB

bool IgnoreCall(const wchar_t*, std::wstring*) {
    return true;
}

// The client area of a window as it is on the screen, one 0x00RRGGBB value per pixel.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;

    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }

    // The most frequent value: the control's background.
    uint32_t Background() const {
        std::map<uint32_t, int> counts;
        for (uint32_t v : rgb)
            ++counts[v];
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    }

    // The longest run of horizontally adjacent pixels in row y that match.
    template <typename Match> int LongestRun(int y, Match match) const {
        int longest = 0, run = 0;
        for (int x = 0; x < width; ++x) {
            run = match(At(x, y)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    }
};

Pixels Capture(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    Pixels pixels;
    pixels.width = client.right;
    pixels.height = client.bottom;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, pixels.width, pixels.height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* data = static_cast<const uint32_t*>(bits);
    pixels.rgb.assign(data, data + static_cast<size_t>(pixels.width) * pixels.height);
    for (uint32_t& v : pixels.rgb)
        v &= 0x00FFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return pixels;
}

// Width in pixels of the window's text in the font the window reports, within its client.
int TextWidth(HWND window, HFONT font) {
    const std::wstring text = WindowText(window);
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    RECT client = {};
    GetClientRect(window, &client);
    return std::min<int>(size.cx, client.right);
}

BOOL CALLBACK FindStaticByText(HWND window, LPARAM lParam) {
    auto* found = reinterpret_cast<std::pair<const wchar_t*, HWND>*>(lParam);
    wchar_t name[32] = L"";
    GetClassNameW(window, name, 32);
    if (lstrcmpiW(name, L"Static") == 0 && WindowText(window) == found->first) {
        found->second = window;
        return FALSE;
    }
    return TRUE;
}

class LinkUnderlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_hInstance = GetModuleHandleW(nullptr);
        SetScriptRunner(IgnoreCall);
        dialog_ =
            CreateDialogParamW(g_hInstance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc, 0);
        ASSERT_NE(dialog_, nullptr);
        ShowWindow(dialog_, SW_SHOW);
        SetWindowPos(dialog_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        RedrawWindow(dialog_, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpMessages();
        GdiFlush();
    }

    void TearDown() override {
        if (dialog_ != nullptr)
            DestroyWindow(dialog_);
        wchar_t page[kPagePathChars];
        GetMapPagePath(page);
        DeleteFileW(page);
        SetScriptRunner(nullptr);
        std::free(g_routePoints);
        g_routePoints = nullptr;
        g_routePointCount = 0;
        g_hMainDialog = nullptr;
        g_hBrowserHost = nullptr;
    }

    HWND dialog_ = nullptr;
};

TEST_F(LinkUnderlineTest, LinkIsUnderlinedInItsColourAndAPlainStaticIsNot) {
    HWND link = GetDlgItem(dialog_, IDC_WEB_LINK);
    std::pair<const wchar_t*, HWND> plain(L"Route Length (Km):", nullptr);
    EnumChildWindows(dialog_, FindStaticByText, reinterpret_cast<LPARAM>(&plain));
    ASSERT_NE(plain.second, nullptr);
    const HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0));

    const Pixels linkPixels = Capture(link);
    const int linkWidth = TextWidth(link, dialogFont);
    ASSERT_GT(linkWidth, 20);
    int underlineRow = -1;
    int longest = 0;
    for (int y = 0; y < linkPixels.height; ++y) {
        const int run = linkPixels.LongestRun(y, [](uint32_t v) { return v == kLinkColour; });
        if (run > longest) {
            longest = run;
            underlineRow = y;
        }
    }
    EXPECT_GE(longest, linkWidth * 8 / 10)
        << "row " << underlineRow << " of " << linkPixels.height << ", text width " << linkWidth;
    // Below the middle of the text: an underline, not a strike-out.
    EXPECT_GT(underlineRow, linkPixels.height / 2);

    // The plain static: ink of its own colour, but no line in any row, and nothing blue.
    const Pixels plainPixels = Capture(plain.second);
    const int plainWidth = TextWidth(plain.second, dialogFont);
    ASSERT_GT(plainWidth, 20);
    const uint32_t background = plainPixels.Background();
    int inked = 0;
    for (uint32_t v : plainPixels.rgb)
        inked += v != background;
    EXPECT_GT(inked, 20) << "the plain static painted nothing";
    for (int y = 0; y < plainPixels.height; ++y) {
        EXPECT_LT(plainPixels.LongestRun(y, [&](uint32_t v) { return v != background; }),
                  plainWidth / 2)
            << "row " << y;
        EXPECT_EQ(plainPixels.LongestRun(y, [](uint32_t v) { return v == kLinkColour; }), 0)
            << "row " << y;
    }
}

} // namespace
