// Links on a dialog built from an in-memory template: three statics and one control of a
// class that records what reaches its own procedure.
#include "hyperlink.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

enum { kLinkOne = 11, kLinkTwo = 12, kPlain = 13, kRecording = 14 };
constexpr UINT kProbe = WM_USER + 7;
const wchar_t kRecordingClass[] = L"PqRecordingControl";

std::map<UINT, int> g_dialogMessages;  // seen by the dialog procedure
std::map<UINT, int> g_controlMessages; // seen by the recording control's own procedure
std::vector<std::pair<HWND, std::wstring>> g_opened;

INT_PTR CALLBACK RecordingDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    ++g_dialogMessages[message];
    return message == WM_INITDIALOG;
}

LRESULT CALLBACK RecordingControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ++g_controlMessages[message];
    return DefWindowProcW(window, message, wParam, lParam);
}

void RecordOpen(HWND owner, const wchar_t* url) {
    g_opened.emplace_back(owner, url);
}

// A DLGTEMPLATE with its items, built word by word.
class DialogTemplate {
public:
    explicit DialogTemplate(int items) {
        Dword(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT);
        Dword(0);
        words_.push_back(static_cast<WORD>(items));
        for (short v : {10, 10, 200, 100})
            words_.push_back(static_cast<WORD>(v));
        words_.push_back(0); // no menu
        words_.push_back(0); // the dialog class
        Text(L"links");
        words_.push_back(8);
        Text(L"Tahoma");
    }

    void Item(const wchar_t* windowClass, const wchar_t* text, int id, short y) {
        while (words_.size() % 2 != 0)
            words_.push_back(0);
        Dword(WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (short v : {short(5), y, short(80), short(10)})
            words_.push_back(static_cast<WORD>(v));
        words_.push_back(static_cast<WORD>(id));
        Text(windowClass);
        Text(text);
        words_.push_back(0); // no creation data
    }

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Dword(DWORD v) {
        words_.push_back(LOWORD(v));
        words_.push_back(HIWORD(v));
    }
    void Text(const wchar_t* text) {
        for (; *text != L'\0'; ++text)
            words_.push_back(static_cast<WORD>(*text));
        words_.push_back(0);
    }
    std::vector<WORD> words_;
};

class HyperlinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = RecordingControlProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kRecordingClass;
        RegisterClassExW(&wc);
    }

    void SetUp() override {
        g_dialogMessages.clear();
        g_controlMessages.clear();
        g_opened.clear();
        SetHyperlinkOpener(RecordOpen);
        DialogTemplate dialog(4);
        dialog.Item(L"STATIC", L"one", kLinkOne, 5);
        dialog.Item(L"STATIC", L"two", kLinkTwo, 20);
        dialog.Item(L"STATIC", L"plain", kPlain, 35);
        dialog.Item(kRecordingClass, L"recording", kRecording, 50);
        dialog_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), nullptr,
                                             RecordingDialogProc, 0);
        ASSERT_NE(dialog_, nullptr);
        originalDialogProc_ = GetWindowLongPtrW(dialog_, GWLP_WNDPROC);
        font_ = CreateFontW(-13, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                            L"Tahoma");
        for (int id : {kLinkOne, kLinkTwo, kPlain})
            SendMessageW(Item(id), WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }

    void TearDown() override {
        if (dialog_ != nullptr && IsWindow(dialog_))
            DestroyWindow(dialog_);
        SetHyperlinkOpener(nullptr);
        DeleteObject(font_);
    }

    HWND Item(int id) const { return GetDlgItem(dialog_, id); }

    std::wstring Text(int id) const {
        wchar_t text[256] = L"";
        GetWindowTextW(Item(id), text, 256);
        return text;
    }

    HFONT OwnFont(int id) const {
        return reinterpret_cast<HFONT>(SendMessageW(Item(id), WM_GETFONT, 0, 0));
    }

    // WM_CTLCOLORSTATIC for control id with a DC that holds font_, the statics' own font at
    // the start, or the given font; returns the brush.
    HBRUSH CtlColor(int id, HDC dc, HGDIOBJ fontInDc = nullptr) {
        SelectObject(dc, fontInDc != nullptr ? fontInDc : font_);
        SetTextColor(dc, RGB(1, 2, 3));
        return reinterpret_cast<HBRUSH>(SendMessageW(dialog_, WM_CTLCOLORSTATIC,
                                                     reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(Item(id))));
    }

    HWND dialog_ = nullptr;
    LONG_PTR originalDialogProc_ = 0;
    HFONT font_ = nullptr;
};

