// Temporary page files: Ready, Set and Go, the queue of shown files and its purges.
#include "browser_host.h"
#include "fake_control.h"
#include "host_object.h"
#include "host_seams.h"
#include "support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests compare these texts in full, so wording and punctuation have to match the host's
// exactly.
const wchar_t kReadyTwice[] = L"Browser host error: asked for Ready(), but something already is.";
const wchar_t kSetNotReady[] = L"Browser host error: tried to Set, but haven't Ready()ed";
const wchar_t kGoNotReady[] = L"Browser host error: tried to Go, but haven't yet Ready/Set";

// What the two replaced sources below answer. SetUp resets both, and a test may change them before
// it calls Ready.
std::wstring g_tempPath;
DWORD g_tick = 0;

// Keeps the contract of GetTempPathW: the length without the terminator on success, the size
// needed with it when the buffer is too short. A path of 10 characters gives 11 and no write for a
// buffer of 10, and gives 10 for a buffer of 11.
DWORD TestTempPath(DWORD length, LPWSTR buffer) {
    if (g_tempPath.size() + 1 > length)
        return static_cast<DWORD>(g_tempPath.size() + 1);
    g_tempPath.copy(buffer, g_tempPath.size());
    // wstring::copy writes no terminator.
    buffer[g_tempPath.size()] = L'\0';
    return static_cast<DWORD>(g_tempPath.size());
}

DWORD TestTick() {
    return g_tick;
}

// Drives the host purely through window messages, with the folder and the clock under the test's
// control. TempFolder is a member, so it is removed after TearDown, when the host has already
// closed and purged its files.
class TempFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldFactory_ = SetBrowserControlFactory(FakeControlFactory);
        oldTempPath_ = SetTempPathSource(TestTempPath);
        oldTick_ = SetTickSource(TestTick);
        g_tempPath = folder_.path();
        g_tick = 12345;
        fake_ = new FakeControl;
        // The factory and the fake have to be in place before CreateHost, since the host gets its
        // control during creation.
        FakeControl::UseForNextHost(fake_);
        host_ = CreateHost(parent_.hwnd(), nullptr);
        ASSERT_NE(host_, nullptr);
        ASSERT_NE(GetWindowLongPtrW(host_, GWLP_USERDATA), 0);
    }

    void TearDown() override {
        // Some tests destroy the host themselves; DestroyHost then left host_ null.
        if (host_)
            DestroyHost();
        FakeControl::UseForNextHost(nullptr);
        fake_->Release();
        SetBrowserControlFactory(oldFactory_);
        SetTempPathSource(oldTempPath_);
        SetTickSource(oldTick_);
    }

    // The handle travels back as the message result. The host keeps ownership, so the tests do not
    // close it.
    HANDLE Ready() { return reinterpret_cast<HANDLE>(SendMessageW(host_, BHM_READY, 0, 0)); }
    LRESULT Set(const wchar_t* text) {
        return SendMessageW(host_, BHM_SET, 0, reinterpret_cast<LPARAM>(text));
    }
    // A null address asks for the open page file to be shown; any other text is navigated to
    // instead.
    void Go(const wchar_t* address) {
        SendMessageW(host_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(address));
    }
    // The window and then the control let go of the host object.
    void DestroyHost() {
        DestroyWindow(host_);
        host_ = nullptr;
        fake_->DropAll();
        ASSERT_EQ(BrowserHostObjectCount(), 0);
    }

    ParentWindow parent_;
    TempFolder folder_;
    FakeControl* fake_ = nullptr;
    HWND host_ = nullptr;

private:
    BrowserControlFactory oldFactory_ = nullptr;
    TempPathSource oldTempPath_ = nullptr;
    TickSource oldTick_ = nullptr;
};

