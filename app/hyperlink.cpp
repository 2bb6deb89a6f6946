#include "hyperlink.h"

#include <shellapi.h>

#include <cwchar>

namespace {

const wchar_t kLinkProperty[] = L"href_dat";
const wchar_t kDialogProperty[] = L"href_dlg";

constexpr COLORREF kLinkColour = RGB(0, 0, 255);

// Kept in a movable global block in the control's property.
struct LinkRecord {
    wchar_t* url; // new[] copy, owned
    WNDPROC previous;
};

// Kept in a movable global block in the dialog's property.
struct DialogRecord {
    WNDPROC previous;
    HFONT linkFont; // underlined copy of the statics' font; null until the first link paints
    HBRUSH faceBrush;
};

void ShellOpen(HWND owner, const wchar_t* url) {
    ShellExecuteW(owner, L"open", url, nullptr, nullptr, SW_SHOWNORMAL);
}

HyperlinkOpener g_opener = ShellOpen;

wchar_t* CopyText(const wchar_t* text) {
    const size_t length = std::wcslen(text);
    wchar_t* copy = new wchar_t[length + 1];
    std::wmemcpy(copy, text, length + 1);
    return copy;
}

// Underlined copy of the font selected into dc.
HFONT MakeLinkFont(HDC dc) {
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    LOGFONTW font = {};
    GetTextFaceW(dc, LF_FACESIZE, font.lfFaceName);
    font.lfHeight = metrics.tmHeight;
    font.lfWeight = metrics.tmWeight;
    font.lfItalic = metrics.tmItalic;
    font.lfUnderline = TRUE;
    font.lfStrikeOut = metrics.tmStruckOut;
    font.lfCharSet = metrics.tmCharSet;
    font.lfPitchAndFamily = metrics.tmPitchAndFamily;
    return CreateFontIndirectW(&font);
}

HFONT ControlFont(HWND control) {
    return reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
}

struct FontGift {
    HWND dialog;
    HWND painting; // takes the font itself, without a redraw
    HFONT font;
};

BOOL CALLBACK GiveFontToLink(HWND child, LPARAM lParam) {
    const auto* gift = reinterpret_cast<const FontGift*>(lParam);
    if (child != gift->painting && GetParent(child) == gift->dialog &&
        GetPropW(child, kLinkProperty) != nullptr && ControlFont(child) != gift->font) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(gift->font), FALSE);
        InvalidateRect(child, nullptr, TRUE); // painted later, not inside this paint
    }
    return TRUE;
}

// Gives the dialog's other links the new link font as their own; the dialog's record
// keeps owning it.
void GiveLinkFont(HWND dialog, HWND painting, HFONT font) {
    FontGift gift = {dialog, painting, font};
    EnumChildWindows(dialog, GiveFontToLink, reinterpret_cast<LPARAM>(&gift));
}

} // namespace

void SetHyperlink(HWND dialog, int id, const wchar_t* url) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr || url == nullptr)
        return;
    SetWindowTextW(control, url);

    if (HGLOBAL block = GetPropW(control, kLinkProperty)) {
        // Already a link: only the target changes, the subclass stays.
        auto* link = static_cast<LinkRecord*>(GlobalLock(block));
        if (link != nullptr) {
            delete[] link->url;
            link->url = CopyText(url);
            GlobalUnlock(block);
        }
    } else if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(LinkRecord))) {
        auto* link = static_cast<LinkRecord*>(GlobalLock(block));
        if (link == nullptr) {
            GlobalFree(block);
            return;
        }
        link->previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
        link->url = CopyText(url);
        GlobalUnlock(block);
        SetPropW(control, kLinkProperty, block);
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HyperlinkControlProc));
    }

    if (GetPropW(dialog, kDialogProperty) == nullptr) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(DialogRecord));
        if (block == nullptr)
            return;
        auto* record = static_cast<DialogRecord*>(GlobalLock(block));
        if (record == nullptr) {
            GlobalFree(block);
            return;
        }
        record->previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(dialog, GWLP_WNDPROC));
        record->faceBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        record->linkFont = nullptr;
        GlobalUnlock(block);
        SetPropW(dialog, kDialogProperty, block);
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HyperlinkParentProc));
    }
}

LRESULT CALLBACK HyperlinkControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HGLOBAL block = GetPropW(window, kLinkProperty);
    if (block == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    auto* link = static_cast<LinkRecord*>(GlobalLock(block));
    if (link == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    wchar_t* url = link->url;
    const WNDPROC previous = link->previous;
    GlobalUnlock(block);

    switch (message) {
    case WM_NCDESTROY:
        // The last message: free the record, then let the replaced procedure clean up too.
        RemovePropW(window, kLinkProperty);
        GlobalFree(block);
        delete[] url;
        break;
    case WM_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    case WM_NCHITTEST:
        return HTCLIENT; // a static is transparent to the mouse otherwise
    case WM_LBUTTONDOWN: {
        HWND parent = GetParent(window);
        g_opener(parent != nullptr ? parent : window, url);
        break;
    }
    default:
        break;
    }
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

LRESULT CALLBACK HyperlinkParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HGLOBAL block = GetPropW(window, kDialogProperty);
    if (block == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    auto* record = static_cast<DialogRecord*>(GlobalLock(block));
    if (record == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    const WNDPROC previous = record->previous;
    HFONT linkFont = record->linkFont;
    HBRUSH faceBrush = record->faceBrush;
    GlobalUnlock(block);

    switch (message) {
    case WM_NCDESTROY:
        // The last message: free the record, then let the replaced procedure clean up too.
        RemovePropW(window, kDialogProperty);
        GlobalFree(block);
        if (faceBrush != nullptr)
            DeleteObject(faceBrush);
        if (linkFont != nullptr)
            DeleteObject(linkFont);
        break;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        HWND control = reinterpret_cast<HWND>(lParam);
        if (GetPropW(control, kLinkProperty) == nullptr)
            break;
        SetTextColor(dc, kLinkColour);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        if (linkFont == nullptr) {
            // The copy is made of the font the control draws its text in. Some statics
            // select it only after this message, so the context may still hold another.
            if (HFONT own = ControlFont(control))
                SelectObject(dc, own);
            linkFont = MakeLinkFont(dc);
            if (auto* locked = static_cast<DialogRecord*>(GlobalLock(block))) {
                locked->linkFont = linkFont;
                GlobalUnlock(block);
            }
            if (linkFont != nullptr)
                GiveLinkFont(window, control, linkFont);
        }
        if (linkFont != nullptr) {
            // A static that selects its own font after this message shows the link font
            // only as its own; the one being painted takes it at once, without a redraw.
            if (ControlFont(control) != linkFont)
                SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont), FALSE);
            SelectObject(dc, linkFont);
        }
        return reinterpret_cast<LRESULT>(faceBrush);
    }
    default:
        break;
    }
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

HyperlinkOpener SetHyperlinkOpener(HyperlinkOpener opener) {
    const HyperlinkOpener before = g_opener;
    g_opener = opener != nullptr ? opener : ShellOpen;
    return before;
}
