// The navigation protocol over a fake control: own navigations pass, others are cancelled,
// stored and reported; document completion; window messages; creation and closing.
#include "browser_host.h"
#include "fake_control.h"
#include "host_object.h"
#include "host_seams.h"
#include "support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldFactory_ = SetBrowserControlFactory(FakeControlFactory);
        fake_ = new FakeControl;
        FakeControl::UseForNextHost(fake_);
    }

    void TearDown() override {
        if (host_)
            DestroyWindow(host_);
        // As the control does when it is destroyed.
        fake_->DropAll();
        EXPECT_EQ(BrowserHostObjectCount(), 0);
        FakeControl::UseForNextHost(nullptr);
        fake_->Release();
        SetBrowserControlFactory(oldFactory_);
    }

    void Create(const wchar_t* text, DWORD style = WS_CHILD | WS_VISIBLE, int id = 0) {
        host_ = CreateHost(parent_.hwnd(), text, style, id);
        ASSERT_NE(host_, nullptr);
    }
    TBrowserHost* Host() const {
        return reinterpret_cast<TBrowserHost*>(GetWindowLongPtrW(host_, GWLP_USERDATA));
    }
    const wchar_t* Url() const {
        return reinterpret_cast<const wchar_t*>(SendMessageW(host_, BHM_GETURL, 0, 0));
    }
    const wchar_t* Param(const wchar_t* name) const {
        return reinterpret_cast<const wchar_t*>(
            SendMessageW(host_, BHM_GETPARAM, 0, reinterpret_cast<LPARAM>(name)));
    }
    void SetText(const wchar_t* text) {
        SendMessageW(host_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }

    ParentWindow parent_;
    FakeControl* fake_ = nullptr;
    HWND host_ = nullptr;

private:
    BrowserControlFactory oldFactory_ = nullptr;
};

TEST_F(NavigationTest, CreationSetsTheControlUp) {
    Create(L"page.html");
    ASSERT_NE(Host(), nullptr);
    EXPECT_EQ(fake_->log, (std::vector<std::string>{"SetClientSite", "SetHostNames", "DoVerb SHOW",
                                                    "Advise", "Navigate"}));
    RECT client;
    GetClientRect(host_, &client);
    EXPECT_TRUE(EqualRect(&fake_->objectRect, &client));
    EXPECT_EQ(fake_->navigations, std::vector<std::wstring>{L"page.html"});
}

TEST_F(NavigationTest, OwnNavigationPassesAndForeignOneIsCancelledStoredAndPosted) {
    Create(L"page.html", WS_CHILD | WS_VISIBLE, 77);
    ASSERT_EQ(fake_->cancels, std::vector<VARIANT_BOOL>{VARIANT_FALSE});
    EXPECT_EQ(Url(), nullptr);
    EXPECT_EQ(Param(L"a"), nullptr);

    EXPECT_EQ(fake_->FireBeforeNavigate(L"page.html?a=1&b=two+words"), VARIANT_TRUE);
    ASSERT_NE(Url(), nullptr);
    EXPECT_STREQ(Url(), L"page.html?a=1&b=two+words");
    ASSERT_NE(Param(L"b"), nullptr);
    EXPECT_STREQ(Param(L"a"), L"1");
    EXPECT_STREQ(Param(L"b"), L"two words");
    EXPECT_EQ(Param(nullptr), nullptr);

    // Posted, not sent.
    EXPECT_TRUE(parent_.notifications().empty());
    PumpMessages();
    ASSERT_EQ(parent_.notifications().size(), 1u);
    EXPECT_EQ(parent_.notifications()[0].id, 77);
    EXPECT_EQ(parent_.notifications()[0].code, BHN_NAVIGATE);
    EXPECT_EQ(parent_.notifications()[0].from, host_);

    // The next own navigation passes again, and leaves the stored address alone.
    SetText(L"other.html");
    EXPECT_EQ(fake_->cancels.back(), VARIANT_FALSE);
    EXPECT_STREQ(Url(), L"page.html?a=1&b=two+words");
    PumpMessages();
    EXPECT_EQ(parent_.Count(BHN_NAVIGATE), 1u);
}