TEST_F(TempFilesTest, SetAppendsTheTextAsUtf16AndGoShowsTheFile) {
    DebugTextCatcher debug;
    HANDLE file = Ready();
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // 12345 ms give the number 123.
    EXPECT_EQ(folder_.Files(), std::vector<std::wstring>{L"bhp123.html"});

    // The result is the number of bytes written: three characters of two bytes each.
    EXPECT_EQ(Set(L"<p>"), 6);
    // The last character lies outside the basic plane and takes a surrogate pair, so the sum is 2
    // + 2 + 4 = 8 bytes.
    EXPECT_EQ(Set(L"\u00e9\u20ac\U0001F600"), 8);
    EXPECT_EQ(Set(L""), 0);
    EXPECT_EQ(Set(nullptr), 0);
    Go(nullptr);

    ASSERT_EQ(fake_->navigations.size(), 1u);
    EXPECT_EQ(fake_->navigations[0], folder_.File(L"bhp123.html"));
    // The length is given because the bytes contain zeros, at which the string would otherwise
    // end. The file holds little-endian UTF-16 without a byte order mark: 6 + 8 = 14 bytes.
    const std::string expected("<\0p\0>\0\xe9\0\xac\x20\x3d\xd8\x00\xde", 14);
    EXPECT_EQ(ReadFileBytes(folder_.File(L"bhp123.html")), expected);
    EXPECT_TRUE(debug.texts().empty());

    // Shown, closed and queued: the next navigation deletes it.
    Go(L"about:blank");
    EXPECT_FALSE(FileExists(folder_.File(L"bhp123.html")));
    EXPECT_EQ(fake_->navigations.back(), L"about:blank");
}

TEST_F(TempFilesTest, ReadyTwiceGivesTheOpenFileAndSaysSo) {
    DebugTextCatcher debug;
    HANDLE first = Ready();
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(debug.texts().empty());
    // The second call neither fails nor starts another file: it returns the same handle and
    // reports the mistake.
    EXPECT_EQ(Ready(), first);
    EXPECT_EQ(debug.texts(), std::vector<std::wstring>{kReadyTwice});
    EXPECT_EQ(folder_.Files().size(), 1u);
}

TEST_F(TempFilesTest, SetAndGoWithoutAFileSaySoAndChangeNothing) {
    DebugTextCatcher debug;
    EXPECT_EQ(Set(L"text"), 0);
    // Without an open file even an empty text is reported, while the same call with a file open
    // passes silently.
    EXPECT_EQ(Set(L""), 0);
    Go(nullptr);
    EXPECT_EQ(debug.texts(), (std::vector<std::wstring>{kSetNotReady, kSetNotReady, kGoNotReady}));
    EXPECT_TRUE(fake_->navigations.empty());
    EXPECT_TRUE(folder_.Files().empty());
}

// The first Go shows the file and queues it. The second has nothing to show and reports that, yet
// it deletes the queued file and starts no navigation.
TEST_F(TempFilesTest, GoWithoutAFileStillPurgesTheQueue) {
    ASSERT_NE(Ready(), INVALID_HANDLE_VALUE);
    Set(L"page");
    Go(nullptr);
    ASSERT_TRUE(FileExists(folder_.File(L"bhp123.html")));

    // Created after the first Go, so the list holds just what the second one says.
    DebugTextCatcher debug;
    Go(nullptr);
    EXPECT_EQ(debug.texts(), std::vector<std::wstring>{kGoNotReady});
    EXPECT_FALSE(FileExists(folder_.File(L"bhp123.html")));
    EXPECT_EQ(fake_->navigations.size(), 1u);
}

