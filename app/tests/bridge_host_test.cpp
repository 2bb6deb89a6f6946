// The script bridge end to end: its calls go through the real host window into a stand-in
// of the browser control whose page document records them and answers in "output".
#include "app_state.h"
#include "browser_host.h"
#include "fake_control.h"
#include "fake_document.h"
#include "host_seams.h"
#include "script_bridge.h"
#include "support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class BridgeHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldFactory_ = SetBrowserControlFactory(FakeControlFactory);
        SetScriptRunner(nullptr); // the runner that talks to the page
        document_ = FakeDocument_Create();
        fake_ = new FakeControl;
        fake_->document = static_cast<IDispatch*>(FakeDocument_Dispatch(document_));
        FakeControl::UseForNextHost(fake_);
        g_hBrowserHost = CreateHost(parent_.hwnd(), L"map.html");
        ASSERT_NE(g_hBrowserHost, nullptr);
    }

    void TearDown() override {
        if (g_hBrowserHost != nullptr)
            DestroyWindow(g_hBrowserHost);
        g_hBrowserHost = nullptr;
        fake_->DropAll();
        FakeControl::UseForNextHost(nullptr);
        fake_->Release();
        FakeDocument_Destroy(document_);
        SetBrowserControlFactory(oldFactory_);
    }

    std::wstring Call(int index) const {
        const wchar_t* text = FakeDocument_CallText(document_, index);
        return text != nullptr ? text : L"(none)";
    }

    ParentWindow parent_;
    FakeDocument* document_ = nullptr;
    FakeControl* fake_ = nullptr;

private:
    BrowserControlFactory oldFactory_ = nullptr;
};

TEST_F(BridgeHostTest, CallTextReachesThePageAndTheAnswerIsReadFromTheInput) {
    FakeDocument_SetOutput(document_, L"an earlier answer");
    FakeDocument_SetAnswer(document_, L"2500");
    EXPECT_DOUBLE_EQ(ScriptGetDistance(1.5, 2.5, -3.5, 4.25), 2.5);
    ASSERT_EQ(FakeDocument_CallCount(document_), 1);
    EXPECT_EQ(Call(0), L"getDistance(1.50000000000000, 2.50000000000000, -3.50000000000000, "
                       L"4.25000000000000);");
    EXPECT_STREQ(FakeDocument_Output(document_), L"2500");
    // Everything the bridge took of the page it gave back; the control keeps its document.
    EXPECT_EQ(FakeDocument_OutstandingReferences(document_), 1);

    // The click position, from a call formatted wide.
    FakeDocument_SetAnswer(document_, L"45.5;-73.25");
    g_lastClickLat = g_lastClickLon = 0.0;
    ScriptGetPoint(12, 34);
    EXPECT_EQ(Call(1), L"getPoint(12, 34);");
    EXPECT_EQ(g_lastClickLat, 45.5);
    EXPECT_EQ(g_lastClickLon, -73.25);

    // A call without a result.
    ScriptAddMarker(1.5, -2.0);
    EXPECT_EQ(Call(2), L"addMarker(1.50000000000000, -2.00000000000000);");
    EXPECT_EQ(FakeDocument_OutstandingReferences(document_), 1);
}

} // namespace