TEST_F(NavigationTest, ParentReadsTheLatestAddressForEachNotification) {
    Create(nullptr);
    std::vector<std::wstring> seen;
    parent_.onNotification = [&](const Notification& n) {
        if (n.code == BHN_NAVIGATE)
            seen.push_back(Url());
    };
    fake_->FireBeforeNavigate(L"x?n=1");
    fake_->FireBeforeNavigate(L"x?n=2");
    PumpMessages();
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"x?n=2", L"x?n=2"}));
    EXPECT_STREQ(Param(L"n"), L"2");
}

TEST_F(NavigationTest, DocumentCompletingInsideNavigateGivesOneNotificationAfterIt) {
    size_t postedInside = 0;
    fake_->onNavigate = [&](FakeControl& self, const std::wstring& url) {
        self.FireBeforeNavigate(url.c_str());
        self.FireDocumentComplete(L"frame.html");
        self.FireDocumentComplete(url.c_str());
        PumpMessages();
        postedInside = parent_.notifications().size();
    };
    Create(L"page.html");
    EXPECT_EQ(postedInside, 0u);
    PumpMessages();
    EXPECT_EQ(parent_.Count(BHN_DOCUMENTCOMPLETE), 1u);
    EXPECT_EQ(parent_.notifications().size(), 1u);
    EXPECT_EQ(Host()->flags, 0u);
}

TEST_F(NavigationTest, PageWithFramesPassesItsOwnNavigationOnly) {
    fake_->onNavigate = [](FakeControl& self, const std::wstring& url) {
        self.FireBeforeNavigate(url.c_str());
        self.FireBeforeNavigate(L"frame1.html?f=1");
        self.FireBeforeNavigate(L"frame2.html?f=2");
    };
    Create(L"frames.html");
    EXPECT_EQ(fake_->cancels,
              (std::vector<VARIANT_BOOL>{VARIANT_FALSE, VARIANT_TRUE, VARIANT_TRUE}));
    EXPECT_STREQ(Url(), L"frame2.html?f=2");
    PumpMessages();
    EXPECT_EQ(parent_.Count(BHN_NAVIGATE), 2u);
    EXPECT_EQ(parent_.Count(BHN_DOCUMENTCOMPLETE), 0u);

    // Outside Go, every DocumentComplete is reported.
    fake_->FireDocumentComplete(L"frame1.html");
    fake_->FireDocumentComplete(L"frame2.html");
    fake_->FireDocumentComplete(L"frames.html");
    PumpMessages();
    EXPECT_EQ(parent_.Count(BHN_DOCUMENTCOMPLETE), 3u);
}

TEST_F(NavigationTest, WindowTextOpensOnlyWhenThereIsOne) {
    Create(L"");
    EXPECT_TRUE(fake_->navigations.empty());
    DestroyWindow(host_);
    fake_->navigations.clear();

    Create(nullptr);
    EXPECT_TRUE(fake_->navigations.empty());
    SetText(L"");
    SetText(L"later.html");
    EXPECT_EQ(fake_->navigations, (std::vector<std::wstring>{L"", L"later.html"}));
    wchar_t text[32] = {};
    GetWindowTextW(host_, text, 32);
    EXPECT_STREQ(text, L"later.html");
}

TEST_F(NavigationTest, LongAddressIsNavigatedWhole) {
    const std::wstring address = L"C:\\" + std::wstring(700, L'p') + L"\\map.html";
    Create(address.c_str());
    EXPECT_EQ(fake_->navigations, std::vector<std::wstring>{address});
}

TEST_F(NavigationTest, RefusedNavigationLetsTheNextEventPass) {
    fake_->onNavigate = [](FakeControl&, const std::wstring&) {};
    Create(L"refused.html");
    EXPECT_EQ(fake_->FireBeforeNavigate(L"whoever.html"), VARIANT_FALSE);
    EXPECT_EQ(fake_->FireBeforeNavigate(L"next.html"), VARIANT_TRUE);
}