// The open file is closed and queued although another address is shown. A Go deletes what earlier
// ones queued but not the file it queues itself: going to a leaves bhp123, and going to b removes
// it and leaves bhp124.
TEST_F(TempFilesTest, GoWithAnAddressQueuesTheOpenFileWithoutShowingIt) {
    ASSERT_NE(Ready(), INVALID_HANDLE_VALUE);
    Set(L"first");
    Go(L"http://example.invalid/a");
    EXPECT_EQ(fake_->navigations, std::vector<std::wstring>{L"http://example.invalid/a"});
    EXPECT_TRUE(FileExists(folder_.File(L"bhp123.html")));

    // The same tick: the name in use is skipped.
    ASSERT_NE(Ready(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(folder_.Files(), (std::vector<std::wstring>{L"bhp123.html", L"bhp124.html"}));
    Set(L"second");
    Go(L"http://example.invalid/b");
    EXPECT_EQ(folder_.Files(), std::vector<std::wstring>{L"bhp124.html"});
    EXPECT_EQ(ReadFileBytes(folder_.File(L"bhp124.html")), std::string("s\0e\0c\0o\0n\0d\0", 12));

    // The destruction of the host purges the rest.
    DestroyHost();
    EXPECT_TRUE(folder_.Files().empty());
}

TEST_F(TempFilesTest, NumbersWrapAfter99999) {
    // Occupies the last number, so the search has to go on to 100000, which wraps to 0.
    WriteFileBytes(folder_.File(L"bhp99999.html"), "taken");
    g_tick = 9999999; // 99999
    ASSERT_NE(Ready(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(folder_.Files(), (std::vector<std::wstring>{L"bhp0.html", L"bhp99999.html"}));
    Go(nullptr);
    EXPECT_EQ(fake_->navigations.back(), folder_.File(L"bhp0.html"));
    // A file that was there before is neither overwritten nor put in the queue.
    EXPECT_EQ(ReadFileBytes(folder_.File(L"bhp99999.html")), "taken");
}

TEST_F(TempFilesTest, FileThatCannotBeDeletedStaysQueued) {
    ASSERT_NE(Ready(), INVALID_HANDLE_VALUE);
    Go(nullptr);
    const std::wstring shown = folder_.File(L"bhp123.html");
    // Share mode 0 does two jobs: the open succeeds only if the host has closed its handle, and it
    // blocks deletion while busy is held.
    HANDLE busy = CreateFileW(shown.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    // The purge fails here and keeps the entry, so the next Go can try again once the handle is
    // closed.
    Go(L"one");
    EXPECT_TRUE(FileExists(shown));
    CloseHandle(busy);
    Go(L"two");
    EXPECT_FALSE(FileExists(shown));
}

// A file still open was never queued, so destroying the host closes it but does not delete it,
// unlike the queued files.
TEST_F(TempFilesTest, OpenFileOutlivesTheHost) {
    ASSERT_NE(Ready(), INVALID_HANDLE_VALUE);
    Set(L"kept");
    DestroyHost();
    EXPECT_EQ(folder_.Files(), std::vector<std::wstring>{L"bhp123.html"});
    EXPECT_EQ(ReadFileBytes(folder_.File(L"bhp123.html")), std::string("k\0e\0p\0t\0", 8));
    // Closed: nothing holds it any more.
    EXPECT_TRUE(DeleteFileW(folder_.File(L"bhp123.html").c_str()));
}

TEST_F(TempFilesTest, ReadyGivesUpWithoutAUsableFolder) {
    DebugTextCatcher debug;
    const std::wstring missing = folder_.path() + L"missing\\";
    // 3 + 244 + 1 = 248 characters, which leaves 12 of MAX_PATH's 260, fewer than the longest page
    // name needs.
    const std::wstring tooLong = L"C:\\" + std::wstring(MAX_PATH - 16, L'd') + L"\\";
    // The empty path makes TestTempPath return 0, which is how GetTempPathW reports failure.
    for (const std::wstring& path : {missing, tooLong, std::wstring()}) {
        g_tempPath = path;
        EXPECT_EQ(Ready(), INVALID_HANDLE_VALUE) << path.size();
    }
    // Drops whatever the failed calls may have written, so that the comparison below covers Set
    // and Go alone.
    debug.Clear();
    EXPECT_EQ(Set(L"x"), 0);
    Go(nullptr);
    EXPECT_EQ(debug.texts(), (std::vector<std::wstring>{kSetNotReady, kGoNotReady}));
    EXPECT_TRUE(fake_->navigations.empty());

    // A usable folder again.
    g_tempPath = folder_.path();
    // The failed attempts must leave no file marked as open, or this call would not create one.
    EXPECT_NE(Ready(), INVALID_HANDLE_VALUE);
}

} // namespace
