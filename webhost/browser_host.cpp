// The "BrowserHostClass" window and the host object's operations.
#include "browser_host.h"
#include "host_guids.h"
#include "host_object.h"
#include "host_seams.h"
#include "query_pairs.h"
#include "temp_page.h"

#include <cwchar>

namespace {

const wchar_t kReadyTwice[] = L"Browser host error: asked for Ready(), but something already is.";
const wchar_t kSetNotReady[] = L"Browser host error: tried to Set, but haven't Ready()ed";
const wchar_t kGoNotReady[] = L"Browser host error: tried to Go, but haven't yet Ready/Set";

HRESULT CreateWebBrowserControl(IOleObject** control) {
    return CoCreateInstance(kClsidWebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                            reinterpret_cast<void**>(control));
}

DWORD SystemTickCount() {
    return GetTickCount();
}

DWORD SystemTempPath(DWORD bufferLength, LPWSTR buffer) {
    return GetTempPathW(bufferLength, buffer);
}

BrowserControlFactory g_controlFactory = CreateWebBrowserControl;
TickSource g_tickSource = SystemTickCount;
TempPathSource g_tempPathSource = SystemTempPath;
LONG g_objectCount = 0;

TBrowserHost* HostOf(HWND hwnd) {
    return reinterpret_cast<TBrowserHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

} // namespace

BrowserControlFactory SetBrowserControlFactory(BrowserControlFactory factory) {
    BrowserControlFactory old = g_controlFactory;
    g_controlFactory = factory ? factory : CreateWebBrowserControl;
    return old;
}

TickSource SetTickSource(TickSource source) {
    TickSource old = g_tickSource;
    g_tickSource = source ? source : SystemTickCount;
    return old;
}

TempPathSource SetTempPathSource(TempPathSource source) {
    TempPathSource old = g_tempPathSource;
    g_tempPathSource = source ? source : SystemTempPath;
    return old;
}

LONG BrowserHostObjectCount() {
    return g_objectCount;
}

TBrowserHost::TBrowserHost(HWND window) : hwnd(window) {
    InterlockedIncrement(&g_objectCount);
    clientSite.host = this;
    inPlaceSite.host = this;
    inPlaceFrame.host = this;
    eventSink.host = this;
    docHostUIHandler.host = this;
    docHostShowUI.host = this;

    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    wantScrollBars = (style & (WS_HSCROLL | WS_VSCROLL)) != 0;

    RECT rect = {};
    GetClientRect(hwnd, &rect);

    IOleObject* ole = nullptr;
    if (FAILED(g_controlFactory(&ole)) || !ole)
        return;

    if (ole->SetClientSite(&clientSite) != S_OK || ole->SetHostNames(L"MyHost", L"MyDoc") != S_OK ||
        OleSetContainedObject(ole, TRUE) != S_OK ||
        ole->DoVerb(OLEIVERB_SHOW, nullptr, &clientSite, 0, hwnd, &rect) != S_OK) {
        ole->Release();
        return;
    }

    IConnectionPointContainer* container = nullptr;
    IConnectionPoint* point = nullptr;
    if (SUCCEEDED(ole->QueryInterface(IID_IConnectionPointContainer,
                                      reinterpret_cast<void**>(&container))) &&
        container) {
        if (FAILED(container->FindConnectionPoint(kDiidDWebBrowserEvents2, &point)))
            point = nullptr;
        container->Release();
    }
    if (!point) {
        ole->Release();
        return;
    }
    point->Advise(&eventSink, &adviseCookie);
    point->Release();

    if (FAILED(ole->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser))))
        browser = nullptr;
    ole->Release();
}

TBrowserHost::~TBrowserHost() {
    PurgeTempFiles();
    if (tempFile != INVALID_HANDLE_VALUE)
        CloseHandle(tempFile);
    InterlockedDecrement(&g_objectCount);
}

