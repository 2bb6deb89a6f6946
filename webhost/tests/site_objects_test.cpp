// The host object's identity, reference count and the site answers the control relies on.
#include "browser_host.h"
#include "fake_control.h"
#include "host_guids.h"
#include "host_object.h"
#include "host_seams.h"
#include "support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs a test against a live host window whose control is a FakeControl. The fixture keeps the
// reference that came with new until TearDown, so fake_ can still be inspected after the host has
// let go of it.
class SiteObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldFactory_ = SetBrowserControlFactory(FakeControlFactory);
        fake_ = new FakeControl;
        FakeControl::UseForNextHost(fake_);
        Create(WS_CHILD | WS_VISIBLE);
    }
    // The order matters: destroying the window takes away its hold on the host object, and DropAll
    // then makes the fake drop its own. Just after both can the object count be zero. The fake is
    // released last because DropAll still needs it.
    void TearDown() override {
        DestroyWindow(hwnd_);
        fake_->DropAll();
        EXPECT_EQ(BrowserHostObjectCount(), 0);
        FakeControl::UseForNextHost(nullptr);
        fake_->Release();
        SetBrowserControlFactory(oldFactory_);
    }
    // Also serves tests that need another window style: a host left from an earlier call is taken
    // down first, with the same two steps as in TearDown.
    void Create(DWORD style) {
        if (hwnd_) {
            DestroyWindow(hwnd_);
            fake_->DropAll();
        }
        hwnd_ = CreateHost(parent_.hwnd(), nullptr, style);
        // The window keeps its host object in its user data. If the check below fails during
        // SetUp, GoogleTest skips the test body, so the tests use host_ without checking it again.
        host_ = reinterpret_cast<TBrowserHost*>(GetWindowLongPtrW(hwnd_, GWLP_USERDATA));
        ASSERT_NE(host_, nullptr);
    }
    // Each member is cast to its own interface first, so the IUnknown pointer in the list enters
    // through that member and not through the host. docHostShowUI is included although
    // QueryInterface does not hand it out.
    std::vector<IUnknown*> Nested() const {
        return {static_cast<IOleClientSite*>(&host_->clientSite),
                static_cast<IOleInPlaceSite*>(&host_->inPlaceSite),
                static_cast<IOleInPlaceFrame*>(&host_->inPlaceFrame),
                static_cast<IDispatch*>(&host_->eventSink),
                static_cast<IDocHostUIHandler*>(&host_->docHostUIHandler),
                static_cast<IDocHostShowUI*>(&host_->docHostShowUI)};
    }

    ParentWindow parent_;
    FakeControl* fake_ = nullptr;
    HWND hwnd_ = nullptr;
    TBrowserHost* host_ = nullptr;

private:
    BrowserControlFactory oldFactory_ = nullptr;
};

// COM identity: a query gives the same pointer whichever object is asked, and IUnknown is the host
// itself. Two base interfaces have a fixed owner: IOleWindow comes from inPlaceSite, though
// inPlaceFrame has GetWindow too, and IOleInPlaceUIWindow comes from inPlaceFrame. The expected
// pointers are cast to the exact interface because the comparison is by raw address.
TEST_F(SiteObjectsTest, EveryObjectSharesOneIdentityAndOneTable) {
    const struct {
        const IID* iid;
        void* expected;
    } table[] = {
        {&IID_IUnknown, static_cast<IUnknown*>(host_)},
        {&IID_IOleClientSite, static_cast<IOleClientSite*>(&host_->clientSite)},
        {&IID_IOleWindow, static_cast<IOleInPlaceSite*>(&host_->inPlaceSite)},
        {&IID_IOleInPlaceSite, static_cast<IOleInPlaceSite*>(&host_->inPlaceSite)},
        {&IID_IOleInPlaceUIWindow, static_cast<IOleInPlaceFrame*>(&host_->inPlaceFrame)},
        {&IID_IOleInPlaceFrame, static_cast<IOleInPlaceFrame*>(&host_->inPlaceFrame)},
        {&IID_IDispatch, static_cast<IDispatch*>(&host_->eventSink)},
        {&kIidDocHostUIHandler, static_cast<IDocHostUIHandler*>(&host_->docHostUIHandler)},
    };
    const LONG before = host_->refCount;
    for (IUnknown* object : Nested()) {
        for (const auto& row : table) {
            void* out = nullptr;
            ASSERT_EQ(object->QueryInterface(*row.iid, &out), S_OK);
            EXPECT_EQ(out, row.expected);
            // The nested objects have no count of their own; a reference taken through one of them
            // shows up in the host's refCount.
            EXPECT_EQ(host_->refCount, before + 1);
            static_cast<IUnknown*>(out)->Release();
        }
    }
    EXPECT_EQ(host_->refCount, before);
}

