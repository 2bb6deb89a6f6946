// The host object behind a "BrowserHostClass" window: the OLE container of the browser
// control. One outer object owns the state; six nested interface objects, fields of it,
// forward their reference counting to it and answer the control's calls.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <exdisp.h>
#include <mshtml.h>
#include <mshtmhst.h>

#include <memory>
#include <string>
#include <vector>

// State bits of TBrowserHost::flags.
enum : DWORD {
    BH_OWNNAVIGATION = 1, // the next BeforeNavigate2 is the host's own and passes
    BH_LOADING = 2,       // the host's own document has not completed
    BH_INGO = 4,          // Go is inside the control's Navigate
};

// Member ids of the control's events, and the download-control ambient property.
constexpr DISPID kDispidBeforeNavigate2 = 250;
constexpr DISPID kDispidDocumentComplete = 259;
constexpr DISPID kDispidAmbientDlControl = -5512;
// Images, videos, background sounds, silent mode.
constexpr LONG kHostDownloadControl = 0x40000070;

LRESULT CALLBACK BrowserHostWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

struct TBrowserHost final : IUnknown {
    struct TOleClientSite final : IOleClientSite {
        TBrowserHost* host = nullptr;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE SaveObject() override;
        HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override;
        HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override;
        HRESULT STDMETHODCALLTYPE ShowObject() override;
        HRESULT STDMETHODCALLTYPE OnShowWindow(WINBOOL) override;
        HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override;
    };

    struct TOleInPlaceSite final : IOleInPlaceSite {
        TBrowserHost* host = nullptr;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override;
        HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(WINBOOL) override;
        HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override;
        HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override;
        HRESULT STDMETHODCALLTYPE OnUIActivate() override;
        HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame,
                                                   IOleInPlaceUIWindow** doc, LPRECT posRect,
                                                   LPRECT clipRect,
                                                   LPOLEINPLACEFRAMEINFO frameInfo) override;
        HRESULT STDMETHODCALLTYPE Scroll(SIZE) override;
        HRESULT STDMETHODCALLTYPE OnUIDeactivate(WINBOOL) override;
        HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override;
        HRESULT STDMETHODCALLTYPE DiscardUndoState() override;
        HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override;
        HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT posRect) override;
    };

    struct TOleInPlaceFrame final : IOleInPlaceFrame {
        TBrowserHost* host = nullptr;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override;
        HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(WINBOOL) override;
        HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override;
        HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override;
        HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override;
        HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override;
        HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override;
        HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override;
        HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override;
        HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override;
        HRESULT STDMETHODCALLTYPE EnableModeless(WINBOOL) override;
        HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override;
    };

    // The sink of the control's DWebBrowserEvents2.
    struct TDispatch final : IDispatch {
        TBrowserHost* host = nullptr;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
        HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
        HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
        HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                         VARIANT* result, EXCEPINFO*, UINT*) override;
    };

    struct TDocHostUIHandler final : IDocHostUIHandler {
        TBrowserHost* host = nullptr;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override;
        HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) override;
        HRESULT STDMETHODCALLTYPE ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*,
                                         IOleInPlaceFrame*, IOleInPlaceUIWindow*) override;
        HRESULT STDMETHODCALLTYPE HideUI() override;
        HRESULT STDMETHODCALLTYPE UpdateUI() override;
        HRESULT STDMETHODCALLTYPE EnableModeless(WINBOOL) override;
        HRESULT STDMETHODCALLTYPE OnDocWindowActivate(WINBOOL) override;
        HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(WINBOOL) override;
        HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, WINBOOL) override;
        HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, const GUID*, DWORD) override;
        HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR*, DWORD) override;
        HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget*, IDropTarget**) override;
        HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** external) override;
        HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD, LPWSTR, LPWSTR* urlOut) override;
        HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject*, IDataObject** result) override;
    };

    // Not handed out by QueryInterface, so the control shows its own message boxes.
    struct TDocHostShowUI final : IDocHostShowUI {
        TBrowserHost* host = nullptr;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE ShowMessage(HWND, LPOLESTR, LPOLESTR, DWORD, LPOLESTR, DWORD,
                                              LRESULT* result) override;
        HRESULT STDMETHODCALLTYPE ShowHelp(HWND, LPOLESTR, UINT, DWORD, POINT, IDispatch*) override;
    };

    // Makes the object (one reference, the caller's) and the control; browser stays null
    // when the control cannot be made.
    explicit TBrowserHost(HWND window);
    ~TBrowserHost();
    TBrowserHost(const TBrowserHost&) = delete;
    TBrowserHost& operator=(const TBrowserHost&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // The open temporary page file, opening a new one when none is open;
    // INVALID_HANDLE_VALUE when none can be made.
    HANDLE Ready();
    // Appends the text to the open temporary page file; the number of bytes written.
    DWORD Set(const wchar_t* text);
    // Shows the address, or the open temporary page file for null.
    void Go(const wchar_t* address);
    // The address of the last cancelled navigation, or null.
    const wchar_t* GetLastUrl() const;
    // The value of the first pair of that name from the last cancelled navigation, or null.
    const wchar_t* GetParam(const wchar_t* name) const;
    // The current document, or null; the caller owns the reference.
    IHTMLDocument2* GetDocument();
    // The document's element of that name, or null; the caller owns the reference.
    IHTMLElement* GetElement(const wchar_t* name);
    // The control's events, from the sink.
    void OnBeforeNavigate(const wchar_t* address, VARIANT_BOOL* cancel);
    void OnDocumentComplete();
    // Lets go of the control.
    void Close();
    // Deletes the queued temporary page files; those that cannot be deleted stay queued.
    void PurgeTempFiles();

    void PostNotification(WORD code) const;

    LONG refCount = 1;
    TOleClientSite clientSite;
    TOleInPlaceSite inPlaceSite;
    TOleInPlaceFrame inPlaceFrame;
    TDispatch eventSink;
    TDocHostUIHandler docHostUIHandler;
    TDocHostShowUI docHostShowUI;
    DWORD flags = 0;
    HWND hwnd = nullptr;
    IWebBrowser2* browser = nullptr;
    DWORD adviseCookie = 0;
    BYTE wantScrollBars = FALSE;
    std::unique_ptr<wchar_t[]> lastUrl;
    std::unique_ptr<wchar_t[]> queryParams;
    HANDLE tempFile = INVALID_HANDLE_VALUE;
    wchar_t tempPath[MAX_PATH] = {};
    std::vector<std::wstring> tempFilesToDelete;
};