HANDLE TBrowserHost::Ready() {
    if (tempFile != INVALID_HANDLE_VALUE) {
        OutputDebugStringW(kReadyTwice);
        return tempFile;
    }

    wchar_t folder[MAX_PATH];
    const DWORD folderLen = g_tempPathSource(MAX_PATH, folder);
    tempPath[0] = L'\0';
    // Give up when there is no folder or no room behind it for the longest name.
    if (folderLen == 0 || folderLen + kTempPageNameMax >= MAX_PATH)
        return INVALID_HANDLE_VALUE;
    folder[folderLen] = L'\0';

    // One pass over the name space at most; an error other than an existing name ends it.
    uint32_t n = FirstTempPageNumber(g_tickSource());
    for (uint32_t tries = 0; tries < kTempPageNumbers; ++tries, ++n) {
        if (!MakeTempPagePath(tempPath, MAX_PATH, folder, n))
            break;
        HANDLE h = CreateFileW(tempPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            tempFile = h;
            return tempFile;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    tempPath[0] = L'\0';
    return INVALID_HANDLE_VALUE;
}

DWORD TBrowserHost::Set(const wchar_t* text) {
    if (tempFile == INVALID_HANDLE_VALUE) {
        OutputDebugStringW(kSetNotReady);
        return 0;
    }
    if (!text)
        return 0;
    const size_t chars = std::wcslen(text);
    if (chars == 0)
        return 0;
    // WriteFile takes 32-bit counts; a longer text goes in pieces.
    const char* bytes = reinterpret_cast<const char*>(text);
    size_t left = chars * sizeof(wchar_t);
    DWORD total = 0;
    while (left > 0) {
        const DWORD piece = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD written = 0;
        const BOOL ok = WriteFile(tempFile, bytes, piece, &written, nullptr);
        total += written;
        if (!ok || written != piece)
            break;
        bytes += piece;
        left -= piece;
    }
    return total;
}

void TBrowserHost::Go(const wchar_t* address) {
    // The control may call back into anything, the window's destruction included.
    AddRef();
    PurgeTempFiles();
    if (!address) {
        if (tempFile == INVALID_HANDLE_VALUE) {
            OutputDebugStringW(kGoNotReady);
            Release();
            return;
        }
        address = tempPath;
    }
    if (tempFile != INVALID_HANDLE_VALUE) {
        CloseHandle(tempFile);
        tempFile = INVALID_HANDLE_VALUE;
        tempFilesToDelete.emplace_back(tempPath);
    }

    // The BSTR is the copy handed to the control, whatever the address's length.
    BSTR url = SysAllocString(address);
    IWebBrowser2* control = browser;
    if (control && url) {
        control->AddRef();
        flags = BH_OWNNAVIGATION | BH_LOADING | BH_INGO;
        VARIANT navFlags;
        VariantInit(&navFlags);
        V_VT(&navFlags) = VT_I4;
        V_I4(&navFlags) = 0;
        VARIANT none;
        VariantInit(&none);
        control->Navigate(url, &navFlags, &none, &none, &none);
        control->Release();
        if (!(flags & BH_LOADING))
            PostNotification(BHN_DOCUMENTCOMPLETE);
        flags &= ~static_cast<DWORD>(BH_INGO);
    }
    SysFreeString(url);
    Release();
}

const wchar_t* TBrowserHost::GetLastUrl() const {
    return lastUrl.get();
}

const wchar_t* TBrowserHost::GetParam(const wchar_t* name) const {
    return FindQueryParam(queryParams.get(), name);
}

IHTMLDocument2* TBrowserHost::GetDocument() {
    if (!browser)
        return nullptr;
    IDispatch* dispatch = nullptr;
    if (FAILED(browser->get_Document(&dispatch)) || !dispatch)
        return nullptr;
    IHTMLDocument2* document = nullptr;
    if (FAILED(dispatch->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document))))
        document = nullptr;
    dispatch->Release();
    return document;
}

IHTMLElement* TBrowserHost::GetElement(const wchar_t* name) {
    if (!name)
        return nullptr;
    IHTMLDocument2* document = GetDocument();
    if (!document)
        return nullptr;
    IHTMLElementCollection* all = nullptr;
    if (FAILED(document->get_all(&all)) || !all) {
        document->Release();
        return nullptr;
    }

    IHTMLElement* element = nullptr;
    VARIANT key;
    VariantInit(&key);
    V_VT(&key) = VT_BSTR;
    V_BSTR(&key) = SysAllocString(name);
    VARIANT index;
    VariantInit(&index);
    if (V_BSTR(&key)) {
        IDispatch* item = nullptr;
        if (SUCCEEDED(all->item(key, index, &item)) && item) {
            if (FAILED(item->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&element))))
                element = nullptr;
            item->Release();
        }
    }
    VariantClear(&key);
    all->Release();
    document->Release();
    return element;
}

void TBrowserHost::OnBeforeNavigate(const wchar_t* address, VARIANT_BOOL* cancel) {
    const bool own = (flags & BH_OWNNAVIGATION) != 0;
    flags &= ~static_cast<DWORD>(BH_OWNNAVIGATION);
    if (own)
        return;
    if (cancel)
        *cancel = VARIANT_TRUE;

    if (!address)
        address = L"";
    const size_t length = std::wcslen(address);
    std::unique_ptr<wchar_t[]> url(new wchar_t[length + 1]);
    std::wmemcpy(url.get(), address, length + 1);
    std::unique_ptr<wchar_t[]> pairs = DecodeQueryPairs(address);
    lastUrl = std::move(url);
    queryParams = std::move(pairs);
    PostNotification(BHN_NAVIGATE);
}