// kIidDocHostShowUI is refused even though the host has such an object, so a control that queries
// for it does not get it.
TEST_F(SiteObjectsTest, OtherInterfacesAreRefusedWithANullPointer) {
    const IID other = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    const IID* refused[] = {&IID_IOleCommandTarget, &IID_IServiceProvider, &kIidDocHostShowUI,
                            &IID_IOleObject,        &IID_IOleContainer,    &other};
    const LONG before = host_->refCount;
    for (IUnknown* object : Nested()) {
        for (const IID* iid : refused) {
            // A non-null start value proves that the refusal itself writes the null.
            void* out = reinterpret_cast<void*>(1);
            EXPECT_EQ(object->QueryInterface(*iid, &out), E_NOINTERFACE);
            EXPECT_EQ(out, nullptr);
        }
    }
    EXPECT_EQ(host_->refCount, before);
}

TEST_F(SiteObjectsTest, LastReleaseThroughAnyObjectDestroysTheHost) {
    // A host object of its own, without a control.
    FakeControl::UseForNextHost(nullptr);
    // The fixture's host is already counted, so the checks below are relative to this number.
    const LONG alive = BrowserHostObjectCount();
    // A new host starts with one reference, held by its creator. The calls below take the count
    // through 2, 3, 2, 1 and 0, mixing the host and its nested objects.
    TBrowserHost* lone = new TBrowserHost(hwnd_);
    ASSERT_EQ(lone->browser, nullptr);
    EXPECT_EQ(BrowserHostObjectCount(), alive + 1);
    EXPECT_EQ(lone->clientSite.AddRef(), 2u);
    EXPECT_EQ(lone->docHostShowUI.AddRef(), 3u);
    EXPECT_EQ(lone->Release(), 2u);
    EXPECT_EQ(lone->inPlaceFrame.Release(), 1u);
    EXPECT_EQ(BrowserHostObjectCount(), alive + 1);
    // This release deletes the whole host, including the eventSink it was called on. From here on
    // lone must not be touched, so the last check reads the global count.
    EXPECT_EQ(lone->eventSink.Release(), 0u);
    EXPECT_EQ(BrowserHostObjectCount(), alive);
}

TEST_F(SiteObjectsTest, WindowContextGivesTheFrameWithOneReference) {
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* doc = reinterpret_cast<IOleInPlaceUIWindow*>(1);
    RECT pos = {}, clip = {};
    OLEINPLACEFRAMEINFO info;
    // The fill pattern makes a field that was not written show up as a wrong value in the checks
    // below.
    FillMemory(&info, sizeof(info), 0xA5);
    // The size field belongs to the caller; an odd value shows that the host leaves it as it was.
    info.cb = 1234;
    const LONG before = host_->refCount;
    EXPECT_EQ(host_->inPlaceSite.GetWindowContext(&frame, &doc, &pos, &clip, &info), S_OK);
    // The returned frame carries a reference that the caller has to give back, as the Release
    // further down does.
    EXPECT_EQ(host_->refCount, before + 1);
    EXPECT_EQ(frame, static_cast<IOleInPlaceFrame*>(&host_->inPlaceFrame));
    EXPECT_EQ(doc, nullptr);
    RECT client;
    GetClientRect(hwnd_, &client);
    EXPECT_TRUE(EqualRect(&pos, &client));
    EXPECT_TRUE(EqualRect(&clip, &client));
    EXPECT_EQ(info.cb, 1234u);
    EXPECT_FALSE(info.fMDIApp);
    EXPECT_EQ(info.hwndFrame, hwnd_);
    EXPECT_EQ(info.haccel, nullptr);
    EXPECT_EQ(info.cAccelEntries, 0u);
    frame->Release();
    EXPECT_EQ(host_->refCount, before);

    HWND window = nullptr;
    EXPECT_EQ(host_->inPlaceSite.GetWindow(&window), S_OK);
    EXPECT_EQ(window, hwnd_);
    // Cleared so that the second answer cannot be the one left by the first.
    window = nullptr;
    EXPECT_EQ(host_->inPlaceFrame.GetWindow(&window), S_OK);
    EXPECT_EQ(window, hwnd_);
}