TEST_F(HyperlinkTest, LinkShowsItsTargetAndTheHandAndOpensOncePerPress) {
    SetHyperlink(dialog_, kLinkOne, L"http://one.example/");
    HWND link = Item(kLinkOne);
    EXPECT_EQ(Text(kLinkOne), L"http://one.example/");
    EXPECT_EQ(GetWindowLongPtrW(link, GWLP_WNDPROC),
              reinterpret_cast<LONG_PTR>(HyperlinkControlProc));
    EXPECT_EQ(GetWindowLongPtrW(dialog_, GWLP_WNDPROC),
              reinterpret_cast<LONG_PTR>(HyperlinkParentProc));

    EXPECT_EQ(SendMessageW(link, WM_NCHITTEST, 0, 0), HTCLIENT);
    EXPECT_EQ(SendMessageW(link, WM_SETCURSOR, reinterpret_cast<WPARAM>(link),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));

    SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ASSERT_EQ(g_opened.size(), 2u);
    EXPECT_EQ(g_opened[0].first, dialog_);
    EXPECT_EQ(g_opened[0].second, L"http://one.example/");
}

TEST_F(HyperlinkTest, SecondCallRepointsTheLinkWithoutSubclassingAgain) {
    HWND control = Item(kRecording);
    SetHyperlink(dialog_, kRecording, L"http://first.example/");
    const HANDLE record = GetPropW(control, L"href_dat");
    const HANDLE dialogRecord = GetPropW(dialog_, L"href_dlg");
    SetHyperlink(dialog_, kRecording, L"http://second.example/page");
    EXPECT_EQ(GetPropW(control, L"href_dat"), record);
    EXPECT_EQ(GetPropW(dialog_, L"href_dlg"), dialogRecord);
    EXPECT_EQ(Text(kRecording), L"http://second.example/page");

    // Each message reaches the replaced procedures exactly once.
    g_controlMessages.clear();
    g_dialogMessages.clear();
    SendMessageW(control, kProbe, 0, 0);
    SendMessageW(dialog_, kProbe, 0, 0);
    EXPECT_EQ(g_controlMessages[kProbe], 1);
    EXPECT_EQ(g_dialogMessages[kProbe], 1);

    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0].second, L"http://second.example/page");
}

TEST_F(HyperlinkTest, LinksShareTheDialogsBrushAndFontAndOtherStaticsKeepTheirColours) {
    SetHyperlink(dialog_, kLinkOne, L"http://one.example/");
    SetHyperlink(dialog_, kLinkTwo, L"http://two.example/");

    HDC dc = GetDC(Item(kLinkOne));
    const HBRUSH brush = CtlColor(kLinkOne, dc);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));
    const HFONT linkFont = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
    ASSERT_NE(linkFont, font_);

    LOGBRUSH brushInfo = {};
    ASSERT_EQ(GetObjectW(brush, sizeof brushInfo, &brushInfo), static_cast<int>(sizeof brushInfo));
    EXPECT_EQ(brushInfo.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(brushInfo.lbColor, GetSysColor(COLOR_BTNFACE));

    // An underlined copy of the font the control paints with.
    TEXTMETRICW metrics = {};
    wchar_t face[LF_FACESIZE] = L"";
    HDC probe = CreateCompatibleDC(nullptr);
    SelectObject(probe, font_);
    GetTextMetricsW(probe, &metrics);
    GetTextFaceW(probe, LF_FACESIZE, face);
    DeleteDC(probe);
    LOGFONTW info = {};
    ASSERT_NE(GetObjectW(linkFont, sizeof info, &info), 0);
    EXPECT_TRUE(info.lfUnderline);
    EXPECT_STREQ(info.lfFaceName, face);
    EXPECT_EQ(info.lfHeight, metrics.tmHeight);
    EXPECT_EQ(info.lfWeight, metrics.tmWeight);
    ReleaseDC(Item(kLinkOne), dc);

    HDC dc2 = GetDC(Item(kLinkTwo));
    EXPECT_EQ(CtlColor(kLinkTwo, dc2), brush);
    EXPECT_EQ(GetCurrentObject(dc2, OBJ_FONT), linkFont);
    EXPECT_EQ(GetTextColor(dc2), RGB(0, 0, 255));
    ReleaseDC(Item(kLinkTwo), dc2);

    HDC dc3 = GetDC(Item(kPlain));
    EXPECT_NE(CtlColor(kPlain, dc3), brush);
    EXPECT_NE(GetTextColor(dc3), RGB(0, 0, 255));
    EXPECT_EQ(GetCurrentObject(dc3, OBJ_FONT), font_);
    ReleaseDC(Item(kPlain), dc3);
}