void TBrowserHost::OnDocumentComplete() {
    flags &= ~static_cast<DWORD>(BH_LOADING);
    if (!(flags & BH_INGO))
        PostNotification(BHN_DOCUMENTCOMPLETE);
}

void TBrowserHost::Close() {
    if (!browser)
        return;
    IConnectionPointContainer* container = nullptr;
    if (SUCCEEDED(browser->QueryInterface(IID_IConnectionPointContainer,
                                          reinterpret_cast<void**>(&container))) &&
        container) {
        IConnectionPoint* point = nullptr;
        if (SUCCEEDED(container->FindConnectionPoint(kDiidDWebBrowserEvents2, &point)) && point) {
            point->Unadvise(adviseCookie);
            point->Release();
        }
        container->Release();
    }
    IOleObject* ole = nullptr;
    if (FAILED(browser->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole))))
        ole = nullptr;
    IWebBrowser2* control = browser;
    browser = nullptr;
    control->Release();
    if (ole) {
        ole->Close(OLECLOSE_NOSAVE);
        ole->Release();
    }
}

void TBrowserHost::PurgeTempFiles() {
    std::vector<std::wstring> kept;
    for (std::wstring& path : tempFilesToDelete) {
        if (!DeleteFileW(path.c_str()))
            kept.push_back(std::move(path));
    }
    tempFilesToDelete.swap(kept);
}

void TBrowserHost::PostNotification(WORD code) const {
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    const WORD id = static_cast<WORD>(GetWindowLongPtrW(hwnd, GWLP_ID) & 0xFFFF);
    PostMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(hwnd));
}

LRESULT CALLBACK BrowserHostWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        TBrowserHost* host = new TBrowserHost(hwnd);
        if (!host->browser) {
            host->Release();
            host = nullptr;
        }
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host));
        const LONG_PTR scrollBars = WS_HSCROLL | WS_VSCROLL;
        if (create->style & scrollBars) {
            // The host never shows scroll bars of its own; the page shows them instead.
            SetWindowLongPtrW(hwnd, GWL_STYLE, create->style & ~scrollBars);
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                             SWP_NOACTIVATE);
        }
        if (host && create->lpszName && create->lpszName[0])
            host->Go(create->lpszName);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    TBrowserHost* host = HostOf(hwnd);
    if (!host)
        return DefWindowProcW(hwnd, msg, wParam, lParam);

    switch (msg) {
    case WM_DESTROY:
        host->Close();
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        host->Release();
        break;
    case WM_SIZE:
        if (host->browser) {
            host->browser->put_Width(LOWORD(lParam));
            host->browser->put_Height(HIWORD(lParam));
        }
        break;
    case WM_SETTEXT:
        host->Go(reinterpret_cast<const wchar_t*>(lParam));
        break;
    case BHM_READY:
        return reinterpret_cast<LRESULT>(host->Ready());
    case BHM_SET:
        return static_cast<LRESULT>(host->Set(reinterpret_cast<const wchar_t*>(lParam)));
    case BHM_GETURL:
        return reinterpret_cast<LRESULT>(host->GetLastUrl());
    case BHM_GETPARAM:
        return reinterpret_cast<LRESULT>(host->GetParam(reinterpret_cast<const wchar_t*>(lParam)));
    case BHM_GETDOCUMENT:
        return reinterpret_cast<LRESULT>(host->GetDocument());
    case BHM_GETBROWSER:
        if (host->browser)
            host->browser->AddRef();
        return reinterpret_cast<LRESULT>(host->browser);
    case BHM_GETELEMENT:
        return reinterpret_cast<LRESULT>(
            host->GetElement(reinterpret_cast<const wchar_t*>(lParam)));
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

namespace {

// Registers the window class at start-up, before the entry point runs, so that dialogs
// can create host windows from their first moment. The result is not needed: a class that
// cannot be registered shows itself in the failure to create the window.
struct TBrowserHostClassRegistrar {
    TBrowserHostClassRegistrar() {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = BrowserHostWndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = BROWSER_HOST_CLASS;
        RegisterClassExW(&wc);
    }
};

TBrowserHostClassRegistrar BrowserHostClassRegistrar;

} // namespace