// Either scroll style is enough to drop DOCHOSTUIFLAG_SCROLL_NO; the border flag stays in all four
// cases.
TEST_F(SiteObjectsTest, HostInfoAsksForScrollBarsOnlyWhenTheWindowDid) {
    const struct {
        DWORD style;
        DWORD flags;
    } cases[] = {
        {0, DOCHOSTUIFLAG_NO3DOUTERBORDER | DOCHOSTUIFLAG_SCROLL_NO},
        {WS_VSCROLL, DOCHOSTUIFLAG_NO3DOUTERBORDER},
        {WS_HSCROLL, DOCHOSTUIFLAG_NO3DOUTERBORDER},
        {WS_HSCROLL | WS_VSCROLL, DOCHOSTUIFLAG_NO3DOUTERBORDER},
    };
    for (const auto& c : cases) {
        // Replaces the window from SetUp or from the previous case, so host_ points to a new
        // object in each round.
        Create(WS_CHILD | WS_VISIBLE | c.style);
        DOCHOSTUIINFO info;
        FillMemory(&info, sizeof(info), 0xA5);
        // Copied before dwFlags changes, to compare the two fields the host must leave alone.
        const DOCHOSTUIINFO untouched = info;
        // With all bits set beforehand, a host that merely added its flags would fail; the value
        // has to be replaced.
        info.dwFlags = 0xFFFFFFFF;
        EXPECT_EQ(host_->docHostUIHandler.GetHostInfo(&info), S_OK);
        EXPECT_EQ(info.dwFlags, c.flags) << c.style;
        EXPECT_EQ(info.cbSize, untouched.cbSize);
        EXPECT_EQ(info.dwDoubleClick, untouched.dwDoubleClick);
    }
}

TEST_F(SiteObjectsTest, PositionChangesReachTheControlOnceItIsHeld) {
    // During creation the control asked from inside DoVerb, before the host held it.
    for (const std::string& step : fake_->log)
        EXPECT_NE(step, "SetObjectRects");
    const RECT rect = {1, 2, 30, 40};
    // Once creation is over, the new position goes straight on to the control's SetObjectRects.
    EXPECT_EQ(host_->inPlaceSite.OnPosRectChange(&rect), S_OK);
    EXPECT_EQ(fake_->log.back(), "SetObjectRects");
    EXPECT_TRUE(EqualRect(&fake_->objectRect, &rect));
}

TEST_F(SiteObjectsTest, AnswersThatKeepTheControlsOwnUiAway) {
    // S_OK tells the control that the host has dealt with the menu, so it shows none of its own.
    // ShowUI works the same way, while S_FALSE from TranslateAccelerator leaves the key to the
    // control.
    EXPECT_EQ(host_->docHostUIHandler.ShowContextMenu(0, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(host_->docHostUIHandler.ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(host_->docHostUIHandler.TranslateAccelerator(nullptr, nullptr, 0), S_FALSE);

    // Where the host has nothing to offer, it still has to null the out pointer; the 1 put in
    // beforehand makes a missing write visible.
    IDispatch* external = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(host_->docHostUIHandler.GetExternal(&external), S_FALSE);
    EXPECT_EQ(external, nullptr);
    LPWSTR translated = reinterpret_cast<LPWSTR>(1);
    wchar_t url[] = L"http://example.invalid/";
    EXPECT_EQ(host_->docHostUIHandler.TranslateUrl(0, url, &translated), S_FALSE);
    EXPECT_EQ(translated, nullptr);
    IDataObject* data = reinterpret_cast<IDataObject*>(1);
    EXPECT_EQ(host_->docHostUIHandler.FilterDataObject(nullptr, &data), S_FALSE);
    EXPECT_EQ(data, nullptr);

    IOleContainer* container = reinterpret_cast<IOleContainer*>(1);
    EXPECT_EQ(host_->clientSite.GetContainer(&container), E_NOINTERFACE);
    EXPECT_EQ(container, nullptr);
    UINT count = 7;
    EXPECT_EQ(host_->eventSink.GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);

    // Starts at 0, so the IDCANCEL below must come from ShowMessage. Its S_OK means the message
    // counts as shown, and the control goes on as if the user had cancelled.
    LRESULT result = 0;
    EXPECT_EQ(host_->docHostShowUI.ShowMessage(nullptr, nullptr, nullptr, 0, nullptr, 0, &result),
              S_OK);
    EXPECT_EQ(result, IDCANCEL);
}

} // namespace
