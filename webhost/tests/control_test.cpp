// The host over the system's browser control, as Wine provides it: creation, the host's
// own navigations, a navigation made through the control itself, sizing and destruction.
// Wine has no HTML engine here, so there is never a document.
#include "browser_host.h"
#include "host_object.h"
#include "host_seams.h"
#include "support.h"

#include <exdisp.h>
#include <gtest/gtest.h>

#include <string>

namespace {

const wchar_t kForeign[] = L"http://127.0.0.1:9/page.html?a=1&b=two+words";

class ControlTest : public ::testing::Test {
protected:
    void Create(const wchar_t* text, DWORD style = WS_CHILD | WS_VISIBLE) {
        hwnd_ = CreateHost(parent_.hwnd(), text, style, 42);
        ASSERT_NE(hwnd_, nullptr);
        host_ = reinterpret_cast<TBrowserHost*>(GetWindowLongPtrW(hwnd_, GWLP_USERDATA));
        ASSERT_NE(host_, nullptr);
        ASSERT_NE(host_->browser, nullptr);
    }
    void TearDown() override {
        if (hwnd_)
            DestroyWindow(hwnd_);
        EXPECT_TRUE(PumpUntil([] { return BrowserHostObjectCount() == 0; }));
    }
    // The host's own navigation has had its BeforeNavigate2.
    bool OwnNavigationSeen() {
        return PumpUntil([this] { return (host_->flags & BH_OWNNAVIGATION) == 0; });
    }
    IWebBrowser2* Browser() {
        return reinterpret_cast<IWebBrowser2*>(SendMessageW(hwnd_, BHM_GETBROWSER, 0, 0));
    }
    void NavigateThroughTheControl(const wchar_t* address) {
        IWebBrowser2* browser = Browser();
        ASSERT_NE(browser, nullptr);
        BSTR url = SysAllocString(address);
        VARIANT none;
        VariantInit(&none);
        EXPECT_EQ(browser->Navigate(url, &none, &none, &none, &none), S_OK);
        SysFreeString(url);
        browser->Release();
    }
    const wchar_t* Url() {
        return reinterpret_cast<const wchar_t*>(SendMessageW(hwnd_, BHM_GETURL, 0, 0));
    }
    const wchar_t* Param(const wchar_t* name) {
        return reinterpret_cast<const wchar_t*>(
            SendMessageW(hwnd_, BHM_GETPARAM, 0, reinterpret_cast<LPARAM>(name)));
    }
    SIZE ControlSize() {
        RECT r = {};
        GetWindowRect(GetWindow(hwnd_, GW_CHILD), &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }

    ParentWindow parent_;
    HWND hwnd_ = nullptr;
    TBrowserHost* host_ = nullptr;
};

TEST_F(ControlTest, CreationAttachesAHostAndLetsItsOwnNavigationThrough) {
    Create(L"C:\\windows\\start.html");
    EXPECT_TRUE(OwnNavigationSeen());
    EXPECT_EQ(Url(), nullptr);
    EXPECT_EQ(Param(L"a"), nullptr);

    // The only report is that of the navigation made afterwards through the control.
    NavigateThroughTheControl(kForeign);
    ASSERT_TRUE(PumpUntil([this] { return parent_.Count(BHN_NAVIGATE) > 0; }));
    PumpMessages();
    EXPECT_EQ(parent_.Count(BHN_NAVIGATE), 1u);
    EXPECT_STREQ(Url(), kForeign);
}

TEST_F(ControlTest, BrowserComesWithAReferenceAndThereIsNoDocument) {
    Create(L"C:\\windows\\start.html");
    IWebBrowser2* first = Browser();
    ASSERT_EQ(first, host_->browser);
    const ULONG counted = first->AddRef();
    first->Release();
    IWebBrowser2* second = Browser();
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->AddRef(), counted + 1);
    second->Release();
    second->Release();
    first->Release();

    EXPECT_EQ(SendMessageW(hwnd_, BHM_GETDOCUMENT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(hwnd_, BHM_GETELEMENT, 0, reinterpret_cast<LPARAM>(L"output")), 0);
    EXPECT_EQ(SendMessageW(hwnd_, BHM_GETELEMENT, 0, 0), 0);
}

TEST_F(ControlTest, NavigationThroughTheControlIsCancelledStoredAndPosted) {
    Create(L"C:\\windows\\start.html");
    ASSERT_TRUE(OwnNavigationSeen());
    NavigateThroughTheControl(kForeign);
    ASSERT_TRUE(PumpUntil([this] { return !parent_.notifications().empty(); }));
    const Notification n = parent_.notifications()[0];
    EXPECT_EQ(n.id, 42);
    EXPECT_EQ(n.code, BHN_NAVIGATE);
    EXPECT_EQ(n.from, hwnd_);
    EXPECT_STREQ(Url(), kForeign);
    ASSERT_NE(Param(L"b"), nullptr);
    EXPECT_STREQ(Param(L"a"), L"1");
    EXPECT_STREQ(Param(L"b"), L"two words");

    // Cancelled: the control stays where the host sent it.
    IWebBrowser2* browser = Browser();
    BSTR location = nullptr;
    browser->get_LocationURL(&location);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(std::wstring(location).find(L"page.html"), std::wstring::npos) << location;
    SysFreeString(location);
    browser->Release();
}

TEST_F(ControlTest, WindowTextNavigationIsTheHostsOwn) {
    Create(nullptr);
    EXPECT_EQ(host_->flags, 0u);
    SetWindowTextW(hwnd_, L"C:\\windows\\second.html?x=1");
    EXPECT_TRUE(OwnNavigationSeen());
    NavigateThroughTheControl(kForeign);
    ASSERT_TRUE(PumpUntil([this] { return parent_.Count(BHN_NAVIGATE) > 0; }));
    PumpMessages();
    EXPECT_EQ(parent_.Count(BHN_NAVIGATE), 1u);
    EXPECT_STREQ(Url(), kForeign);
    EXPECT_EQ(Param(L"x"), nullptr);
}

TEST_F(ControlTest, SizeGoesToTheControl) {
    Create(nullptr);
    EXPECT_EQ(ControlSize().cx, 320);
    EXPECT_EQ(ControlSize().cy, 240);
    SetWindowPos(hwnd_, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
    EXPECT_EQ(ControlSize().cx, 200);
    EXPECT_EQ(ControlSize().cy, 150);
}

TEST_F(ControlTest, ScrollBarStyleIsTakenOffTheWindow) {
    Create(nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL);
    EXPECT_EQ(GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VSCROLL, 0);
    EXPECT_TRUE(host_->wantScrollBars);
    PumpMessages();
    EXPECT_EQ(ControlSize().cx, 320);
    EXPECT_EQ(ControlSize().cy, 240);
}

TEST_F(ControlTest, DestroyClosesTheControlAndFreesTheObject) {
    Create(L"C:\\windows\\start.html");
    EXPECT_EQ(BrowserHostObjectCount(), 1);
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    EXPECT_TRUE(PumpUntil([] { return BrowserHostObjectCount() == 0; }));
}

} // namespace