TEST_F(HyperlinkTest, LinksTakeTheLinkFontAsTheirOwnMadeFromTheirOwnFont) {
    SetHyperlink(dialog_, kLinkOne, L"http://one.example/");
    SetHyperlink(dialog_, kLinkTwo, L"http://two.example/");
    ASSERT_EQ(OwnFont(kLinkOne), font_);

    // A static that selects its own font only after the message: the context still holds
    // another one when the link font is made.
    HDC dc = GetDC(Item(kLinkOne));
    CtlColor(kLinkOne, dc, GetStockObject(SYSTEM_FONT));
    const HFONT linkFont = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    ReleaseDC(Item(kLinkOne), dc);
    wchar_t face[LF_FACESIZE] = L"";
    HDC probe = CreateCompatibleDC(nullptr);
    SelectObject(probe, font_);
    GetTextFaceW(probe, LF_FACESIZE, face);
    DeleteDC(probe);
    LOGFONTW link = {};
    ASSERT_NE(GetObjectW(linkFont, sizeof link, &link), 0);
    EXPECT_TRUE(link.lfUnderline);
    EXPECT_STREQ(link.lfFaceName, face);
    EXPECT_EQ(link.lfWeight, FW_BOLD);

    // Both links draw with it from now on; the plain static keeps its font.
    EXPECT_EQ(OwnFont(kLinkOne), linkFont);
    EXPECT_EQ(OwnFont(kLinkTwo), linkFont);
    EXPECT_EQ(OwnFont(kPlain), font_);

    // A control made a link later takes the font at its first colouring.
    SetHyperlink(dialog_, kPlain, L"http://three.example/");
    HDC dc3 = GetDC(Item(kPlain));
    CtlColor(kPlain, dc3);
    EXPECT_EQ(GetCurrentObject(dc3, OBJ_FONT), linkFont);
    SelectObject(dc3, GetStockObject(SYSTEM_FONT));
    ReleaseDC(Item(kPlain), dc3);
    EXPECT_EQ(OwnFont(kPlain), linkFont);

    // The dialog's record keeps owning the font: it lives until the dialog goes.
    DestroyWindow(Item(kLinkOne));
    EXPECT_NE(GetObjectType(linkFont), 0u);
    DestroyWindow(dialog_);
    dialog_ = nullptr;
    EXPECT_EQ(GetObjectType(linkFont), 0u);
}

TEST_F(HyperlinkTest, DestructionFreesTheRecordsAndStillReachesTheReplacedProcedures) {
    SetHyperlink(dialog_, kLinkOne, L"http://one.example/");
    SetHyperlink(dialog_, kRecording, L"http://two.example/");
    HDC dc = GetDC(Item(kLinkOne));
    const HBRUSH brush = CtlColor(kLinkOne, dc);
    const HGDIOBJ linkFont = GetCurrentObject(dc, OBJ_FONT);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    ReleaseDC(Item(kLinkOne), dc);
    ASSERT_NE(GetObjectType(brush), 0u);
    ASSERT_NE(GetObjectType(linkFont), 0u);

    g_dialogMessages.clear();
    g_controlMessages.clear();
    DestroyWindow(dialog_);
    dialog_ = nullptr;
    EXPECT_EQ(g_dialogMessages[WM_DESTROY], 1);
    EXPECT_EQ(g_dialogMessages[WM_NCDESTROY], 1);
    EXPECT_EQ(g_controlMessages[WM_DESTROY], 1);
    EXPECT_EQ(g_controlMessages[WM_NCDESTROY], 1);
    EXPECT_EQ(GetObjectType(brush), 0u);
    EXPECT_EQ(GetObjectType(linkFont), 0u);
}

TEST(Hyperlink, WindowsWithoutTheirRecordGoToTheDefaultProcedure) {
    HWND window = CreateWindowExW(0, L"STATIC", L"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(HyperlinkControlProc(window, WM_NCHITTEST, 0, MAKELPARAM(-10000, -10000)),
              DefWindowProcW(window, WM_NCHITTEST, 0, MAKELPARAM(-10000, -10000)));
    EXPECT_EQ(HyperlinkParentProc(window, WM_GETTEXTLENGTH, 0, 0), 1);
    // No such control: nothing is subclassed.
    SetHyperlink(window, 99, L"http://nowhere.example/");
    EXPECT_EQ(GetPropW(window, L"href_dlg"), nullptr);
    DestroyWindow(window);
}

} // namespace