TEST_F(NavigationTest, SizeGoesToTheControl) {
    Create(nullptr);
    SetWindowPos(host_, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(fake_->width, 200);
    EXPECT_EQ(fake_->height, 150);
}

TEST_F(NavigationTest, ScrollBarStylesGoToThePageNotTheWindow) {
    Create(nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL);
    EXPECT_EQ(GetWindowLongPtrW(host_, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
    EXPECT_TRUE(Host()->wantScrollBars);
    // No room is kept for a scroll bar, and the control covers the whole client area.
    RECT client;
    GetClientRect(host_, &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    EXPECT_EQ(fake_->width, 320);
    EXPECT_EQ(fake_->height, 240);
}

TEST_F(NavigationTest, DestroyUnadvisesThenClosesAndTheObjectWaitsForTheControl) {
    Create(L"page.html");
    fake_->log.clear();
    DestroyWindow(host_);
    host_ = nullptr;
    EXPECT_EQ(fake_->log, (std::vector<std::string>{"Unadvise", "Close NOSAVE"}));
    EXPECT_EQ(fake_->sink, nullptr);
    // The control still holds the client site.
    EXPECT_EQ(BrowserHostObjectCount(), 1);
    fake_->DropSite();
    EXPECT_EQ(BrowserHostObjectCount(), 0);
}

struct CreationFailure {
    const char* name;
    void (*arrange)(FakeControl&);
};

class CreationFailureTest : public NavigationTest,
                            public ::testing::WithParamInterface<CreationFailure> {};

TEST_P(CreationFailureTest, WindowLivesWithoutAHostObject) {
    GetParam().arrange(*fake_);
    Create(L"page.html");
    EXPECT_EQ(GetWindowLongPtrW(host_, GWLP_USERDATA), 0);
    EXPECT_TRUE(fake_->navigations.empty());
    for (UINT msg = BHM_READY; msg <= BHM_GETELEMENT; ++msg)
        EXPECT_EQ(SendMessageW(host_, msg, 0, reinterpret_cast<LPARAM>(L"output")), 0) << msg;
    fake_->DropAll();
    EXPECT_EQ(BrowserHostObjectCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CreationFailureTest,
    ::testing::Values(
        CreationFailure{"NoControl", [](FakeControl&) { FakeControl::UseForNextHost(nullptr); }},
        CreationFailure{"DoVerbFails", [](FakeControl& f) { f.doVerbResult = E_FAIL; }},
        CreationFailure{"DoVerbNotSOk", [](FakeControl& f) { f.doVerbResult = S_FALSE; }},
        CreationFailure{"NoConnectionPoint", [](FakeControl& f) { f.hasConnectionPoint = false; }},
        CreationFailure{"NoWebBrowser2", [](FakeControl& f) { f.hasWebBrowser2 = false; }}),
    [](const ::testing::TestParamInfo<CreationFailure>& info) { return info.param.name; });

// Events whose arguments do not match are ignored; the Cancel flag stays as it was.
class EventArgumentsTest : public NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        Create(nullptr);
        VariantInit(&url_);
        Reset();
    }
    void Reset() {
        VariantClear(&url_);
        cancel_ = VARIANT_FALSE;
        V_VT(&url_) = VT_BSTR;
        V_BSTR(&url_) = SysAllocString(L"x?a=1");
        for (VARIANT& v : args_)
            VariantInit(&v);
        V_VT(&args_[5]) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&args_[5]) = &url_;
        V_VT(&args_[0]) = VT_BYREF | VT_BOOL;
        V_BOOLREF(&args_[0]) = &cancel_;
    }
    void TearDown() override {
        VariantClear(&url_);
        NavigationTest::TearDown();
    }
    HRESULT Invoke(DISPID id, UINT count, VARIANT* result = nullptr) {
        DISPPARAMS params = {args_, nullptr, count, 0};
        return Host()->eventSink.Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result, nullptr,
                                        nullptr);
    }
    void ExpectNothingHappened() {
        EXPECT_EQ(cancel_, VARIANT_FALSE);
        EXPECT_EQ(Url(), nullptr);
        EXPECT_EQ(Host()->flags, 0u);
        PumpMessages();
        EXPECT_TRUE(parent_.notifications().empty());
    }

    VARIANT args_[7];
    VARIANT url_;
    VARIANT_BOOL cancel_ = VARIANT_FALSE;
};

TEST_F(EventArgumentsTest, WellFormedBeforeNavigateIsHandled) {
    EXPECT_EQ(Invoke(250, 7), S_OK);
    EXPECT_EQ(cancel_, VARIANT_TRUE);
    EXPECT_STREQ(Url(), L"x?a=1");
}

TEST_F(EventArgumentsTest, NullAddressIsTheEmptyAddress) {
    SysFreeString(V_BSTR(&url_));
    V_BSTR(&url_) = nullptr;
    EXPECT_EQ(Invoke(250, 7), S_OK);
    EXPECT_EQ(cancel_, VARIANT_TRUE);
    ASSERT_NE(Url(), nullptr);
    EXPECT_STREQ(Url(), L"");
    EXPECT_EQ(Param(L""), nullptr);
}

TEST_F(EventArgumentsTest, WrongArgumentCountIsIgnored) {
    EXPECT_EQ(Invoke(250, 6), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Invoke(250, 0), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Host()->eventSink.Invoke(250, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr,
                                       nullptr),
              DISP_E_BADPARAMCOUNT);
    ExpectNothingHappened();
}

TEST_F(EventArgumentsTest, WrongArgumentTypesAreIgnored) {
    const struct {
        const char* what;
        void (*spoil)(VARIANT* args, VARIANT* url);
    } cases[] = {
        {"address by value", [](VARIANT* a, VARIANT* u) { a[5] = *u; }},
        {"address holds no BSTR", [](VARIANT*, VARIANT* u) { V_VT(u) = VT_I4; }},
        {"address reference null", [](VARIANT* a, VARIANT*) { V_VARIANTREF(&a[5]) = nullptr; }},
        {"address by BSTR reference",
         [](VARIANT* a, VARIANT* u) {
             V_VT(&a[5]) = VT_BYREF | VT_BSTR;
             V_BSTRREF(&a[5]) = &V_BSTR(u);
         }},
        {"cancel by value",
         [](VARIANT* a, VARIANT*) {
             V_VT(&a[0]) = VT_BOOL;
             V_BOOL(&a[0]) = VARIANT_FALSE;
         }},
        {"cancel of another type", [](VARIANT* a, VARIANT*) { V_VT(&a[0]) = VT_BYREF | VT_I4; }},
        {"cancel reference null", [](VARIANT* a, VARIANT*) { V_BOOLREF(&a[0]) = nullptr; }},
    };
    for (const auto& c : cases) {
        Reset();
        c.spoil(args_, &url_);
        EXPECT_EQ(Invoke(250, 7), DISP_E_TYPEMISMATCH) << c.what;
        V_VT(&url_) = VT_BSTR;
        ExpectNothingHappened();
    }
}

TEST_F(EventArgumentsTest, DocumentCompleteNeedsItsTwoArguments) {
    Host()->flags = BH_LOADING;
    EXPECT_EQ(Invoke(259, 1), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Host()->flags, static_cast<DWORD>(BH_LOADING));
    EXPECT_EQ(Invoke(259, 2), S_OK);
    EXPECT_EQ(Host()->flags, 0u);
    PumpMessages();
    EXPECT_EQ(parent_.Count(BHN_DOCUMENTCOMPLETE), 1u);
}

TEST_F(EventArgumentsTest, AmbientPropertiesAndOtherIdsAreNotEvents) {
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(Invoke(-5512, 0, &result), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(V_VT(&result), VT_I4);
    EXPECT_EQ(V_I4(&result), 0x40000070);
    EXPECT_EQ(Host()->eventSink.Invoke(-5512, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, nullptr,
                                       nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    for (DISPID id : {-5501, -709, -710, 0, 102, 251, 252, 271}) {
        VariantInit(&result);
        EXPECT_EQ(Invoke(id, 7, &result), DISP_E_MEMBERNOTFOUND) << id;
        EXPECT_EQ(V_VT(&result), VT_EMPTY) << id;
    }
    ExpectNothingHappened();
}

} // namespace
